// The web-link pane with a real web engine: a direct page and a chosen link load in the pane only
// when they are web addresses, the page gets no program objects, and the program's own links go
// to its link handler instead of the view.
#include "Utils/web_services/web_button_ui_helper.h"
#include "libqml/items/webview/qdeclarative_web_page.h"
#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "libqml/utils/style.h"
#include "support/configured_session.h"
#include "support/desktop_url_capture.h"
#include "support/leak_check.h"
#include "support/loopback_http_server.h"
#include "support/program_graphics_main.h"
#include "support/qml_scene.h"
#include "support/temp_xdg_dirs.h"
#include "vorn/services/web_button_handler.h"

#include <QApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Generous: the first page starts the web engine's processes.
constexpr int LoadTimeout = 30000;

// The names webHandler and webHelper are resolved from the scene's context, so they must match the
// ones load() sets there.
const QByteArray PaneScene = "import QtQuick 2.15\n"
                             "import windows.MainWindow.WebButton 1.0\n"
                             "Item { width: 300; height: 400\n"
                             "  WebButtonView { objectName: \"pane\"; anchors.fill: parent;"
                             " handler: webHandler; helper: webHelper }\n"
                             "}\n";

QString config(const QString& json)
{
    // The JSON may be written with single quotes: {'direct': true} first becomes {"direct": true},
    // then {&quot;direct&quot;: true}, so that it can stand inside the XML value. Every single
    // quote is replaced, so an apostrophe inside a text would end its JSON string.
    return QStringLiteral("<value id=\"411\">true</value><value id=\"412\">%1</value>")
        .arg(QString(json).replace(QLatin1Char('\''), QLatin1Char('"')).toHtmlEscaped());
}

} // namespace

// Each case builds its own session, handler, helper and scene through load(), and cleanup() drops
// them; the directories and the HTTP server are shared by all cases.
class TestWebButtonPane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void directPageLoadsResolvedWithoutProgramObjects();
    void directPageOfAnotherSchemeNeverLoads();
    void chosenLinksGoTheirWay();

private:
    bool load(const QString& json);
    QDeclarativeWebView2* page() const;

    QML::Style m_Style;
    std::unique_ptr<TempXdgDirs> m_Dirs;
    // Owned by the test object as its QObject parent, so neither cleanup function deletes it.
    LoopbackHttpServer* m_Server = nullptr;
    std::unique_ptr<ConfiguredSession> m_Session;
    std::unique_ptr<Vorn::Services::WebButtonHandler> m_Handler;
    std::unique_ptr<Utils::WebButtonUiHelper> m_Helper;
    std::unique_ptr<QmlScene> m_Scene;
};

void TestWebButtonPane::initTestCase()
{
    m_Dirs = std::make_unique<TempXdgDirs>();
    m_Server = new LoopbackHttpServer(this);
    QVERIFY(m_Server->isListening());
    m_Server->route("/portal", 200, "<html><body style='height:3000px'>Portal</body></html>");
    m_Server->route("/guide", 200, "<html><body>Guide</body></html>");
}

void TestWebButtonPane::cleanup()
{
    // The reverse of the order in load(): the scene refers to the helper and the handler, the
    // helper is built on the handler, and the handler on the session. After a case that failed
    // early some of these may be null, which reset() accepts.
    m_Scene.reset();
    m_Helper.reset();
    m_Handler.reset();
    m_Session.reset();
}

void TestWebButtonPane::cleanupTestCase()
{
    m_Dirs.reset();
    ZARN_VERIFY_NO_LEAKS();
}

// Returns a bool because QVERIFY can't be used in a function that returns a value; callers wrap
// the call in QVERIFY, so a scene that fails to load ends the case.
bool TestWebButtonPane::load(const QString& json)
{
    m_Session = std::make_unique<ConfiguredSession>(config(json));
    m_Handler = std::make_unique<Vorn::Services::WebButtonHandler>(
        m_Session.get(), m_Session->getConfig(), nullptr, QStringLiteral("en"), nullptr);
    // Differs from the "en" given to the constructor, so the l=de expected by the direct page case
    // shows that the active language is the one filled in.
    m_Handler->setActiveLanguage(QStringLiteral("de"));
    m_Helper = std::make_unique<Utils::WebButtonUiHelper>(m_Handler.get());
    m_Scene = std::make_unique<QmlScene>();
    // Both properties must be set before loadText(), as the scene's bindings read them while it is
    // created.
    m_Scene->setContextProperty(QStringLiteral("webHandler"), m_Handler.get());
    m_Scene->setContextProperty(QStringLiteral("webHelper"), m_Helper.get());
    const bool loaded = m_Scene->loadText(PaneScene);
    if (!loaded)
        qWarning() << m_Scene->errors();
    return loaded;
}

