// The user's own presence against the simulated service: the availability menu publishes, the
// service's changes show, and the location is published silently, asked for, or cleared, as the
// stored answers, the IP address and the provider's location switch say.
#include "Dialogs/location_publish.h"
#include "Providers/factory.h"
#include "Utils/presence/presence_helper.h"
#include "support/menu_text.h"
#include "support/settings_store_fixture.h"
#include "support/sim_session.h"
#include "vorn/contacts/contacts.h"
#include "vorn/presence/location_service.h"
#include "vorn/presence/presence_data.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::SettingsCatalogue;
using Vorn::Backend::Request;
using Vorn::Presence::PresenceData;
using Vorn::Utils::Location::Info;

namespace {

// The address signed in with and the one handed to the simulated service; both must be the same,
// or the service would change the presence of another account.
const QString User = QStringLiteral("x@example.net");

// Only the IP address varies between calls, so two results differ in address but describe the same
// place. That lets a test change the address and still expect "Berlin, GERMANY".
QVariantMap berlin(const QString& ipAddress)
{
    return {{QStringLiteral("ipAddress"), ipAddress}, {QStringLiteral("timeZone"), QStringLiteral("+01:00")},
        {QStringLiteral("city"), QStringLiteral("Berlin")}, {QStringLiteral("country"), QStringLiteral("GERMANY")}};
}

// The place of a published location, without its address.
QString place(const QVariantMap& location)
{
    // An empty map gives an empty description, which is how an emptied location is recognised in
    // the expectations below.
    return Info::fromVariantMap(location).description();
}

} // namespace

// QtTest runs init() and cleanup() around each test and each data row, so no settings, session or
// dialog carries over. A test first writes the settings an earlier run would have left, then calls
// start(), then drives the service and watches the requests that come back.
class TestPresenceHelper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void availabilityText_data();
    void availabilityText();
    void menuLists_data();
    void menuLists();
    void menuChoiceReachesTheService_data();
    void menuChoiceReachesTheService();
    void serviceChangeShows();
    void menuFollowsTheXmppConnection();
    void locationPublishing_data();
    void locationPublishing();
    void locationOffIgnoresEverything();
    void xmppLocationIsRemembered_data();
    void xmppLocationIsRemembered();
    void networkLocationWaitsForNothing();
    void reconnectionPublishesAgain();
    void dialogAnswerIsPublished_data();
    void dialogAnswerIsPublished();
    void dialogDeletedElsewhereIsForgotten();
    void factoryPinsTheDialogOnTop();

private:
    // Not a slot, so QtTest does not run it as a test. Tests that need a session call it
    // themselves, after storing their settings.
    void start(bool locationEnabled = true);
    // Null until start() has built the factory and again once the factory is gone. The factory
    // owns the helper, so a pointer kept from here must not outlive it.
    Utils::PresenceHelper* helper() const { return m_Factory ? m_Factory->presenceHelper() : nullptr; }
    // Needs a session, so it may be called only after start(). It looks the presence up anew on
    // each call instead of keeping a pointer.
    Vorn::Presence::PresenceData* ownPresence() const
    {
        return m_Sim.session->contactsManager()->getOwnContact()->getPresence();
    }
    QList<QVariantMap> publishedLocations() const;

    // Members are destroyed in reverse order, so the factory goes before the session it points
    // into, and the settings store goes last, the same order as in cleanup().
    std::unique_ptr<SettingsStoreFixture> m_Stores;
    SimSession m_Sim;
    std::unique_ptr<Providers::Factory> m_Factory;
};

void TestPresenceHelper::init()
{
    // The store has to exist before a test writes its first setting. A braced list cannot be
    // deduced through std::make_unique, so the fixture is created with new.
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::User}));
}

void TestPresenceHelper::cleanup()
{
    // The factory holds raw pointers to the session and its contacts manager, so it must go first.
    // The settings store stays until nothing is left that could read or write it.
    m_Factory.reset();
    m_Sim.reset();
    m_Stores.reset();
}

