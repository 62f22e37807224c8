/*
 * Checks how a help page is opened: the stored help file gets the window's topic and the active
 * language as query items and goes to a URL opener. Before each run, init sets up settings stores
 * and replaces the opener with a recorder, so no browser starts and m_Opened shows what would have
 * been opened. The tests write the help file and language first, then call showHelp and look at
 * the recorded address or the log. In cleanup the recorder is taken out before the stores go.
 */
#include "Utils/windowing/help_interface.h"
#include "support/log_capture.h"
#include "support/settings_store_fixture.h"
#include "support/ui_test_tuning.h"
#include "vorn/settings/settings.h"

#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

using Utils::HelpInterface;

namespace {

// A window with a fixed topic, as the login window has.
class TopicWindow : public HelpInterface
{
public:
    QString helpContext() const override { return QStringLiteral("loginWindow"); }
};

} // namespace

class TestHelpInterface : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void baseHasNoTopic();
    void opensHelpWithContextAndLanguage_data();
    void opensHelpWithContextAndLanguage();
    void contextCannotAddQueryItems();
    void missingHelpFileOpensNothing_data();
    void missingHelpFileOpensNothing();
    void foreignSchemesAreRefused_data();
    void foreignSchemesAreRefused();
    void failedOpenIsLogged();

private:
    void setHelpFile(const QVariant& value);
    void setLanguage(const QString& language);

    std::unique_ptr<SettingsStoreFixture> m_Stores;
    QList<QUrl> m_Opened;
    // What the recording opener reports back; it is read at each call, so a test may change it
    // after init.
    bool m_OpenResult = true;
};

// Qt Test calls this before every data row as well, so addresses recorded by one row do not reach
// the next.
void TestHelpInterface::init()
{
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::Installation, Vorn::Settings::Data}));
    m_Opened.clear();
    m_OpenResult = true;
    Utils::TestTuning::setUrlOpener([this](const QUrl& url) {
        m_Opened.append(url);
        return m_OpenResult;
    });
}

void TestHelpInterface::cleanup()
{
    // The recorder captures this, so it must not stay installed beyond the test object's life.
    Utils::TestTuning::setUrlOpener(nullptr);
    m_Stores.reset();
}

void TestHelpInterface::setHelpFile(const QVariant& value)
{
    Vorn::Settings settings(Vorn::Settings::Installation);
    // An invalid QVariant leaves the key absent, while QVariant(QString()) is valid and stores an
    // empty text; the two rows of missingHelpFileOpensNothing depend on this difference.
    if (value.isValid())
        settings.setValue(QStringLiteral("defaults/help_file"), value);
}

void TestHelpInterface::setLanguage(const QString& language)
{
    Vorn::Settings(Vorn::Settings::Data).setValue(QStringLiteral("settings/language/active"), language);
}

void TestHelpInterface::baseHasNoTopic()
{
    QWidget parent;
    HelpInterface base(&parent);
    QVERIFY(base.helpContext().isEmpty());
    QCOMPARE(base.parentWidget(), &parent);
    // Owned by its parent, yet a window of its own.
    QCOMPARE(base.windowType(), Qt::Window);
    TopicWindow window;
    // Calling through the base reference shows that the override is reached by virtual dispatch.
    const HelpInterface& asBase = window;
    QCOMPARE(asBase.helpContext(), QStringLiteral("loginWindow"));
}

void TestHelpInterface::opensHelpWithContextAndLanguage_data()
{
    QTest::addColumn<QString>("helpFile");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");

    QTest::newRow("https") << "https://help.example.com/client/index.html"
                           << "de"
                           << "https://help.example.com/client/index.html?context=loginWindow&lang=de";
    QTest::newRow("existing query kept first") << "http://help.example.com/h?v=2"
                                               << "fr_CA"
                                               << "http://help.example.com/h?v=2&context=loginWindow&lang=fr_CA";
    QTest::newRow("local file") << "file:///opt/zarn/help/index.html"
                                << "ja"
                                << "file:///opt/zarn/help/index.html?context=loginWindow&lang=ja";
    // An empty language still leaves its item in the address, as "lang=" with no value.
    QTest::newRow("no language yet") << "https://help.example.com/"
                                     << ""
                                     << "https://help.example.com/?context=loginWindow&lang=";
    // QUrl turns the scheme to lower case when it parses, hence the lower-case https in the
    // expected address.
    QTest::newRow("upper-case scheme") << "HTTPS://help.example.com/"
                                       << "en"
                                       << "https://help.example.com/?context=loginWindow&lang=en";
}

