// The set-up of a session as a user meets it: signed in to the simulated service in the program's
// own application object with a provider configuration, the main window's scene reads that
// configuration's snapshot, a room-join link clicked in the window reaches the link handler, saved
// preferences reach the window and the session's communications, a communication can open a page
// of the preferences, and the application menu's Add Contact reaches the session's factory.
#include "Preferences/preferences_window.h"
#include "Providers/config_xml.h"
#include "Providers/contact_cards.h"
#include "Providers/factory.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Utils/rooms/zarn_url_handler.h"
#include "Utils/settings/preferences_watcher.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/contact_card.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/window/qml_view.h"
#include "session_scope.h"
#include "support/config_snapshot.h"
#include "support/log_capture.h"
#include "support/main_window_parts.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/ivq_supplementary_services_controller2.h"
#include "vorn/controllers/search/ldap_contact_search.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/my_room/controller.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QScopeGuard>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

using ConfigValues = QMap<int, QString>;
using ApplicationSteps::app;

const QString User = QStringLiteral("ann@example.org");
const QString Password = QStringLiteral("pw1");

// Ada has an IM address, so presence and a location, whether the configuration shows them or not.
const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [
       {"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada@example.org", "presence": "available",
        "location": "Berlin"}
     ],
     "callServices": {"doNotDisturb": {}}}
  ]
})";

// The same account with its own My Room.
QByteArray withMyRoom()
{
    QByteArray fixture = Fixture;
    fixture.replace(R"("callServices")", R"("myRoom": {"jid": "ann@myroom.example.org"}, "callServices")");
    return fixture;
}

} // namespace

class TestSessionSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sceneReadsTheConfigurationSnapshot_data();
    void sceneReadsTheConfigurationSnapshot();
    void linkClickedInTheMainWindowReachesTheLinkHandler();
    void callEngineKnowsTheScreen();
    void savedPreferencesReachTheWindowAndTheCommunications();
    void savedDirectorySwitchReachesTheDirectory();
    void communicationOpensAPreferencesPage_data();
    void communicationOpensAPreferencesPage();
    void addContactEntryOpensANewContactCard();

private:
    // Signs in through the application with a configuration of these values ("t") and waits for
    // the main window's scene.
    void signInWith(const ConfigValues& values);
    QVariant evaluate(const QString& expression) const;

    Vorn::Sim::Service m_Service;
    // The session reads its configuration until it is gone.
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
};

void TestSessionSetup::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestSessionSetup::cleanup()
{
    ApplicationSteps::signOut();
    m_Config.reset();
    Vorn::writeSetting(Vorn::SettingsCatalogue::ActiveLanguage, QStringLiteral("en"));
    m_Service.clearRequests();
}

void TestSessionSetup::signInWith(const ConfigValues& values)
{
    m_Config = SimFixtures::config(QStringLiteral("t"), values);
    ApplicationSteps::signInWith(m_Config.get(), User, Password);
    QTRY_VERIFY(SceneItems::named(app()->mainWindow()->view()->rootObject(), QStringLiteral("contact_1")));
}

QVariant TestSessionSetup::evaluate(const QString& expression) const
{
    QML::MainWindow* window = app()->mainWindow();
    QQmlExpression evaluated(window->view()->viewContext(), window->view()->rootObject(), expression);
    const QVariant value = evaluated.evaluate();
    if (evaluated.hasError())
        qWarning() << evaluated.error().toString();
    return value;
}

void TestSessionSetup::sceneReadsTheConfigurationSnapshot_data()
{
    QTest::addColumn<ConfigValues>("values");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("nothing configured") << ConfigValues() << ConfigSnapshot::unconfiguredValues();

    QVariantMap presence = ConfigSnapshot::unconfiguredValues();
    presence.insert(QStringLiteral("presenceEnabled"), true);
    QTest::newRow("presence") << ConfigValues {{6, "true"}} << presence;

    // Everything on but the banner, which keeps its address and height.
    const ConfigValues all {{86, "true"}, {75, "full"}, {132, "true"}, {68, "true"}, {61, "true"}, {70, "true"},
        {6, "true"}, {395, "true"}, {63, "true"}, {128, "8000"}, {126, "true"}, {392, "false"},
        {393, "https://banner.example.org/ad"}, {394, "60"}};
    const QVariantMap allValues {{"playingFileIntoCall", true}, {"callTransferType", 3},
        {"offlineMsgIndicatorEnabled", true}, {"conferenceBridgeAutoDetect", true}, {"roomsUseQDM", true},
        {"conferenceModeratorControls", true}, {"presenceEnabled", true}, {"locationEnabled", true},
        {"projectRoomsEnabled", true}, {"voiceMailEnabled", true}, {"visualVoiceMailEnabled", true},
        {"bannerEnabled", false}, {"bannerUrl", "https://banner.example.org/ad"}, {"bannerHeight", 60}};
    QTest::newRow("everything but the banner") << all << allValues;

    // Any voice-mail number counts, a false flag's text too; the transfer type is matched exactly.
    QVariantMap exact = ConfigSnapshot::unconfiguredValues();
    exact.insert(QStringLiteral("voiceMailEnabled"), true);
    exact.insert(QStringLiteral("presenceEnabled"), false);
    QTest::newRow("voice mail 'false', transfer 'Blind'")
        << ConfigValues {{128, "false"}, {75, "Blind"}, {6, "false"}} << exact;
    QVariantMap talkFirst = ConfigSnapshot::unconfiguredValues();
    talkFirst.insert(QStringLiteral("callTransferType"), 1);
    talkFirst.insert(QStringLiteral("voiceMailEnabled"), true);
    QTest::newRow("talk-first, voice mail '0'") << ConfigValues {{75, "talk-first"}, {128, "0"}} << talkFirst;
}