// A signed-in session with presence, its factory's helper, and the session's location service
// wired to it as the application wires them.
void TestPresenceHelper::start(bool locationEnabled)
{
    // The account begins as available, so a later change to another state is visible as a change.
    m_Sim.load(SimFixtures::oneAccount("\"presence\": \"available\""));
    // The configuration is in place before the sign-in. Value 395 carries the location switch:
    // with "false" the helper is expected to report location publishing as disabled.
    m_Sim.config = SimFixtures::config(QStringLiteral("A"),
        {{6, QStringLiteral("true")}, {361, QStringLiteral("true")},
            {395, locationEnabled ? QStringLiteral("true") : QStringLiteral("false")}});
    m_Sim.signIn(User, QStringLiteral("p"));
    // Built after the sign-in, because it takes the session and the contacts manager that exist
    // only from then on.
    m_Factory
        = std::make_unique<Providers::Factory>(m_Sim.session.get(), m_Sim.session->contactsManager(), nullptr, nullptr);
    QVERIFY(helper());
    Vorn::Presence::LocationService* location = m_Sim.session->getLocationService();
    QVERIFY(location);
    using Vorn::Presence::LocationService;
    // Two ways lead in: the network's location arrives through this signal, the location published
    // over XMPP through the next one. The helper combines the two.
    connect(location, &LocationService::soapActionLocationReceived, helper(),
        &Utils::PresenceHelper::cbSoapActionLocationReceived);
    connect(
        location, &LocationService::pubsubLocationReceived, helper(), &Utils::PresenceHelper::cbXmppLocationReceived);
    // The way out: what the helper decides to publish goes to the location service, which turns it
    // into the PublishLocation request that publishedLocations() reads.
    connect(helper(), &Utils::PresenceHelper::ownLocationChanged, location, &LocationService::ownLocationChanged);
}

QList<QVariantMap> TestPresenceHelper::publishedLocations() const
{
    // One entry for each request, in the order of the service's list. A request without a place
    // still adds an empty map, so "published an empty location" (size 1) stays distinct from
    // "published nothing" (size 0).
    QList<QVariantMap> locations;
    for (const Request& request : m_Sim.service->requests(Request::PublishLocation))
        locations << request.payload.value(QStringLiteral("location")).toMap();
    return locations;
}

void TestPresenceHelper::availabilityText_data()
{
    // Several states share a text: 2 and 3 are both Offline, 7 and 10 Available, 11 and 19 Busy.
    // State 0 and the values outside the range, 20 and -3, must give an empty text instead of a
    // wrong one.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown") << 0 << QString();
    QTest::newRow("pending") << 1 << "Pending";
    QTest::newRow("offline") << 2 << "Offline";
    QTest::newRow("offline 3") << 3 << "Offline";
    QTest::newRow("away") << 6 << "Away";
    QTest::newRow("available 7") << 7 << "Available";
    QTest::newRow("deskphone") << 8 << "Deskphone";
    QTest::newRow("mobile") << 9 << "Mobile";
    QTest::newRow("available") << 10 << "Available";
    QTest::newRow("busy 11") << 11 << "Busy";
    QTest::newRow("meeting") << 13 << "Meeting";
    QTest::newRow("call") << 15 << "Call";
    QTest::newRow("busy 19") << 19 << "Busy";
    QTest::newRow("beyond") << 20 << QString();
    QTest::newRow("negative") << -3 << QString();
}

void TestPresenceHelper::availabilityText()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    // The text depends on the state number alone, so no session or contacts manager is needed.
    Utils::PresenceHelper presence(nullptr, nullptr);
    QCOMPARE(presence.availabilityText(state), text);
}

void TestPresenceHelper::menuLists_data()
{
    QTest::addColumn<int>("configureCalls");
    QTest::addColumn<QStringList>("entries");
    // The form MenuText::describe gives: the submenu's title with " >", its entries indented by
    // two spaces, and "-" for a separator.
    const QStringList states = {"Availability >", "  Available", "  Away", "  Busy", "  Offline"};
    QTest::newRow("states only") << 0 << states;
    QTest::newRow("with Configure") << 1 << states + QStringList {"  -", "  Configure"};
    // A second call must add neither another separator nor another entry, so the expected list
    // equals that of a single call.
    QTest::newRow("Configure once") << 2 << states + QStringList {"  -", "  Configure"};
}