QDeclarativeWebView2* TestWebButtonPane::page() const
{
    // Looked up anew on each call, since the item exists only once the pane shows a page; null
    // until then, so callers check it before using it.
    return qobject_cast<QDeclarativeWebView2*>(m_Scene->item(QStringLiteral("webButtonPage")));
}

void TestWebButtonPane::directPageLoadsResolvedWithoutProgramObjects()
{
    // Only %1 is replaced here; {lang} reaches the configuration as it is and has to be resolved
    // by the program, giving /portal?l=de.
    QVERIFY(load(QStringLiteral("{'direct': true, 'target': 'main', 'url': '%1'}")
                     .arg(m_Server->url(QStringLiteral("/portal?l={lang}")))));
    QTRY_VERIFY(page());
    QTRY_COMPARE_WITH_TIMEOUT(page()->status(), QDeclarativeWebView2::Ready, LoadTimeout);
    // Exactly one request: loading the unresolved address first and the resolved one after it
    // would count two.
    QCOMPARE(m_Server->hits("/portal"), 1);
    QCOMPARE(page()->url().toString(), m_Server->url(QStringLiteral("/portal?l=de")));
    QVERIFY(!page()->page()->channelPublished());
    QVERIFY(page()->dontDelegate());
    QVERIFY(!m_Scene->item(QStringLiteral("webListView"))->isVisible());
}

void TestWebButtonPane::directPageOfAnotherSchemeNeverLoads()
{
    // Records addresses of these schemes that are handed to the desktop, so the last check can
    // tell that a refused page was not opened there instead.
    DesktopUrlCapture capture({QStringLiteral("file"), QStringLiteral("ftp")});
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x"}) {
        QVERIFY(load(QStringLiteral("{'direct': true, 'target': 'main', 'url': '%1'}").arg(QLatin1String(url))));
        // With the loader inactive there is no page item at all, and the pane falls back to its
        // list, though the configuration asks for a direct page.
        QVERIFY(!m_Scene->property("webViewLoader", "active").toBool());
        QVERIFY(m_Scene->item(QStringLiteral("webListView"))->isVisible());
        QVERIFY(!page());
        QVERIFY(m_Helper->url().isEmpty());
    }
    QVERIFY(capture.opened.isEmpty());
}

void TestWebButtonPane::chosenLinksGoTheirWay()
{
    DesktopUrlCapture capture({QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("zarn")});
    // The group and its links share one row count: G is row 0, Room row 1 and Guide row 2, hence
    // linkArea_1 and linkArea_2 below.
    QVERIFY(load(QStringLiteral("{'direct': false, 'groups': [{'name': {'en': 'G'}, 'links': ["
                                "{'title': {'en': 'Room'}, 'url': 'zarn:abc', 'target': 'main'},"
                                "{'title': {'en': 'Guide'}, 'url': '%1', 'target': 'main'}]}]}")
                     .arg(m_Server->url(QStringLiteral("/guide")))));
    // Made after load(), which creates the helper, and before the first double click, so the
    // signal can't be missed.
    QSignalSpy zarn(m_Helper.get(), &Utils::WebButtonUiHelper::zarnLinkClicked);
    // Row 0 is the group.
    QTRY_VERIFY(m_Scene->item(QStringLiteral("linkArea_2")));

    // The room link: to the program's handler, and the list stays.
    m_Scene->doubleClick(QStringLiteral("linkArea_1"));
    // The count must be checked first, because first() on an empty spy is invalid.
    QTRY_COMPARE(zarn.count(), 1);
    QCOMPARE(zarn.first().first().toString(), QStringLiteral("zarn:abc"));
    QVERIFY(!m_Scene->property("webViewLoader", "active").toBool());

    // The guide: into the pane.
    m_Scene->doubleClick(QStringLiteral("linkArea_2"));
    QTRY_VERIFY(page());
    QTRY_COMPARE_WITH_TIMEOUT(page()->status(), QDeclarativeWebView2::Ready, LoadTimeout);
    // The server outlives the cases, but only this one asks for /guide, so the count is this
    // click's alone.
    QCOMPARE(m_Server->hits("/guide"), 1);
    QVERIFY(!page()->page()->channelPublished());
    QVERIFY(capture.opened.isEmpty());
}

int main(int argc, char** argv)
{
    return runWithProgramGraphics<TestWebButtonPane>(argc, argv);
}

#include "tst_web_button_pane.moc"