void TestSessionSetup::sceneReadsTheConfigurationSnapshot()
{
    QFETCH(ConfigValues, values);
    QFETCH(QVariantMap, expected);
    signInWith(values);

    // One snapshot per session, made and owned by the session's factory.
    QML::MainWindow* window = app()->mainWindow();
    Providers::ConfigXML* snapshot = app()->factory()->configXml();
    QVERIFY(snapshot);
    QCOMPARE(snapshot->parent(), app()->factory());
    QCOMPARE(window->configXml(), static_cast<QObject*>(snapshot));

    for (const QString& name : ConfigSnapshot::propertyNames())
        QCOMPARE(evaluate(QStringLiteral("rootWindow.configXml.") + name), expected.value(name));

    // The banner takes the snapshot's values; it is off in every row.
    QQuickItem* banner = SceneItems::named(window->view()->rootObject(), QStringLiteral("banner"));
    QVERIFY(banner);
    for (const char* name : {"bannerEnabled", "bannerUrl", "bannerHeight"})
        QCOMPARE(banner->property(name), expected.value(QString::fromLatin1(name)));
    QCOMPARE(banner->height(), 0.0);

    // A contact row shows presence, and its location line, only with presence configured.
    const bool presence = expected.value(QStringLiteral("presenceEnabled")).toBool();
    QQuickItem* row = SceneItems::named(window->view()->rootObject(), QStringLiteral("contact_1"));
    QVERIFY(row->property("presence").value<QObject*>());
    QCOMPARE(row->height(), presence ? 35.0 : 28.0);
    QCOMPARE(SceneItems::named(row, QStringLiteral("presenceIcon"))->isVisible(), presence);
    QCOMPARE(SceneItems::named(row, QStringLiteral("contactLocation"))->isVisible(), presence);
}

void TestSessionSetup::linkClickedInTheMainWindowReachesTheLinkHandler()
{
    // Without a My Room of the user's own a clicked link joins nothing.
    signInWith({{6, "true"}});
    QVERIFY(!app()->session()->myroomController());
    emit app()->mainWindow()->zarnLinkClicked(QStringLiteral("zarn:Um9vbSAw"));
    QVERIFY(!app()->zarnUrlHandler());
    ApplicationSteps::signOut();

    QVERIFY(m_Service.loadJson(withMyRoom()));
    const auto restore = qScopeGuard([this] { m_Service.loadJson(Fixture); });
    signInWith({{6, "true"}});
    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(!app()->zarnUrlHandler());
    QTRY_VERIFY(app()->session()->myroomController()->isReady());

    emit window->zarnLinkClicked(QStringLiteral("zarn:Um9vbSAx"));
    QPointer<Utils::ZarnUrlHandler> first = app()->sessionScope()->zarnUrlHandler();
    QVERIFY(first);
    QCOMPARE(first->payload(), QStringLiteral("zarn:Um9vbSAx"));
    QCOMPARE(app()->zarnUrlHandler(), first.data());

    // A later link replaces the earlier one.
    emit window->zarnLinkClicked(QStringLiteral("zarn:Um9vbSAy"));
    QVERIFY(!first);
    QCOMPARE(app()->zarnUrlHandler()->payload(), QStringLiteral("zarn:Um9vbSAy"));

    // Without a session a click inside the program is ignored, and nothing waits for the next one.
    app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
    QTRY_VERIFY(!app()->session());
    QVERIFY(!app()->zarnUrlHandler());
    app()->cbZarnLinkClicked(QStringLiteral("zarn:Um9vbSAz"));
    QVERIFY(!app()->zarnUrlHandler());
}

void TestSessionSetup::callEngineKnowsTheScreen()
{
    using Vorn::MediaEngine::CallControllerBase;
    signInWith({});
    CallControllerBase* engine = app()->session()->getCallController();
    QVERIFY(engine);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QVERIFY(!screen.isEmpty());
    QCOMPARE(engine->screenSize(), screen);
    // Any change of the screens tells it again.
    engine->setScreenSize(1, 1);
    app()->screenResized(2);
    QCOMPARE(engine->screenSize(), screen);
    // The service learns it with the media settings.
    engine->setDeviceSource([] { return Vorn::Media::Devices(); });
    QSignalSpy configured(engine, &CallControllerBase::mediaConfigured);
    engine->loadDevices();
    QVERIFY(configured.wait());
    const QVariantMap settings = configured.at(0).at(0).toMap();
    QCOMPARE(settings.value(QStringLiteral("screenWidth")).toInt(), screen.width());
    QCOMPARE(settings.value(QStringLiteral("screenHeight")).toInt(), screen.height());
}