void TestPresenceHelper::menuLists()
{
    QFETCH(int, configureCalls);
    QFETCH(QStringList, entries);
    Utils::PresenceHelper presence(nullptr, nullptr);
    for (int i = 0; i < configureCalls; ++i)
        presence.addConfigureAction();
    // The helper's menu is hung into a host menu so that its title is described as well.
    // QMenu::addMenu does not take ownership, and the host, declared later, is destroyed before
    // the helper.
    QMenu host;
    host.addMenu(presence.menu());
    QCOMPARE(MenuText::describe(&host), entries);
    // The state number travels with the action, not with its text: Available 10, Away 5, Busy 17,
    // Offline 2, in menu order. Reordering the entries means reordering this list.
    const QList<int> states = {10, 5, 17, 2};
    for (int i = 0; i < states.size(); ++i)
        QCOMPARE(presence.menu()->actions().at(i)->property("data").toInt(), states.at(i));
}

void TestPresenceHelper::menuChoiceReachesTheService_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("state");
    // The numbers are the ones the menu actions carry, checked in menuLists(). Available has no
    // row; the account starts out in that state.
    QTest::newRow("Away") << "Away" << 5;
    QTest::newRow("Busy") << "Busy" << 17;
    QTest::newRow("Offline") << "Offline" << 2;
}

void TestPresenceHelper::menuChoiceReachesTheService()
{
    QFETCH(QString, entry);
    QFETCH(int, state);
    start();
    MenuText::entry(helper()->menu(), entry)->trigger();
    // The request reaches the service through the event loop, so it is waited for; exactly one
    // click must make exactly one request.
    QTRY_COMPARE(m_Sim.service->requests(Request::PublishPresence).size(), 1);
    const QVariantMap payload = m_Sim.service->requests(Request::PublishPresence).first().payload;
    QCOMPARE(payload.value(QStringLiteral("state")).toInt(), state);
    // A choice from the menu is the user's own and must be marked as not automatic.
    QCOMPARE(payload.value(QStringLiteral("automatic")).toBool(), false);
    // The chosen state comes back from the service and shows on the own contact, which proves the
    // whole round trip and not just the sending.
    QTRY_COMPARE(ownPresence()->getInternalPresence(), state);

    // Configure opens the presence rules; it publishes nothing.
    helper()->addConfigureAction();
    QSignalSpy configure(helper(), &Utils::PresenceHelper::configureActionTriggered);
    MenuText::entry(helper()->menu(), QStringLiteral("Configure"))->trigger();
    QCOMPARE(configure.count(), 1);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(20);
    // Still the one request from the state entry above, so Configure added none.
    QCOMPARE(m_Sim.service->requests(Request::PublishPresence).size(), 1);
}

void TestPresenceHelper::serviceChangeShows()
{
    start();
    // Here the change starts at the service, with no click in the client, as when another client
    // sets the presence.
    QVERIFY(m_Sim.service->presence().setOwnPresence(User, PresenceData::Meeting, QStringLiteral("Planning")));
    QTRY_COMPARE(ownPresence()->getInternalPresence(), int(PresenceData::Meeting));
    // Ties the presence value to the text table: the number stored for a meeting must be one that
    // availabilityText() knows.
    QCOMPARE(helper()->availabilityText(ownPresence()->getInternalPresence()), QStringLiteral("Meeting"));
    QCOMPARE(ownPresence()->getStatusText(), QStringLiteral("Planning"));
}

void TestPresenceHelper::menuFollowsTheXmppConnection()
{
    start();
    QVERIFY(helper()->menu()->isEnabled());
    // Only the XMPP sub-session changes state. The checks follow each change without a wait, so
    // the menu must react at once and not on a later turn of the event loop.
    Vorn::Sessions::SubSession* xmpp = m_Sim.session->getSubSession(Vorn::Sessions::SubSession::XMPP);
    xmpp->setState(Vorn::Sessions::SubSession::Reconnecting);
    QVERIFY(!helper()->menu()->isEnabled());
    xmpp->setState(Vorn::Sessions::SubSession::Connected);
    QVERIFY(helper()->menu()->isEnabled());
}