void TestHelpInterface::opensHelpWithContextAndLanguage()
{
    QFETCH(QString, helpFile);
    QFETCH(QString, language);
    QFETCH(QString, expected);

    setHelpFile(helpFile);
    setLanguage(language);
    QCOMPARE(HelpInterface::currentLanguage(), language);

    TopicWindow window;
    window.showHelp(window.helpContext());
    // Checked before first(), which must not be called on an empty list.
    QCOMPARE(m_Opened.size(), 1);
    QCOMPARE(m_Opened.first().toString(), expected);
}

void TestHelpInterface::contextCannotAddQueryItems()
{
    setHelpFile(QStringLiteral("https://help.example.com/"));
    setLanguage(QStringLiteral("en"));
    // Pasted in raw, this text would end the context at "page", set lang to "xx" and push the real
    // language into the fragment. That would still be two query items, so the values and the
    // absent fragment are checked as well.
    const QString context = QStringLiteral("page&lang=xx#frag");

    HelpInterface::showHelp(context);
    QCOMPARE(m_Opened.size(), 1);
    const QUrlQuery query(m_Opened.first());
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
    QCOMPARE(query.queryItemValue(QStringLiteral("context"), QUrl::FullyDecoded), context);
    QCOMPARE(query.queryItemValue(QStringLiteral("lang"), QUrl::FullyDecoded), QStringLiteral("en"));
    QVERIFY(!m_Opened.first().hasFragment());
}

void TestHelpInterface::missingHelpFileOpensNothing_data()
{
    QTest::addColumn<QVariant>("helpFile");

    QTest::newRow("missing") << QVariant();
    QTest::newRow("empty") << QVariant(QString());
}

void TestHelpInterface::missingHelpFileOpensNothing()
{
    QFETCH(QVariant, helpFile);

    setHelpFile(helpFile);
    HelpInterface::showHelp(QStringLiteral("addGroup"));
    QVERIFY(m_Opened.isEmpty());
    QVERIFY(HelpInterface::helpUrl(QStringLiteral("addGroup")).isEmpty());
}

void TestHelpInterface::foreignSchemesAreRefused_data()
{
    QTest::addColumn<QString>("helpFile");

    QTest::newRow("javascript") << "javascript:alert(1)";
    QTest::newRow("smb share") << "smb://server/share/help.html";
    QTest::newRow("program scheme") << "zarn:Y2FsbD0iMSI=";
    QTest::newRow("no scheme") << "help/index.html";
}

void TestHelpInterface::foreignSchemesAreRefused()
{
    QFETCH(QString, helpFile);

    setHelpFile(helpFile);
    LogCapture log;
    HelpInterface::showHelp(QStringLiteral("addGroup"));
    QVERIFY(m_Opened.isEmpty());
    // The address itself is still built for a refused scheme; the refusal happens in showHelp. A
    // missing help file differs, as helpUrl is then empty.
    QVERIFY(!HelpInterface::helpUrl(QStringLiteral("addGroup")).isEmpty());
    QVERIFY(!log.messages(3).isEmpty());
}

void TestHelpInterface::failedOpenIsLogged()
{
    setHelpFile(QStringLiteral("https://help.example.com/"));
    m_OpenResult = false;
    LogCapture log;
    HelpInterface::showHelp(QStringLiteral("addGroup"));
    // The attempt is recorded even though the opener reports failure, and it is made once, without
    // a retry.
    QCOMPARE(m_Opened.size(), 1);
    QCOMPARE(log.count(3, QStringLiteral("Help file could not be opened")), 1);
}

QTEST_MAIN(TestHelpInterface)

#include "tst_help_interface.moc"