void TestSessionSetup::savedPreferencesReachTheWindowAndTheCommunications()
{
    signInWith({{6, "true"}, {72, "de=+49301;en=+15550100"}});
    QML::MainWindow* window = app()->mainWindow();
    QPointer<Vorn::Contacts::IContact> testCall = testCallOf(window)->contact();
    QVERIFY(testCall);
    QCOMPARE(testCall->getPropertyValue(20).toString(), QStringLiteral("+15550100"));
    Vorn::Controllers::CommsSessionController* comms = app()->session()->getCommsSessionController();
    QVERIFY(comms);
    QSignalSpy commsNotified(comms, &Vorn::Controllers::CommsSessionController::preferencesChanged);

    // The user switches the language and saves: the test call dials the German number.
    Vorn::writeSetting(Vorn::SettingsCatalogue::ActiveLanguage, QStringLiteral("de"));
    app()->preferencesWatcher()->changed();
    QTRY_COMPARE(commsNotified.count(), 1);
    QVERIFY(testCall);
    QCOMPARE(testCall->getPropertyValue(20).toString(), QStringLiteral("+49301"));
}

void TestSessionSetup::savedDirectorySwitchReachesTheDirectory()
{
    // Restored for the tests after this one, whatever happens here.
    const auto restore = qScopeGuard([] { Vorn::writeSetting(Vorn::SettingsCatalogue::LdapSearchEnabled, true); });
    signInWith({{181, "true"}, {182, "ldap://127.0.0.1:1/dc=example,dc=org"}});
    const Vorn::Controllers::Search::LdapContactSearch* directory = app()->session()->getLdapContactSearch();
    QVERIFY(directory);
    QVERIFY(directory->isChecked());

    // The user switches the corporate directory off and saves; then on again.
    Vorn::writeSetting(Vorn::SettingsCatalogue::LdapSearchEnabled, false);
    QVERIFY(directory->isChecked());
    app()->preferencesWatcher()->changed();
    QTRY_VERIFY(!directory->isChecked());
    Vorn::writeSetting(Vorn::SettingsCatalogue::LdapSearchEnabled, true);
    app()->preferencesWatcher()->changed();
    QTRY_VERIFY(directory->isChecked());
}

void TestSessionSetup::communicationOpensAPreferencesPage_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("page");
    QTest::newRow("first") << 0 << "generalTab";
    QTest::newRow("third") << 2 << "videoTab";
    QTest::newRow("last") << 5 << "addinsTab";
    QTest::newRow("one past the last") << 6 << "generalTab";
    QTest::newRow("negative") << -1 << "generalTab";
}

void TestSessionSetup::communicationOpensAPreferencesPage()
{
    QFETCH(int, tab);
    QFETCH(QString, page);
    // Every page offered: calls, video and add-ins.
    signInWith({{6, "true"}, {85, "true"}, {100, "true"}, {302, "true"}});
    QAction* preferences = app()->getMenuActionProvider()->action(Providers::MenuActionId::Preferences);
    QVERIFY(preferences);
    preferences->setProperty("tab", 4);
    QSignalSpy triggered(preferences, &QAction::triggered);

    emit app()->session()->getCommsSessionController()->preferenceActivated(tab);
    QCOMPARE(triggered.count(), 1);
    // The page is taken once: the next opening from the menu starts afresh.
    QVERIFY(!preferences->property("tab").isValid());
    QPointer<Dialogs::PreferencesWindow> window = app()->preferencesWindow();
    QVERIFY(window);
    auto* pages = window->findChild<QTabWidget*>(QStringLiteral("preferencesTabs"));
    QVERIFY(pages);
    QCOMPARE(pages->currentWidget()->objectName(), page);
    window->close();
    QTRY_VERIFY(!window);
}

void TestSessionSetup::addContactEntryOpensANewContactCard()
{
    QAction* addContact = app()->getMenuActionProvider()->action(Providers::MenuActionId::AddContact);
    QVERIFY(addContact);
    // Signed out there is no factory: nothing opens and nothing breaks.
    addContact->trigger();

    signInWith({{6, "true"}});
    const Providers::ContactCards* cards = app()->factory()->contactCards();
    QVERIFY(cards->openCards().isEmpty());
    addContact->trigger();
    QCOMPARE(cards->openCards().size(), 1);
    QML::ContactCard* card = cards->openCards().first();
    QVERIFY(card->addMode());
    QVERIFY(!card->isConference());
    QVERIFY(!card->editMode());
    QCOMPARE(card->windowTitle(), QStringLiteral("Add Contact"));
    // The platform's own Add Contact is not triggered on top: nothing reached the service.
    QVERIFY(m_Service.requests(Vorn::Backend::Request::AddContact).isEmpty());
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSessionSetup>(argc, argv);
}

#include "tst_session_setup.moc"