void TestPresenceHelper::locationPublishing_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("asks");
    // The place published; "none" for no request, "" for an empty location.
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("storedAddress");

    const QString dontAsk = QLatin1String(SettingsCatalogue::LocationDontAskAgain.name);
    const QString accepted = QLatin1String(SettingsCatalogue::LocationAccepted.name);
    const QString lastAddress = QLatin1String(SettingsCatalogue::LocationLastIpAddress.name);
    const QString manual = QLatin1String(SettingsCatalogue::LocationManuallyPublished.name);
    const QString manualText = QLatin1String(SettingsCatalogue::LocationLastManualLocation.name);
    const QString timeZone = QLatin1String(SettingsCatalogue::LocationLastTimeZone.name);

    // With no address stored there is nothing to compare with: the location is published without a
    // question and its address is remembered.
    QTest::newRow("first sign-in: silent") << QVariantMap() << false << "Berlin, GERMANY"
                                           << "10.0.0.1";
    QTest::newRow("same address: silent")
        << QVariantMap {{lastAddress, "10.0.0.1"}, {accepted, true}} << false << "Berlin, GERMANY"
        << "10.0.0.1";
    QTest::newRow("new address, accepted: ask")
        << QVariantMap {{lastAddress, "10.9.9.9"}, {accepted, true}} << true << "none"
        << "10.9.9.9";
    QTest::newRow("new address, never ask: silent")
        << QVariantMap {{lastAddress, "10.9.9.9"}, {accepted, true}, {dontAsk, true}} << false << "Berlin, GERMANY"
        << "10.0.0.1";
    // Declining is published too: one request with an empty location, not silence. The address
    // still counts as handled.
    QTest::newRow("declined: empty") << QVariantMap {{lastAddress, "10.0.0.1"}, {accepted, false}} << false << ""
                                     << "10.0.0.1";
    // The manual text and its time zone come from the settings; the city and address from the
    // network must not leak into what is published.
    QTest::newRow("manual: stored text only")
        << QVariantMap {{manual, true}, {manualText, "Home office"}, {timeZone, "+02:00"}} << false << "Home office"
        << "10.0.0.1";
}

void TestPresenceHelper::locationPublishing()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, asks);
    QFETCH(QString, published);
    QFETCH(QString, storedAddress);
    // Stored before start(), so the helper meets these answers as a new session would.
    Vorn::Settings settings(Vorn::Settings::User);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        settings.setValue(it.key(), it.value());
    start();

    // Set up before the service reports the location, so that the signal cannot be missed.
    QSignalSpy received(helper(), &Utils::PresenceHelper::locationsReceived);
    QVERIFY(m_Sim.service->presence().setNetworkLocation(User, berlin(QStringLiteral("10.0.0.1"))));
    QTRY_COMPARE(received.count(), 1);
    // The first argument is the network's location; the second, checked in
    // xmppLocationIsRemembered(), is the one heard over XMPP.
    QCOMPARE(received.at(0).at(0).value<Info>().getCity(), QStringLiteral("Berlin"));
    QCOMPARE(helper()->locationDialog()->isVisible(), asks);
    // The question comes by itself: it leaves the keyboard where the user types. (The test platform
    // activates every window it shows, so only the way it is shown can be checked.)
    QCOMPARE(helper()->locationDialog()->testAttribute(Qt::WA_ShowWithoutActivating), asks);
    // The word "none" is needed because an empty string already stands for a published empty
    // location.
    if (published == QLatin1String("none")) {
        // Nothing is to come: only a short wait can show it.
        QTest::qWait(20);
        QVERIFY(publishedLocations().isEmpty());
    } else {
        QTRY_COMPARE(publishedLocations().size(), 1);
        QCOMPARE(place(publishedLocations().first()), published);
        // What the service took back shows as the own presence's location.
        QTRY_COMPARE(ownPresence()->getLocation(), published);
    }
    if (published == QLatin1String("Home office")) {
        // The network did report an address and a city for this row, so their absence here shows
        // that the manual location replaces the automatic one instead of being merged with it.
        const QVariantMap location = publishedLocations().first();
        QCOMPARE(location.value(QStringLiteral("timeZone")).toString(), QStringLiteral("+02:00"));
        QVERIFY(location.value(QStringLiteral("ipAddress")).toString().isEmpty());
        QVERIFY(location.value(QStringLiteral("city")).toString().isEmpty());
    }
    // For the row that asks, this is still the old address: showing the question alone must not
    // mark the new one as handled.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LocationLastIpAddress), storedAddress);
    // The user's own click on the location brings it with the keys.
    helper()->showLocationPublish();
    QVERIFY(!helper()->locationDialog()->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(QTest::qWaitForWindowActive(helper()->locationDialog()));
}

