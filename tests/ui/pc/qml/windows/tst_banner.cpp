// The main window's banner: it takes room only when the configuration turns it on with a web
// address and a height, shows the page once loaded, and after a failed load offers to load it
// again with a click.
#include "libqml/utils/style.h"
#include "support/leak_check.h"
#include "support/loopback_http_server.h"
#include "support/program_graphics_main.h"
#include "support/qml_scene.h"
#include "support/temp_xdg_dirs.h"

#include <QApplication>
#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace {

// Generous: the first page starts the web engine's processes.
constexpr int LoadTimeout = 30000;

// The first arg() fills %1 and %2 together, and the second fills the lowest marker left, %3, so
// their order matters. The banner is given no height of its own here, so whatever height it has
// comes from its three settings.
QByteArray bannerScene(bool enabled, const QString& url, int height)
{
    return QStringLiteral("import QtQuick 2.15\n"
                          "import windows.MainWindow 1.0\n"
                          "Item { width: 300; height: 200\n"
                          "  Banner { objectName: \"banner\"; anchors { left: parent.left; right: parent.right;"
                          " bottom: parent.bottom }\n"
                          "    bannerEnabled: %1; bannerUrl: \"%2\"; bannerHeight: %3 }\n"
                          "}\n")
        .arg(enabled ? QStringLiteral("true") : QStringLiteral("false"), url)
        .arg(height)
        .toUtf8();
}

} // namespace

class TestBanner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void takesRoomOnlyWhenConfigured_data();
    void takesRoomOnlyWhenConfigured();
    void showsThePageOnceLoaded();
    void failedLoadOffersToLoadAgain();

private:
    bool load(bool enabled, const QString& url, int height);
    bool visible(const char* name) const;

    QML::Style m_Style;
    std::unique_ptr<TempXdgDirs> m_Dirs;
    LoopbackHttpServer* m_Server = nullptr;
    std::unique_ptr<QmlScene> m_Scene;
};

void TestBanner::initTestCase()
{
    m_Dirs = std::make_unique<TempXdgDirs>();
    // Owned by the test object as its child, so the plain pointer needs no delete. It outlives
    // each scene and serves all the tests.
    m_Server = new LoopbackHttpServer(this);
    QVERIFY(m_Server->isListening());
    m_Server->route("/banner", 200, "<html><body style='background:#123456'>Offer</body></html>");
}

// Runs after every test and every data row, so each one starts without a scene and no page is
// carried over.
void TestBanner::cleanup()
{
    m_Scene.reset();
}

void TestBanner::cleanupTestCase()
{
    // The last scene is already gone, because cleanup() ran after the last test. The directories
    // go before the leak check and not after it.
    m_Dirs.reset();
    ZARN_VERIFY_NO_LEAKS();
}

// Returns the result for the caller to verify, since a failed QVERIFY here would only leave this
// helper and not the test.
bool TestBanner::load(bool enabled, const QString& url, int height)
{
    m_Scene = std::make_unique<QmlScene>();
    const bool loaded = m_Scene->loadText(bannerScene(enabled, url, height));
    if (!loaded)
        qWarning() << m_Scene->errors();
    return loaded;
}

// An item that does not exist counts as not visible, just like a hidden one. A misspelt name would
// therefore pass a check that something is not shown.
bool TestBanner::visible(const char* name) const
{
    QQuickItem* item = m_Scene->item(QString::fromLatin1(name));
    return item && item->isVisible();
}

void TestBanner::takesRoomOnlyWhenConfigured_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("shown");

    // No page has to answer here: the rows check only the state before anything has loaded.
    const QString page = QStringLiteral("http://127.0.0.1:1/banner");
    QTest::newRow("off") << false << page << 60 << false;
    QTest::newRow("no address") << true << QString() << 60 << false;
    QTest::newRow("no height") << true << page << 0 << false;
    // A height below zero is treated like none, and the banner's height is 0 and not -5.
    QTest::newRow("negative height") << true << page << -5 << false;
    // This row and the next have the banner on and a height set, so it is the kind of address
    // alone that keeps them hidden.
    QTest::newRow("local file") << true << QStringLiteral("file:///etc/hostname") << 60 << false;
    QTest::newRow("script") << true << QStringLiteral("javascript:alert(1)") << 60 << false;
    QTest::newRow("web address") << true << page << 60 << true;
    // The scheme counts in capitals as well, and the other height shows that 60 is not built in.
    QTest::newRow("secure web address") << true << QStringLiteral("HTTPS://127.0.0.1:1/banner") << 45 << true;
}

void TestBanner::takesRoomOnlyWhenConfigured()
{
    QFETCH(bool, enabled);
    QFETCH(QString, url);
    QFETCH(int, height);
    QFETCH(bool, shown);

    QVERIFY(load(enabled, url, height));
    // The cast gives both branches the same type, as QCOMPARE needs.
    QCOMPARE(m_Scene->item(QStringLiteral("banner"))->height(), shown ? qreal(height) : 0.0);
    QCOMPARE(m_Scene->property("bannerLoader", "active").toBool(), shown);
    // Until a page has loaded, the plain strip stands in for it.
    QCOMPARE(visible("bannerPlaceholder"), shown);
    QVERIFY(!visible("bannerPage"));
}

void TestBanner::showsThePageOnceLoaded()
{
    QVERIFY(load(true, m_Server->url(QStringLiteral("/banner")), 60));
    // The page loads asynchronously, so the check is repeated until it holds or the time runs out.
    QTRY_VERIFY_WITH_TIMEOUT(visible("bannerPage"), LoadTimeout);
    QVERIFY(!visible("bannerPlaceholder"));
    // Exactly one request: showing the page must not load it a second time.
    QCOMPARE(m_Server->hits("/banner"), 1);
}

void TestBanner::failedLoadOffersToLoadAgain()
{
    // Set before the scene loads, because the banner asks for the page without a click.
    m_Server->route("/later", 500, "<html><body>down</body></html>");
    QVERIFY(load(true, m_Server->url(QStringLiteral("/later")), 60));
    QTRY_VERIFY_WITH_TIMEOUT(visible("bannerFailedText"), LoadTimeout);
    QCOMPARE(m_Scene->property("bannerFailedText", "text").toString(),
        QStringLiteral("Failed to load banner, click here to refresh"));
    QVERIFY(!visible("bannerPage"));
    // Serves as the base for the last count, so the test does not depend on how many requests the
    // failed load made.
    const int failedHits = m_Server->hits("/later");

    // The page is back: a click on the strip loads it again.
    m_Server->route("/later", 200, "<html><body>up</body></html>");
    m_Scene->click(QStringLiteral("bannerRefreshArea"));
    QTRY_VERIFY_WITH_TIMEOUT(visible("bannerPage"), LoadTimeout);
    // One click makes one more request.
    QCOMPARE(m_Server->hits("/later"), failedHits + 1);
    QVERIFY(!visible("bannerPlaceholder"));
    QVERIFY(!visible("bannerFailedText"));
}

int main(int argc, char** argv)
{
    return runWithProgramGraphics<TestBanner>(argc, argv);
}

#include "tst_banner.moc"