void TestPresenceHelper::locationOffIgnoresEverything()
{
    // Value 395 is "false" in this session; the signals are connected as usual, so it is the
    // helper that has to ignore what arrives.
    start(false);
    QVERIFY(!helper()->locationPublishingEnabled());
    QSignalSpy received(helper(), &Utils::PresenceHelper::locationsReceived);
    QVERIFY(m_Sim.service->presence().setNetworkLocation(User, berlin(QStringLiteral("10.0.0.1"))));
    QTRY_VERIFY(m_Sim.session->getLocationService());
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(30);
    // Even the user's own request to open the dialog is ignored while the switch is off.
    helper()->showLocationPublish();
    QCOMPARE(received.count(), 0);
    QVERIFY(!helper()->locationDialog()->isVisible());
    QVERIFY(publishedLocations().isEmpty());
    // The address must not be remembered either, or it would count as already known once the
    // provider turns the switch on.
    QVERIFY(Vorn::readSetting(SettingsCatalogue::LocationLastIpAddress).isEmpty());
}

void TestPresenceHelper::xmppLocationIsRemembered_data()
{
    QTest::addColumn<QVariantMap>("location");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("manualText");
    QTest::addColumn<QString>("timeZone");
    // A manual location is recognised by its "manualLocation" entry. The text and the time zone
    // are then kept for the next sign-in.
    QTest::newRow("manual") << QVariantMap {{"manualLocation", "Lab"}, {"timeZone", "+03:00"}} << true << "Lab"
                            << "+03:00";
    // A dash stands for no time zone and is stored as an empty string.
    QTest::newRow("dash time zone") << QVariantMap {{"manualLocation", "Lab"}, {"timeZone", "-"}} << true << "Lab"
                                    << "";
    // No manual text, so the manual mark is false and text and time zone stay empty, even though
    // the location itself has a time zone.
    QTest::newRow("automatic") << berlin(QStringLiteral("10.0.0.1")) << false << ""
                               << "";
}

void TestPresenceHelper::xmppLocationIsRemembered()
{
    QFETCH(QVariantMap, location);
    QFETCH(bool, manual);
    QFETCH(QString, manualText);
    QFETCH(QString, timeZone);
    start();
    QSignalSpy received(helper(), &Utils::PresenceHelper::locationsReceived);
    // Published from another client: heard as the XMPP location, which alone publishes nothing.
    QVERIFY(m_Sim.service->presence().setOwnLocation(User, location));
    QTRY_COMPARE(Vorn::readSetting(SettingsCatalogue::LocationManuallyPublished), manual);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LocationLastManualLocation), manualText);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LocationLastTimeZone), timeZone);
    // An XMPP location alone must not announce locations; the helper waits for the network's.
    QCOMPARE(received.count(), 0);

    // The network's location then combines with it (same address as last time).
    Vorn::writeSetting(SettingsCatalogue::LocationLastIpAddress, QStringLiteral("10.0.0.1"));
    QVERIFY(m_Sim.service->presence().setNetworkLocation(User, berlin(QStringLiteral("10.0.0.1"))));
    QTRY_COMPARE(received.count(), 1);
    // The whole location heard earlier arrives as the second argument, so it was kept in memory
    // besides the settings written from it.
    QCOMPARE(received.at(0).at(1).value<Info>(), Info::fromVariantMap(location));
}

void TestPresenceHelper::networkLocationWaitsForNothing()
{
    // No XMPP location is reported in this test: the network's alone must be enough to publish.
    start();
    QVERIFY(m_Sim.service->presence().setNetworkLocation(User, berlin(QStringLiteral("10.0.0.1"))));
    QTRY_COMPARE(publishedLocations().size(), 1);
    // The same address again while handled: nothing new.
    QVERIFY(m_Sim.service->presence().setNetworkLocation(User, berlin(QStringLiteral("10.0.0.1"))));
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(30);
    QCOMPARE(publishedLocations().size(), 1);
    // A new address after the user accepted: asked, not published.
    Vorn::writeSetting(SettingsCatalogue::LocationAccepted, true);
    QVERIFY(m_Sim.service->presence().setNetworkLocation(User, berlin(QStringLiteral("10.0.0.2"))));
    QTRY_VERIFY(helper()->locationDialog()->isVisible());
    QCOMPARE(publishedLocations().size(), 1);
}

void TestPresenceHelper::reconnectionPublishesAgain()
{
    start();
    QVERIFY(m_Sim.service->presence().setNetworkLocation(User, berlin(QStringLiteral("10.0.0.1"))));
    QTRY_COMPARE(publishedLocations().size(), 1);
    QTRY_COMPARE(ownPresence()->getLocation(), QStringLiteral("Berlin, GERMANY"));

    // The same address after a reconnection is handled as initial and published again.
    QSignalSpy back(m_Sim.session.get(), &Vorn::Sessions::SessionManagerBase::reconnectingFinished);
    m_Sim.service->dropConnections();
    QVERIFY(back.wait());
    // No new location is set here, and the address is the one already handled. Without the
    // reconnection it would be ignored, as networkLocationWaitsForNothing() shows.
    QTRY_COMPARE(publishedLocations().size(), 2);
    QCOMPARE(place(publishedLocations().last()), QStringLiteral("Berlin, GERMANY"));
    QVERIFY(!helper()->locationDialog()->isVisible());
}

void TestPresenceHelper::dialogAnswerIsPublished_data()
{
    QTest::addColumn<bool>("publish");
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("accepted");
    // Both answers send a request; declining sends an empty location and turns the stored
    // acceptance to false.
    QTest::newRow("Publish Location") << true << "Berlin, GERMANY" << true;
    QTest::newRow("No Location") << false << "" << false;
}

void TestPresenceHelper::dialogAnswerIsPublished()
{
    QFETCH(bool, publish);
    QFETCH(QString, published);
    QFETCH(bool, accepted);
    Vorn::writeSetting(SettingsCatalogue::LocationLastIpAddress, QStringLiteral("10.9.9.9"));
    Vorn::writeSetting(SettingsCatalogue::LocationAccepted, true);
    start();
    QVERIFY(m_Sim.service->presence().setNetworkLocation(User, berlin(QStringLiteral("10.0.0.1"))));
    Dialogs::LocationPublish* dialog = helper()->locationDialog();
    QTRY_VERIFY(dialog->isVisible());

    // The buttons are found by object name, so renaming them in the dialog breaks this test.
    const QString button = publish ? QStringLiteral("setLocationButton") : QStringLiteral("clearLocationButton");
    dialog->findChild<QAbstractButton*>(button)->click();
    QVERIFY(!dialog->isVisible());
    QTRY_COMPARE(publishedLocations().size(), 1);
    QCOMPARE(place(publishedLocations().first()), published);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LocationAccepted), accepted);
    // The answer holds for this address alone: neither button may switch off later questions by
    // itself.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LocationDontAskAgain), false);
}

void TestPresenceHelper::dialogDeletedElsewhereIsForgotten()
{
    start();
    Utils::PresenceHelper* presence = helper();
    // The window registry deletes the session's windows at its end, the dialog among them.
    delete presence->locationDialog();
    // The helper must notice the deletion and return null, not a stale pointer.
    QVERIFY(!presence->locationDialog());
    presence->showLocationPublish();
    // These settings would normally bring up the question. With no dialog to ask in, the location
    // must not be published without an answer.
    Vorn::writeSetting(SettingsCatalogue::LocationAccepted, true);
    Vorn::writeSetting(SettingsCatalogue::LocationLastIpAddress, QStringLiteral("10.9.9.9"));
    QVERIFY(m_Sim.service->presence().setNetworkLocation(User, berlin(QStringLiteral("10.0.0.1"))));
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(30);
    QVERIFY(publishedLocations().isEmpty());
    m_Factory.reset(); // deletes the helper, which must not delete the dialog again
}

void TestPresenceHelper::factoryPinsTheDialogOnTop()
{
    start();
    Dialogs::LocationPublish* dialog = helper()->locationDialog();
    // The baseline: without it the check after setAlwaysOnTop(true) could pass on a flag that was
    // set from the start.
    QVERIFY(!(dialog->windowFlags() & Qt::WindowStaysOnTopHint));
    m_Factory->setAlwaysOnTop(true);
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    m_Factory->setAlwaysOnTop(false);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowStaysOnTopHint));
    // Without the dialog there is nothing to pin.
    delete dialog;
    m_Factory->setAlwaysOnTop(true);
}

// Creates the application object that the menus and the dialog need. The class is declared in a
// .cpp file, so its moc output has to be included below.
QTEST_MAIN(TestPresenceHelper)
#include "tst_presence_helper.moc"
