// The pages of the call-settings window over a signed-in session of the simulated service: what
// each shows once the server's values are in, what an edit stores on the server, and how a refused
// fetch or change is reported and undone.
#include "libqml/utils/style.h"
#include "support/marking_translator.h"
#include "support/model_tester.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "support/theme_resources.h"
#include "vorn/backend/controllers/supplementary_service.h"
#include "vorn/backend/request.h"
#include "vorn/controllers/halcyra_anywhere_controller.h"
#include "vorn/controllers/ivq_service_object.h"
#include "vorn/controllers/ivq_supplementary_services_controller2.h"
#include "vorn/controllers/simultaneous_ring_controller.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/anywhere_domain.h"
#include "vorn/sim/simultaneous_ring_domain.h"
#include "vorn/sim/supplementary_services_domain.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Controllers::SupplementaryService;

namespace {

// Account under which the stored() helpers and the direct reads look up the simulated service's
// data. signIn() signs in under the same name, so what a page saves and what a test reads back
// belong to one account.
const QString User = QStringLiteral("x@example.net");

// The entries differ on purpose in what they leave out. A service without 'active' counts as off
// (state 0), and forwardNoAnswer is on without a number, which gives the bare text "Enabled ".
// forwardBusy is off but keeps a number for its editor to open on. The remote office number
// carries markup so that a test can tell plain text from rendered text.
const QByteArray kServices
    = SimFixtures::json("'callServices': {'doNotDisturb': {'active': true}, 'hideNumber': {},"
                        "  'forwardAlways': {'active': true, 'attributes': {'forwardToPhoneNumber': '+49 30 1'}},"
                        "  'forwardBusy': {'attributes': {'forwardToPhoneNumber': '+49 30 2'}},"
                        "  'forwardNoAnswer': {'active': true},"
                        "  'forwardNotReachable': {},"
                        "  'remoteOffice': {'active': true, 'attributes': {'remoteOfficeNumber': '<b>+49 30 9</b>'}}}");

// Only the services that are on or off; no forwarding, no remote office.
const QByteArray kOnOffServices = SimFixtures::json("'callServices': {'doNotDisturb': {}, 'hideNumber': {}}");

// Each page text has to end in the closing brace of its element: load() cuts off that last
// character and writes its own bindings behind the settings given here.
const QString DoNotDisturbPage
    = QStringLiteral("ServicePageSimple { serviceName: \"Do Not Disturb\"; checkText: \"Enabled\" }");
const QString HideNumberPage = QStringLiteral(
    "ServicePageSimple { serviceName: \"Calling Line ID Delivery Blocking\"; checkText: \"Enable to hide number\" }");
const QString ForwardingPage = QStringLiteral("Forwarding {}");
const QString RemoteOfficePage = QStringLiteral("RemoteOffice {}");
// Wired to the controllers as the dialog wires them.
const QString AnywherePage = QStringLiteral("HalcyraAnywhere { onAddLocation: anywhereCtrl.addLocation(number);"
                                            " onSaveLocation: anywhereCtrl.saveLocationDetails(index, isNew);"
                                            " onFetchLocationDetails: anywhereCtrl.fetchLocationDetails(index) }");
// ringCtrl, like anywhereCtrl above, is a name that load() puts into the scene's context before
// the QML is read; the handler resolves it there.
const QString RingPage = QStringLiteral("SimultaneousRingService { onSaveLocations: ringCtrl.saveRingLocations() }");

// One account for both the location page and the ring page. The first location is on, with two of
// its three detail switches set and the answer confirmation left out; the second gives just a
// description and a number, so its switches start off. The two ring locations differ in the same
// way, one on and one off.
const QByteArray kLocations = SimFixtures::json(
    "'anywhereLocations': [{'description': 'Mobile', 'phoneNumber': '+49 170 1', 'active': true,"
    "    'useDiversionInhibitor': true, 'halcyraCallControl': true},"
    "  {'description': 'Home', 'phoneNumber': '+49 30 55'}],"
    "'anywhereAlertAll': true,"
    "'simultaneousRing': {'active': true, 'doNotRing': false,"
    "  'locations': [{'phoneNumber': '+49 30 3', 'active': true}, {'phoneNumber': 'sip:desk@example.net'}]}");

} // namespace

// What the pages ask of their window: the remote office's number attribute, and the text whose
// change makes the texts follow a change of language.
class SettingsWindowStub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString languageChangeProperty READ languageChangeProperty NOTIFY languageChanged)

public:
    // Set by load() before the scene is built, because the page may ask for it as soon as its
    // bindings are evaluated.
    QString attribute;
    // Counts the calls from QML, which lets the remote office test prove that the page got the
    // attribute name from its window.
    int asked = 0;

    Q_INVOKABLE QString getNumberAttribute()
    {
        ++asked;
        return attribute;
    }
    // The value stays the same for good. A binding that reads the property is evaluated again on
    // its notify signal, whatever the value, and that is all the pages need to fetch their
    // translated texts anew.
    QString languageChangeProperty() const { return QString(); }

signals:
    // Emitted by hand in textsFollowALanguageChange() once the translators are installed.
    void languageChanged();
};

// Every test signs in, loads one page, works it by mouse and keyboard, and then compares the page
// with what the simulated service has stored. A function ending in _data fills the table for the
// test of the same name, which runs once per row. Requests are held or set to fail between signing
// in and the step that sends them, so that the sign-in traffic does not use them up. Items are
// addressed by two names, an owner and an item inside it, since the same item names recur in
// several owners.
class TestCallSettingsPages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, also when one has
    // failed, so every row starts with a new session and with request counts of its own.
    void cleanup();

    void simplePageFetchesWhenShown_data();
    void simplePageFetchesWhenShown();
    void simplePageFetchesWhenTheListArrivesLater();
    void simplePageClickChangesTheService_data();
    void simplePageClickChangesTheService();
    void refusedChangeOfASimplePageRollsBack_data();
    void refusedChangeOfASimplePageRollsBack();
    void refusedFetchIsReported_data();
    void refusedFetchIsReported();
    void missingServicesAreNamed_data();
    void missingServicesAreNamed();

    void forwardingShowsEachService();
    void forwardingEditorSaves_data();
    void forwardingEditorSaves();
    void forwardingEditorsCloseEachOther();
    void cancelledEditChangesNothing();
    void refusedForwardingChangeRollsBack();
    void remoteOfficeShowsItsNumberAsTextAndSaves();
    void textsFollowALanguageChange_data();
    void textsFollowALanguageChange();

    void anywhereShowsLocationsAndAlertAll();
    void anywhereSwitchesReachTheServer_data();
    void anywhereSwitchesReachTheServer();
    void anywhereDetailsAreEditedAndSaved();
    void refusedDetailsFetchUnblocksThePage();
    void detailsFollowTheirLocationWhenRowsMove();
    void detailsAwaitedOfALocationThatGoesUnblockThePage();
    void anywhereDeleteAsksFirst_data();
    void anywhereDeleteAsksFirst();
    void anywhereAddsANumber_data();
    void anywhereAddsANumber();

    void ringShowsTheServerState();
    void ringEnabledReachesTheServer_data();
    void ringEnabledReachesTheServer();
    void ringSaveSendsEverything();
    void refusedRingSaveRestoresTheServerValues();

private:
    // Signs in to an account with those members and waits until the server's first answers are in.
    void signIn(const QByteArray& members);
    // Loads the page (a QML element of the module) over the session's controllers and shows it as
    // the window does: the services are marked for a fresh fetch, then the page is activated.
    bool load(const QString& page, bool withServices = true);
    // Runs the event loop until no request of the session is pending.
    void waitForAnswers();

    // Null if either the owner or the item inside it does not exist.
    QQuickItem* in(const QString& owner, const QString& name) const;
    QString text(const QString& owner, const QString& name) const;
    bool visible(const QString& owner, const QString& name) const;
    void clickIn(const QString& owner, const QString& name);
    // Replaces the text of the field as a user does: select all, type.
    void typeIn(const QString& owner, const QString& name, const QString& text);

    // Reads the service's own record rather than the controller's copy. The callers dereference
    // the result without a check, so they ask just for services that their fixture contains.
    std::optional<Vorn::Sim::SupplementaryServicesDomain::CallService> stored(SupplementaryService::Id id) const;
    Vorn::Controllers::IvqSupplementaryServicesController2* services() const
    {
        return m_Sim.session->getSupplementaryServicesController();
    }

    bool checked(const QString& owner, const QString& name) const;
    QVariantMap storedLocation(int row) const;
    QVariantMap storedRingLocation(int row) const;

    QML::Style m_Style;
    ThemeResources m_Theme;
    SimSession m_Sim;
    SettingsWindowStub m_Window;
    // Declared last and so destroyed first: its QML objects refer to the window stub and to the
    // session's controllers, which have to outlive it.
    std::unique_ptr<QmlScene> m_Scene;
};

void TestCallSettingsPages::cleanup()
{
    // The scene goes before the session, because its bindings still refer to the controllers that
    // were taken from that session.
    m_Scene.reset();
    m_Sim.reset();
}

void TestCallSettingsPages::signIn(const QByteArray& members)
{
    m_Sim.load(SimFixtures::oneAccount(members));
    m_Sim.signIn(User, QStringLiteral("p"));
    // Without this wait, answers to the sign-in could still arrive during the test and blur the
    // counts and states it compares.
    waitForAnswers();
}

void TestCallSettingsPages::waitForAnswers()
{
    // Zero means that nothing is under way at this moment, not that a request was made. A test
    // that expects one therefore first waits for it to be counted by the service, then calls this.
    // On a timeout the macro returns from this helper alone; the test is marked as failed, but the
    // caller runs on.
    QTRY_COMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
}

// Needs a session, so it comes after signIn(). The steps have a fixed order: set up the stub and
// the services, fill the context, build the QML, activate the page. Returns false if the QML does
// not load or no frame is drawn, and the callers stop on that through QVERIFY.
bool TestCallSettingsPages::load(const QString& page, bool withServices)
{
    m_Window.attribute = services() ? services()->getRemoteOfficeNumberAttribute() : QString();
    // Done before the page is activated, since it is the activation that makes the page fetch what
    // is marked. The tests that count one further fetch after load() rely on this order.
    if (services())
        services()->resetServices();
    m_Scene = std::make_unique<QmlScene>();
    // All context properties are set before loadText(), as the bindings below look up these names
    // while the element is created. Without services the page gets a null controller, the case of
    // the "no services controller" row.
    m_Scene->setContextProperty(QStringLiteral("ssCtrl"), withServices ? static_cast<QObject*>(services()) : nullptr);
    m_Scene->setContextProperty(QStringLiteral("anywhereCtrl"), m_Sim.session->getHalcyraAnywhereController());
    m_Scene->setContextProperty(QStringLiteral("ringCtrl"), m_Sim.session->getSimultaneousRingController());
    m_Scene->setContextProperty(QStringLiteral("testWindow"), &m_Window);
    // The element's own settings stay; the dialog's wiring follows them.
    QString element = page;
    // Takes off the closing brace so that more properties can follow: "Forwarding {}" becomes
    // "Forwarding {", and the template supplies the brace again after its own lines.
    element.chop(1);
    // The object name "page" is the owner name that the helpers use for anything directly on the
    // page. The one stub plays both the settings window and the language window. A line break
    // follows the inserted text, so the element's last setting and the object name stay separate
    // declarations.
    const QString qml
        = QStringLiteral("import QtQuick 2.15\n"
                         "import windows.CallSettings 1.0\n"
                         "Item { width: 425; height: 420\n"
                         "  %1\n"
                         "    objectName: \"page\"; anchors.fill: parent\n"
                         "    ssController: ssCtrl; anywhereController: anywhereCtrl; ringController: ringCtrl\n"
                         "    settingsWindow: testWindow; languageWindow: testWindow; helper: qmlHelper\n"
                         "  }\n"
                         "}\n")
              .arg(element);
    // The errors are printed here because the caller learns just that loading failed.
    if (!m_Scene->loadText(qml.toUtf8())) {
        qWarning() << m_Scene->errors();
        return false;
    }
    m_Scene->call(QStringLiteral("page"), "activate");
    // A drawn frame means that the items have their places before a test looks at them or clicks.
    return m_Scene->waitForFrame();
}

QQuickItem* TestCallSettingsPages::in(const QString& owner, const QString& name) const
{
    // The search starts at the owner, so "editButton" in "forwardBusy" is not mistaken for the one
    // in "forwardAlways".
    QQuickItem* parent = m_Scene->item(owner);
    return parent ? SceneItems::named(parent, name) : nullptr;
}

QString TestCallSettingsPages::text(const QString& owner, const QString& name) const
{
    QQuickItem* item = in(owner, name);
    // A missing item yields a text that names it, for example "<no stateText in forwardBusy>". A
    // failed comparison then says what was not found, and a missing item cannot pass for one whose
    // text is empty.
    return item ? item->property("text").toString() : QStringLiteral("<no %1 in %2>").arg(name, owner);
}

bool TestCallSettingsPages::visible(const QString& owner, const QString& name) const
{
    QQuickItem* item = in(owner, name);
    // isVisible() is false as well when a parent is hidden, so an item inside a closed form counts
    // as hidden. A missing item counts as hidden too.
    return item && item->isVisible();
}

// Clicks through the view at the item's position, so the event takes the same way as a user's. A
// failed check ends this helper but not the calling test.
void TestCallSettingsPages::clickIn(const QString& owner, const QString& name)
{
    QQuickItem* item = in(owner, name);
    QVERIFY2(item, qPrintable(name));
    QVERIFY2(item->isVisible(), qPrintable(name));
    // The step before may have opened a form or moved rows; the position is taken after the next
    // frame so that it matches what is on the screen.
    QVERIFY(m_Scene->waitForFrame());
    QTest::mouseClick(m_Scene->view(), Qt::LeftButton, Qt::NoModifier, m_Scene->viewPos(item));
}

void TestCallSettingsPages::typeIn(const QString& owner, const QString& name, const QString& text)
{
    QQuickItem* field = in(owner, name);
    QVERIFY2(field, qPrintable(name));
    // The named field is a frame around the real input, and it is the input that takes the focus
    // and holds the text. Both "numberField" and "newNumberField" contain one called
    // "numberInput".
    QQuickItem* input = SceneItems::named(field, QStringLiteral("numberInput"));
    QVERIFY(input);
    // Key events go to the item with the active focus, so the keys below would end up elsewhere
    // without this.
    input->forceActiveFocus();
    QVERIFY(input->hasActiveFocus());
    // Selecting everything makes the first typed character replace the old text instead of adding
    // to it.
    m_Scene->key(Qt::Key_A, Qt::ControlModifier);
    // Typing an empty text sends no key and would leave the selected old text in place, so it has
    // to be deleted explicitly.
    if (text.isEmpty())
        m_Scene->key(Qt::Key_Delete);
    else
        m_Scene->type(text);
    // The input keeps the text exactly as typed, blanks included. Trimming comes later, on saving,
    // and the tests check it there.
    QCOMPARE(input->property("text").toString(), text);
}

bool TestCallSettingsPages::checked(const QString& owner, const QString& name) const
{
    QQuickItem* item = in(owner, name);
    // False for a missing item too, so a check that a box is off does not by itself prove that the
    // box exists.
    return item && item->property("checked").toBool();
}

QVariantMap TestCallSettingsPages::storedLocation(int row) const
{
    // value() gives an empty entry for a row past the end, so the result is then an empty map and
    // not a crash. Rows move up when an earlier location is removed; a test that removes one notes
    // the ids first.
    return m_Sim.service->anywhere().locations(User).value(row).toMap();
}

QVariantMap TestCallSettingsPages::storedRingLocation(int row) const
{
    // Reads the ring locations as stored on the service. As with storedLocation(), a row past the
    // end gives an empty map.
    return m_Sim.service->simultaneousRing().ring(User).locations.value(row).toMap();
}

std::optional<Vorn::Sim::SupplementaryServicesDomain::CallService> TestCallSettingsPages::stored(
    SupplementaryService::Id id) const
{
    return m_Sim.service->callServices().callService(User, int(id));
}

void TestCallSettingsPages::simplePageFetchesWhenShown_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("checkText");
    QTest::addColumn<bool>("checked");
    QTest::newRow("do not disturb, on") << DoNotDisturbPage << "Enabled" << true;
    QTest::newRow("hide number, off") << HideNumberPage << "Enable to hide number" << false;
}

void TestCallSettingsPages::simplePageFetchesWhenShown()
{
    QFETCH(QString, page);
    QFETCH(QString, checkText);
    QFETCH(bool, checked);
    signIn(kServices);
    // Fetches made during sign-in are already in the log, so the test counts from here and
    // compares differences.
    const int fetches = m_Sim.service->requests(Request::FetchCallService).size();
    // Held after the sign-in and before the page is shown. The page's own fetch then stays
    // unanswered, and the text shown while waiting can be checked without a race.
    m_Sim.service->hold(Request::FetchCallService);
    QVERIFY(load(page));

    QCOMPARE(text("page", "statusText"), QStringLiteral("Fetching service state..."));
    QVERIFY(!visible("page", "stateBox"));
    // One fetch for the one service of the page, not one for every service of the account.
    QCOMPARE(m_Sim.service->heldCount(Request::FetchCallService), 1);

    m_Sim.service->release(Request::FetchCallService);
    QTRY_VERIFY(visible("page", "stateBox"));
    QVERIFY(!visible("page", "statusText"));
    QCOMPARE(in("page", "stateBox")->property("label").toString(), checkText);
    QCOMPARE(in("page", "stateBox")->property("checked").toBool(), checked);
    // Expected in both rows, so the image is there whether the service is on or off.
    QVERIFY(in("page", "checkImage")->isVisible());
    QCOMPARE(m_Sim.service->requests(Request::FetchCallService).size(), fetches + 1);

    // Shown again with the values known: nothing more is asked.
    m_Scene->call(QStringLiteral("page"), "activate");
    waitForAnswers();
    QCOMPARE(m_Sim.service->requests(Request::FetchCallService).size(), fetches + 1);
}

// Does not use signIn(), because the hold has to be placed between loading the account and signing
// in. The page is thus shown while the list of services is still on its way.
void TestCallSettingsPages::simplePageFetchesWhenTheListArrivesLater()
{
    m_Sim.load(SimFixtures::oneAccount(kServices));
    m_Sim.service->hold(Request::FetchCallServices);
    m_Sim.signIn(User, QStringLiteral("p"));
    QVERIFY(load(DoNotDisturbPage));
    // The account does have the service, but until the list is in, the page cannot tell that from
    // an account without it and shows the same text.
    QCOMPARE(text("page", "statusText"), QStringLiteral("Service is not available for this account"));

    m_Sim.service->release(Request::FetchCallServices);
    // The page is not activated a second time: the arrival of the list alone has to make it fetch
    // and show the state.
    QTRY_VERIFY(visible("page", "stateBox"));
    QVERIFY(in("page", "stateBox")->property("checked").toBool());
}

void TestCallSettingsPages::simplePageClickChangesTheService_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("before");
    QTest::newRow("do not disturb off") << DoNotDisturbPage << int(SupplementaryService::DoNotDisturb) << true;
    // The id travels through the table as an int and is cast back in the test. The two rows start
    // from opposite states, so each direction is once the first click and once the second.
    QTest::newRow("hide number on") << HideNumberPage << int(SupplementaryService::HideNumber) << false;
}

void TestCallSettingsPages::simplePageClickChangesTheService()
{
    QFETCH(QString, page);
    QFETCH(int, id);
    QFETCH(bool, before);
    signIn(kServices);
    QVERIFY(load(page));
    QTRY_VERIFY(visible("page", "stateBox"));
    // The service stores 1 for on and 0 for off. The start is checked so that the change seen
    // below is known to come from the click.
    QCOMPARE(stored(SupplementaryService::Id(id))->state, before ? 1 : 0);

    clickIn("page", "stateBox");
    QTRY_COMPARE(stored(SupplementaryService::Id(id))->state, before ? 0 : 1);
    // The stored state changes before the page has its answer. The second click has to wait for
    // that answer, or it would fall into a change still under way.
    waitForAnswers();
    QCOMPARE(in("page", "stateBox")->property("checked").toBool(), !before);

    // And back.
    clickIn("page", "stateBox");
    QTRY_COMPARE(stored(SupplementaryService::Id(id))->state, before ? 1 : 0);
    waitForAnswers();
    QCOMPARE(in("page", "stateBox")->property("checked").toBool(), before);
    QVERIFY(!visible("page", "errorText"));
}

// The server's text follows a colon after the page's own words; if the server gives no text, the
// colon goes as well.
void TestCallSettingsPages::refusedChangeOfASimplePageRollsBack_data()
{
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("with the server's text") << "Not now"
                                            << "Service update error: Not now";
    QTest::newRow("without text") << ""
                                  << "Service update error";
}

void TestCallSettingsPages::refusedChangeOfASimplePageRollsBack()
{
    QFETCH(QString, serverText);
    QFETCH(QString, shown);
    signIn(kServices);
    QVERIFY(load(DoNotDisturbPage));
    QTRY_VERIFY(visible("page", "stateBox"));
    // Taken once the box is visible, when the page's own fetch has been answered. The single fetch
    // expected below is then the one that follows the refusal.
    const int fetches = m_Sim.service->requests(Request::FetchCallService).size();

    // Refuses just the next change: the click at the end of the test sends the same kind of
    // request and succeeds.
    m_Sim.service->failNext(Request::ChangeCallService, RequestError(RequestError::Refused, serverText));
    clickIn("page", "stateBox");
    QTRY_COMPARE(text("page", "errorText"), shown);
    QVERIFY(visible("page", "errorText"));
    // Back to what the server holds, read again from it.
    QTRY_COMPARE(m_Sim.service->requests(Request::FetchCallService).size(), fetches + 1);
    waitForAnswers();
    // The click had asked for off. The page, the service and the controller all have to be back at
    // on, as a rollback of one alone would leave them in disagreement.
    QVERIFY(in("page", "stateBox")->property("checked").toBool());
    QCOMPARE(stored(SupplementaryService::DoNotDisturb)->state, 1);
    QCOMPARE(services()->getService(SupplementaryService::DoNotDisturb)->getState(), 1);

    // The next change goes through and clears the report.
    clickIn("page", "stateBox");
    // Off is the expected result because the rollback put the box back to on. Had the box kept the
    // refused value, this click would have asked for on.
    QTRY_COMPARE(stored(SupplementaryService::DoNotDisturb)->state, 0);
    QVERIFY(!visible("page", "errorText"));
}

// The owner is the item that carries the error text: the page itself for the simple pages, the
// single service's item for the others.
void TestCallSettingsPages::refusedFetchIsReported_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("do not disturb") << DoNotDisturbPage << "page"
                                    << "Try later"
                                    << "Service fetch error: Try later";
    QTest::newRow("hide number, no text") << HideNumberPage << "page"
                                          << ""
                                          << "Service fetch error";
    // The one refusal hits the first fetch that the page sends, and this row expects that to be
    // the one for forwardAlways.
    QTest::newRow("forwarding") << ForwardingPage << "forwardAlways"
                                << "Try later"
                                << "Service fetch error: Try later";
    QTest::newRow("remote office") << RemoteOfficePage << "remoteOffice"
                                   << ""
                                   << "Service fetch error";
}

void TestCallSettingsPages::refusedFetchIsReported()
{
    QFETCH(QString, page);
    QFETCH(QString, owner);
    QFETCH(QString, serverText);
    QFETCH(QString, shown);
    signIn(kServices);
    // Set after the sign-in, so that it meets the page's fetch, and before load(), which sends
    // that fetch.
    m_Sim.service->failNext(Request::FetchCallService, RequestError(RequestError::Refused, serverText));
    QVERIFY(load(page));
    QTRY_COMPARE(text(owner, "errorText"), shown);
    QVERIFY(visible(owner, "errorText"));
    // Nothing claims to be on its way, nor a state the server never gave.
    QVERIFY(!visible("page", "statusText"));
    QVERIFY(!visible("page", "stateBox"));
    // The simple pages have no state text, so text() would return its "<no ...>" marker for them.
    // In a service item the text has to stay empty instead of claiming "Disabled ".
    if (owner != QLatin1String("page"))
        QCOMPARE(text(owner, "stateText"), QString());
}

void TestCallSettingsPages::missingServicesAreNamed_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<bool>("withServices");
    QTest::addColumn<QString>("textItem");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("items");
    const QString missing = QStringLiteral("Service is not available for this account");
    const QString noForwarding = QStringLiteral("No forwarding services available for this account");
    // An account without any call services, in contrast to the rows with kOnOffServices, where the
    // list exists but lacks the services that the page is for.
    QTest::newRow("do not disturb") << DoNotDisturbPage << SimFixtures::json("'displayName': 'X'") << true
                                    << "statusText" << missing << QStringList();
    QTest::newRow("hide number") << HideNumberPage << SimFixtures::json("'displayName': 'X'") << true << "statusText"
                                 << missing << QStringList();
    QTest::newRow("remote office") << RemoteOfficePage << kOnOffServices << true << "missingText" << missing
                                   << QStringList();
    QTest::newRow("no forwarding") << ForwardingPage << kOnOffServices << true << "missingText" << noForwarding
                                   << QStringList();
    // The account has every forwarding service, yet the page gets no controller. It has to cope
    // with null and show the same text as for an account without forwarding.
    QTest::newRow("no services controller")
        << ForwardingPage << kServices << false << "missingText" << noForwarding << QStringList();
    // A single service is enough to hide the text about missing ones, and the other three items
    // must not appear.
    QTest::newRow("one forwarding") << ForwardingPage << SimFixtures::json("'callServices': {'forwardNoAnswer': {}}")
                                    << true << "missingText" << QString() << QStringList {"forwardNoAnswer"};
    QTest::newRow("all forwarding") << ForwardingPage << kServices << true << "missingText" << QString()
                                    << QStringList {
                                           "forwardAlways", "forwardBusy", "forwardNoAnswer", "forwardNotReachable"};
}

void TestCallSettingsPages::missingServicesAreNamed()
{
    QFETCH(QString, page);
    QFETCH(QByteArray, members);
    QFETCH(bool, withServices);
    QFETCH(QString, textItem);
    QFETCH(QString, shown);
    QFETCH(QStringList, items);
    signIn(members);
    QVERIFY(load(page, withServices));
    QCOMPARE(text("page", textItem), shown);
    // An empty expected text stands for "nothing is missing", in which case the text item has to
    // be hidden and not just blank.
    QCOMPARE(visible("page", textItem), !shown.isEmpty());
    QVERIFY(!visible("page", "stateBox"));
    const QStringList forwarding = {"forwardAlways", "forwardBusy", "forwardNoAnswer", "forwardNotReachable"};
    for (const QString& name : forwarding) {
        // A service the page has not created an item for is passed over; an item that exists has
        // to be visible exactly if the row lists it.
        QQuickItem* item = m_Scene->item(name);
        if (item)
            QCOMPARE(item->isVisible(), items.contains(name));
    }
}

void TestCallSettingsPages::forwardingShowsEachService()
{
    signIn(kServices);
    QVERIFY(load(ForwardingPage));
    // The number is part of the text just for a service that is on and has one. forwardBusy has a
    // number but is off and shows "Disabled "; forwardNoAnswer is on without a number and shows
    // "Enabled ". The blank at the end belongs to the text.
    QTRY_COMPARE(text("forwardAlways", "stateText"), QStringLiteral("Enabled to +49 30 1"));
    QTRY_COMPARE(text("forwardBusy", "stateText"), QStringLiteral("Disabled "));
    QTRY_COMPARE(text("forwardNoAnswer", "stateText"), QStringLiteral("Enabled "));
    QTRY_COMPARE(text("forwardNotReachable", "stateText"), QStringLiteral("Disabled "));
    const QStringList labels
        = {"Always forward: ", "Forward when busy: ", "Forward when unanswered: ", "Forward when unreachable: "};
    const QStringList names = {"forwardAlways", "forwardBusy", "forwardNoAnswer", "forwardNotReachable"};
    // Labels and names are paired by index, so both lists have to keep the same order.
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(m_Scene->item(names.at(i))->property("label").toString(), labels.at(i));
        QVERIFY(!visible(names.at(i), "editForm"));
        QVERIFY(!visible(names.at(i), "errorText"));
    }
    QVERIFY(!visible("page", "missingText"));
}

// "state" is what the service has to store, which is not the same as "enable": ticking the box has
// an effect just together with a number.
void TestCallSettingsPages::forwardingEditorSaves_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("shown");
    QTest::newRow("enabled with a number") << true << "+1 555 0100" << 1 << "Enabled to +1 555 0100";
    // The blanks are cut off on saving: "  +1 555 0101 " has to be stored and shown as "+1 555
    // 0101".
    QTest::newRow("blanks around the number") << true << "  +1 555 0101 " << 1 << "Enabled to +1 555 0101";
    // Forwarding without a target is saved as off. The box is ticked here, but state 0 and
    // "Disabled " are expected, and a number made of blanks counts as none.
    QTest::newRow("enabled without a number") << true << "" << 0 << "Disabled ";
    QTest::newRow("enabled with blanks only") << true << "   " << 0 << "Disabled ";
    // Being off does not discard the number: the test expects it on the service in this row too,
    // although the page does not show it.
    QTest::newRow("disabled with a number") << false << "+1 555 0102" << 0 << "Disabled ";
}

void TestCallSettingsPages::forwardingEditorSaves()
{
    QFETCH(bool, enable);
    QFETCH(QString, number);
    QFETCH(int, state);
    QFETCH(QString, shown);
    signIn(kServices);
    QVERIFY(load(ForwardingPage));
    const QString busy = QStringLiteral("forwardBusy");
    QTRY_COMPARE(text(busy, "stateText"), QStringLiteral("Disabled "));

    clickIn(busy, "editButton");
    QVERIFY(visible(busy, "editForm"));
    QCOMPARE(in(busy, "enableBox")->property("label").toString(), QStringLiteral("Enable service"));
    QVERIFY(!in(busy, "enableBox")->property("checked").toBool());
    QCOMPARE(in(busy, "numberInput")->property("text").toString(), QStringLiteral("+49 30 2"));
    // A button's label is an object with a text of its own, while the label of a check box is a
    // plain string; hence the two ways of reading them.
    QCOMPARE(in(busy, "saveButton")->property("label").value<QObject*>()->property("text").toString(),
        QStringLiteral("Save"));
    // The form opens on the server's values, so there is nothing to save yet. Every row then
    // enters a number other than "+49 30 2", which has to enable the button even where the box is
    // left alone.
    QVERIFY(!in(busy, "saveButton")->property("enabled").toBool());

    if (enable)
        clickIn(busy, "enableBox");
    typeIn(busy, "numberField", number);
    QVERIFY(in(busy, "saveButton")->property("enabled").toBool());
    clickIn(busy, "saveButton");
    // Checked without waiting: the form closes on the click and does not stay open until the
    // server answers.
    QVERIFY(!visible(busy, "editForm"));

    QTRY_COMPARE(stored(SupplementaryService::CallForwardBusy)->state, state);
    QCOMPARE(stored(SupplementaryService::CallForwardBusy)->attributes.value("forwardToPhoneNumber").toString(),
        number.trimmed());
    QTRY_COMPARE(text(busy, "stateText"), shown);
    QVERIFY(!visible(busy, "errorText"));
}

void TestCallSettingsPages::forwardingEditorsCloseEachOther()
{
    signIn(kServices);
    QVERIFY(load(ForwardingPage));
    // A click on a disabled button would open nothing, so the test first waits for the button of
    // the last service it is going to open.
    QTRY_VERIFY(in("forwardNotReachable", "editButton")->property("enabled").toBool());
    const QStringList names = {"forwardAlways", "forwardBusy", "forwardNoAnswer", "forwardNotReachable"};
    for (const QString& opened : names) {
        // Each round opens the next editor while the one before is still open, then checks all
        // four: just the one clicked last may show its form.
        clickIn(opened, "editButton");
        QVERIFY(m_Scene->waitForFrame());
        for (const QString& name : names)
            QCOMPARE(visible(name, "editForm"), name == opened);
    }
    // Shown anew, the page starts with every editor closed.
    m_Scene->call(QStringLiteral("page"), "activate");
    for (const QString& name : names)
        QVERIFY(!visible(name, "editForm"));
}

void TestCallSettingsPages::cancelledEditChangesNothing()
{
    signIn(kServices);
    QVERIFY(load(ForwardingPage));
    const QString always = QStringLiteral("forwardAlways");
    QTRY_COMPARE(text(always, "stateText"), QStringLiteral("Enabled to +49 30 1"));
    // Counts the changes sent so far; the edit below must not add to them.
    const int changes = m_Sim.service->requests(Request::ChangeCallService).size();
    clickIn(always, "editButton");
    // The service is on, so this click unticks the box. Both fields of the form then differ from
    // the server's values when the edit is given up.
    clickIn(always, "enableBox");
    typeIn(always, "numberField", QStringLiteral("+1 2"));
    clickIn(always, "cancelButton");
    QVERIFY(!visible(always, "editForm"));
    // Lets a request sent by mistake reach the service before the count is compared.
    waitForAnswers();
    QCOMPARE(m_Sim.service->requests(Request::ChangeCallService).size(), changes);
    QCOMPARE(text(always, "stateText"), QStringLiteral("Enabled to +49 30 1"));

    // Opened again, the form shows the server's values, not the abandoned edit.
    clickIn(always, "editButton");
    QVERIFY(in(always, "enableBox")->property("checked").toBool());
    QCOMPARE(in(always, "numberInput")->property("text").toString(), QStringLiteral("+49 30 1"));
    // Disabled again, as the form matches the server's values once more.
    QVERIFY(!in(always, "saveButton")->property("enabled").toBool());
}

void TestCallSettingsPages::refusedForwardingChangeRollsBack()
{
    signIn(kServices);
    QVERIFY(load(ForwardingPage));
    const QString always = QStringLiteral("forwardAlways");
    QTRY_COMPARE(text(always, "stateText"), QStringLiteral("Enabled to +49 30 1"));
    // The page's fetches are counted before the refusal, so the one further fetch below is the
    // rereading of the refused service alone, not of all four.
    const int fetches = m_Sim.service->requests(Request::FetchCallService).size();

    m_Sim.service->failNext(Request::ChangeCallService, RequestError(RequestError::Refused, "Number barred"));
    clickIn(always, "editButton");
    typeIn(always, "numberField", QStringLiteral("+1 900 1"));
    clickIn(always, "saveButton");
    QTRY_COMPARE(text(always, "errorText"), QStringLiteral("Service update error: Number barred"));
    QTRY_COMPARE(m_Sim.service->requests(Request::FetchCallService).size(), fetches + 1);
    waitForAnswers();
    // The page, the controller and the service are compared one after the other; "+1 900 1" must
    // not have remained in any of them.
    QCOMPARE(text(always, "stateText"), QStringLiteral("Enabled to +49 30 1"));
    QCOMPARE(services()->getService(SupplementaryService::CallForwardAlways)->getAttribute("forwardToPhoneNumber"),
        QStringLiteral("+49 30 1"));
    QCOMPARE(stored(SupplementaryService::CallForwardAlways)->attributes.value("forwardToPhoneNumber").toString(),
        QStringLiteral("+49 30 1"));
    // Only that item reports it.
    QVERIFY(!visible("forwardBusy", "errorText"));
}

void TestCallSettingsPages::remoteOfficeShowsItsNumberAsTextAndSaves()
{
    signIn(kServices);
    QVERIFY(load(RemoteOfficePage));
    // Proves that the page asked its window for the name of the number attribute.
    QVERIFY(m_Window.asked > 0);
    const QString item = QStringLiteral("remoteOffice");
    QCOMPARE(m_Scene->item(item)->property("label").toString(), QStringLiteral("Service: "));
    QTRY_COMPARE(text(item, "stateText"), QStringLiteral("Enabled to <b>+49 30 9</b>"));
    // A QML Text guesses the format by default and would take <b> for markup, showing the number
    // in bold without its tags. Plain text shows the server's value character by character.
    QCOMPARE(in(item, "stateText")->property("textFormat").toInt(), int(Qt::PlainText));
    QVERIFY(!visible("page", "missingText"));

    clickIn(item, "editButton");
    // The editor has to offer the raw value as well, or saving it unchanged would alter the
    // number.
    QCOMPARE(in(item, "numberInput")->property("text").toString(), QStringLiteral("<b>+49 30 9</b>"));
    typeIn(item, "numberField", QStringLiteral("+49 40 7"));
    clickIn(item, "saveButton");
    QTRY_COMPARE(stored(SupplementaryService::RemoteOffice)->attributes.value("remoteOfficeNumber").toString(),
        QStringLiteral("+49 40 7"));
    // Saving a new number alone must not switch the service off.
    QCOMPARE(stored(SupplementaryService::RemoteOffice)->state, 1);
    QTRY_COMPARE(text(item, "stateText"), QStringLiteral("Enabled to +49 40 7"));

    // Switched off: the number stays with the server.
    clickIn(item, "editButton");
    // The service is on, so this click switches it off; the number field is left as it is.
    clickIn(item, "enableBox");
    clickIn(item, "saveButton");
    QTRY_COMPARE(stored(SupplementaryService::RemoteOffice)->state, 0);
    QCOMPARE(stored(SupplementaryService::RemoteOffice)->attributes.value("remoteOfficeNumber").toString(),
        QStringLiteral("+49 40 7"));
    QTRY_COMPARE(text(item, "stateText"), QStringLiteral("Disabled "));
}

void TestCallSettingsPages::textsFollowALanguageChange_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("owner");
    QTest::newRow("remote office") << RemoteOfficePage << "remoteOffice";
    QTest::newRow("forwarding") << ForwardingPage << "forwardAlways";
}

// The service's state, its editor and a refusal the page shows take the new language at once.
void TestCallSettingsPages::textsFollowALanguageChange()
{
    QFETCH(QString, page);
    QFETCH(QString, owner);
    signIn(kServices);
    QVERIFY(load(page));
    // Both pages use a service that is on and has a number, so the state text is made of
    // translated words followed by a number.
    QTRY_VERIFY(text(owner, "stateText").startsWith(QLatin1String("Enabled to ")));
    clickIn(owner, "editButton");
    QVERIFY(visible(owner, "editForm"));
    // A change the server refuses: the page says so.
    m_Sim.service->failNext(Request::ChangeCallService, RequestError(RequestError::Refused, QStringLiteral("Busy")));
    typeIn(owner, "numberField", QStringLiteral("+49 40 7"));
    clickIn(owner, "saveButton");
    QTRY_COMPARE(text(owner, "errorText"), QStringLiteral("Service update error: Busy"));
    // The server's values are read again; the editor opens on them.
    QTRY_VERIFY(in(owner, "editButton")->isEnabled());
    QTRY_VERIFY(text(owner, "stateText").startsWith(QLatin1String("Enabled to ")));
    clickIn(owner, "editButton");
    QVERIFY(visible(owner, "editForm"));

    // One translator for each translation context in use: the item's own texts and the error
    // texts. Each puts what it translates in angle brackets, which shows which parts of a text
    // went through translation.
    MarkingTranslator item("ServiceItemForwarding");
    MarkingTranslator errors("service_texts");
    QCoreApplication::installTranslator(&item);
    QCoreApplication::installTranslator(&errors);
    // Installing a translator does not by itself evaluate the QML bindings again; this signal
    // does, through the property that the texts read.
    emit m_Window.languageChanged();
    QTRY_VERIFY2(
        text(owner, "stateText").startsWith(QLatin1String("<Enabled ><to >")), qPrintable(text(owner, "stateText")));
    // Gives an empty text if the button has no label object, so that the comparison fails instead
    // of crashing on null.
    const auto buttonText = [this, &owner](const QString& name) {
        QObject* label = in(owner, name)->property("label").value<QObject*>();
        return label ? label->property("text").toString() : QString();
    };
    QCOMPARE(buttonText(QStringLiteral("editButton")), QStringLiteral("<Edit>"));
    QCOMPARE(in(owner, "enableBox")->property("label").toString(), QStringLiteral("<Enable service>"));
    QCOMPARE(buttonText(QStringLiteral("saveButton")), QStringLiteral("<Save>"));
    QCOMPARE(buttonText(QStringLiteral("cancelButton")), QStringLiteral("<Cancel>"));
    // Just the page's own words are translated. The server's "Busy" stays as it came, so the page
    // has to keep the two apart rather than store one finished sentence.
    QCOMPARE(text(owner, "errorText"), QStringLiteral("<Service update error>: Busy"));
    // The tests that follow compare the untranslated texts. If a check above fails and returns
    // early, the translators still go, as a QTranslator removes itself from the application when
    // it is destroyed.
    QCoreApplication::removeTranslator(&errors);
    QCoreApplication::removeTranslator(&item);
}

void TestCallSettingsPages::anywhereShowsLocationsAndAlertAll()
{
    signIn(kLocations);
    QVERIFY(load(AnywherePage));
    QCOMPARE(in("page", "alertAllBox")->property("label").toString(),
        QStringLiteral("Alert all enabled locations for Click-To-Dial"));
    QVERIFY(checked("page", "alertAllBox"));
    // The page is in one of three conditions: the list, the details of one location, or the wait
    // for those details. The later tests follow the changes between them.
    QVERIFY(visible("page", "listPane"));
    QVERIFY(!visible("page", "detailsPane"));
    QVERIFY(!visible("page", "detailsWait"));
    // Rows are addressed by index, "location_0" being the first location in the server's order.
    QCOMPARE(text("location_0", "numberText"), QStringLiteral("+49 170 1"));
    QCOMPARE(in("location_0", "numberText")->property("textFormat").toInt(), int(Qt::PlainText));
    QVERIFY(checked("location_0", "activeBox"));
    QCOMPARE(text("location_1", "numberText"), QStringLiteral("+49 30 55"));
    QVERIFY(!checked("location_1", "activeBox"));
    QVERIFY(!visible("page", "addForm"));

    // A change made elsewhere shows.
    QVERIFY(m_Sim.service->anywhere().setAlertAll(User, false));
    QTRY_VERIFY(!checked("page", "alertAllBox"));
}

// For the single locations the accepted row switches one on that was off, and the refused row
// tries to switch one off that is on.
void TestCallSettingsPages::anywhereSwitchesReachTheServer_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("refused");
    QTest::newRow("alert all") << "page"
                               << "alertAllBox" << int(Request::SetAnywhereAlertAll) << false;
    QTest::newRow("alert all, refused") << "page"
                                        << "alertAllBox" << int(Request::SetAnywhereAlertAll) << true;
    QTest::newRow("location") << "location_1"
                              << "activeBox" << int(Request::SetAnywhereLocationActive) << false;
    QTest::newRow("location, refused") << "location_0"
                                       << "activeBox" << int(Request::SetAnywhereLocationActive) << true;
}

void TestCallSettingsPages::anywhereSwitchesReachTheServer()
{
    QFETCH(QString, owner);
    QFETCH(QString, box);
    QFETCH(int, kind);
    QFETCH(bool, refused);
    signIn(kLocations);
    QVERIFY(load(AnywherePage));
    // Reads the switch's value from the service. The row number is the last character of the
    // owner, so "location_1" gives 1; this works for rows 0 to 9. The same function serves for the
    // value before and after the click.
    const auto onServer = [&]() {
        return owner == QLatin1String("page") ? m_Sim.service->anywhere().alertAll(User)
                                              : storedLocation(owner.back().digitValue()).value("active").toBool();
    };
    const bool before = onServer();
    QCOMPARE(checked(owner, box), before);
    if (refused)
        m_Sim.service->failNext(Request::Kind(kind), RequestError(RequestError::Refused, "No"));

    clickIn(owner, box);
    // The whole count can be compared with 1, because signing in and showing the page send no
    // request of these kinds.
    QTRY_COMPARE(m_Sim.service->requests(Request::Kind(kind)).size(), 1);
    waitForAnswers();
    QCOMPARE(onServer(), refused ? before : !before);
    // The box shows what the server holds, also after a refusal.
    QTRY_COMPARE(checked(owner, box), onServer());
}

void TestCallSettingsPages::anywhereDetailsAreEditedAndSaved()
{
    signIn(kLocations);
    QVERIFY(load(AnywherePage));
    // Details are stored under the location's id, not under its row, so the id is needed to read
    // them back after the save.
    const int id = storedLocation(0).value("id").toInt();
    m_Sim.service->hold(Request::FetchAnywhereLocationDetails);
    clickIn("location_0", "editButton");
    // Blocked until the details are in.
    QTRY_VERIFY(visible("page", "detailsWait"));
    QVERIFY(!visible("page", "detailsPane"));
    m_Sim.service->release(Request::FetchAnywhereLocationDetails);
    QTRY_VERIFY(visible("page", "detailsPane"));
    QVERIFY(!visible("page", "detailsWait"));
    QVERIFY(!visible("page", "listPane"));

    QCOMPARE(text("page", "detailsNumber"), QStringLiteral("Location: +49 170 1"));
    QCOMPARE(in("page", "diversionBox")->property("label").toString(), QStringLiteral("Diversion Inhibitor"));
    QCOMPARE(in("page", "confirmationBox")->property("label").toString(), QStringLiteral("Answer Confirmation"));
    QCOMPARE(in("page", "callControlBox")->property("label").toString(), QStringLiteral("Call Control"));
    // The fixture sets the first and third switch for this location and does not mention the
    // confirmation, which therefore has to be off.
    QVERIFY(checked("page", "diversionBox"));
    QVERIFY(!checked("page", "confirmationBox"));
    QVERIFY(checked("page", "callControlBox"));

    // One switch goes on, one goes off, and the diversion inhibitor stays untouched; all three are
    // checked on the service, so a save that sent just the changed ones, or mixed them up, would
    // show.
    clickIn("page", "confirmationBox");
    clickIn("page", "callControlBox");
    const int listFetches = m_Sim.service->requests(Request::FetchAnywhereLocations).size();
    clickIn("page", "detailsSaveButton");
    QTRY_VERIFY(visible("page", "listPane"));
    QTRY_COMPARE(m_Sim.service->requests(Request::SaveAnywhereLocationDetails).size(), 1);
    // The list is read again after the save.
    QTRY_COMPARE(m_Sim.service->requests(Request::FetchAnywhereLocations).size(), listFetches + 1);
    waitForAnswers();
    // If the details were missing, the empty map would read as false and the next comparison,
    // which expects true, would fail.
    const QVariantMap details = m_Sim.service->anywhere().locationDetails(User, id).value_or(QVariantMap());
    QCOMPARE(details.value("useDiversionInhibitor").toBool(), true);
    QCOMPARE(details.value("answerConfirmationRequired").toBool(), true);
    QCOMPARE(details.value("halcyraCallControl").toBool(), false);
    // A location was saved, none added.
    QCOMPARE(m_Sim.service->anywhere().locations(User).size(), 2);
    QCOMPARE(m_Sim.service->requests(Request::AddAnywhereLocation).size(), 0);

    // Cancel leaves the details as the server has them.
    clickIn("location_0", "editButton");
    QTRY_VERIFY(visible("page", "detailsPane"));
    // The form is filled from the server again and shows the value saved a moment ago.
    QVERIFY(checked("page", "confirmationBox"));
    clickIn("page", "diversionBox");
    clickIn("page", "detailsCancelButton");
    QVERIFY(visible("page", "listPane"));
    waitForAnswers();
    // Still the one save from before: the switch of the diversion box was dropped with Cancel and
    // not sent.
    QCOMPARE(m_Sim.service->requests(Request::SaveAnywhereLocationDetails).size(), 1);
}

void TestCallSettingsPages::refusedDetailsFetchUnblocksThePage()
{
    signIn(kLocations);
    QVERIFY(load(AnywherePage));
    m_Sim.service->failNext(Request::FetchAnywhereLocationDetails, RequestError(RequestError::NotFound));
    clickIn("location_1", "editButton");
    // Waits for the request first. The wait indicator is also hidden before the fetch begins, so
    // the next check would otherwise prove nothing.
    QTRY_COMPARE(m_Sim.service->requests(Request::FetchAnywhereLocationDetails).size(), 1);
    QTRY_VERIFY(!visible("page", "detailsWait"));
    QVERIFY(visible("page", "listPane"));
    QVERIFY(!visible("page", "detailsPane"));
}

// The first location goes while the second's details are awaited: its row moves up, and the
// details that arrive are still shown, and saved, as its own.
void TestCallSettingsPages::detailsFollowTheirLocationWhenRowsMove()
{
    signIn(kLocations);
    QVERIFY(load(AnywherePage));
    // Both ids are noted before anything is removed, since afterwards row 0 is what used to be row
    // 1.
    const int first = storedLocation(0).value("id").toInt();
    const int second = storedLocation(1).value("id").toInt();
    m_Sim.service->hold(Request::FetchAnywhereLocationDetails);
    clickIn("location_1", "editButton");
    QTRY_VERIFY(visible("page", "detailsWait"));
    QVERIFY(m_Sim.service->anywhere().removeLocation(User, first));
    // One location is left, so the item for row 1 disappears; the awaited location now stands in
    // row 0.
    QTRY_VERIFY(!m_Scene->item("location_1"));
    // Removing another location must not end the wait for this one.
    QVERIFY(visible("page", "detailsWait"));

    m_Sim.service->release(Request::FetchAnywhereLocationDetails);
    QTRY_VERIFY(visible("page", "detailsPane"));
    QVERIFY(!visible("page", "detailsWait"));
    // The number of the second location, although the request was made while it stood in another
    // row.
    QCOMPARE(text("page", "detailsNumber"), QStringLiteral("Location: +49 30 55"));
    clickIn("page", "callControlBox");
    clickIn("page", "detailsSaveButton");
    QTRY_COMPARE(m_Sim.service->requests(Request::SaveAnywhereLocationDetails).size(), 1);
    waitForAnswers();
    // The saved id is the proof: had the page remembered the row alone, the save would have gone
    // to a wrong entry or to none.
    QCOMPARE(m_Sim.service->requests(Request::SaveAnywhereLocationDetails)
                 .first()
                 .payload.value(QStringLiteral("id"))
                 .toInt(),
        second);
    const QVariantMap details = m_Sim.service->anywhere().locationDetails(User, second).value_or(QVariantMap());
    QCOMPARE(details.value("halcyraCallControl").toBool(), true);
}

// The location whose details are awaited goes from the server's list: the page shows the list again
// instead of waiting for good; shown details of a location that goes close the same way.
void TestCallSettingsPages::detailsAwaitedOfALocationThatGoesUnblockThePage()
{
    signIn(kLocations);
    QVERIFY(load(AnywherePage));
    const int first = storedLocation(0).value("id").toInt();
    const int second = storedLocation(1).value("id").toInt();
    m_Sim.service->hold(Request::FetchAnywhereLocationDetails);
    clickIn("location_1", "editButton");
    QTRY_VERIFY(visible("page", "detailsWait"));
    QVERIFY(m_Sim.service->anywhere().removeLocation(User, second));
    QTRY_VERIFY(!visible("page", "detailsWait"));
    QVERIFY(visible("page", "listPane"));
    // The answer now comes late, for a location that no longer exists. It must not bring up the
    // details pane over the list.
    m_Sim.service->release(Request::FetchAnywhereLocationDetails);
    waitForAnswers();
    QVERIFY(visible("page", "listPane"));
    QVERIFY(!visible("page", "detailsPane"));

    clickIn("location_0", "editButton");
    QTRY_VERIFY(visible("page", "detailsPane"));
    // Second case: the details are already on the screen when their location is removed, and the
    // page has to leave them by itself.
    QVERIFY(m_Sim.service->anywhere().removeLocation(User, first));
    QTRY_VERIFY(visible("page", "listPane"));
    QVERIFY(!visible("page", "detailsPane"));
}

void TestCallSettingsPages::anywhereDeleteAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("ok") << "popupOk" << QStringList {"+49 170 1"};
    // After a cancel both numbers have to be left, and in their old order, as the lists are
    // compared as a whole.
    QTest::newRow("cancel") << "popupCancel" << QStringList {"+49 170 1", "+49 30 55"};
}

void TestCallSettingsPages::anywhereDeleteAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    signIn(kLocations);
    QVERIFY(load(AnywherePage));
    clickIn("location_1", "editButton");
    QTRY_VERIFY(visible("page", "detailsPane"));
    clickIn("page", "deleteButton");
    // The question is looked up in the whole scene and is its own owner; its "shown" property
    // tells whether it is up.
    QTRY_VERIFY(m_Scene->item("deleteQuestion")->property("shown").toBool());
    QCOMPARE(text("deleteQuestion", "popupTitle"), QStringLiteral("Deleting Location"));
    QCOMPARE(text("deleteQuestion", "popupMessage"),
        QStringLiteral("You are about to delete a location.\nAre you sure you want to continue?"));
    QVERIFY(m_Scene->waitForFrame());
    // Waits until the box has grown to full size. A click aimed at a button while the box is still
    // being scaled could miss it.
    QTRY_COMPARE(SceneItems::named(m_Scene->item("deleteQuestion"), "popupBox")->scale(), 1.0);

    clickIn("deleteQuestion", answer);
    QTRY_VERIFY(!m_Scene->item("deleteQuestion")->property("shown").toBool());
    waitForAnswers();
    QStringList numbers;
    for (const QVariant& location : m_Sim.service->anywhere().locations(User))
        numbers << location.toMap().value("phoneNumber").toString();
    QCOMPARE(numbers, left);
    // The row item has to go exactly if the location went: with "ok" one location is left and
    // there is no "location_1", with "cancel" it is still there.
    QTRY_COMPARE(m_Scene->item("location_1") != nullptr, left.size() > 1);
}

void TestCallSettingsPages::anywhereAddsANumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("added");
    QTest::newRow("number") << "+49 170 9"
                            << "+49 170 9";
    QTest::newRow("blanks around") << " +49 170 8  "
                                   << "+49 170 8";
    QTest::newRow("nothing") << ""
                             << "";
    QTest::newRow("blanks") << "   "
                            << "";
}

void TestCallSettingsPages::anywhereAddsANumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, added);
    signIn(kLocations);
    QVERIFY(load(AnywherePage));
    QCOMPARE(in("page", "addButton")->property("label").value<QObject*>()->property("text").toString(),
        QStringLiteral("Add New Location"));
    clickIn("page", "addButton");
    QVERIFY(visible("page", "addForm"));
    typeIn("page", "newNumberField", typed);
    clickIn("page", "addSaveButton");
    waitForAnswers();
    // An empty number, or one made of blanks, sends nothing, and the form stays open for another
    // try.
    if (added.isEmpty()) {
        QCOMPARE(m_Sim.service->requests(Request::AddAnywhereLocation).size(), 0);
        QVERIFY(visible("page", "addForm"));
        return;
    }
    // The fixture has two locations, so the new one is the third and is found in row 2, at the end
    // of the list.
    QTRY_COMPARE(m_Sim.service->anywhere().locations(User).size(), 3);
    QCOMPARE(storedLocation(2).value("phoneNumber").toString(), added);
    QVERIFY(!visible("page", "addForm"));
    QTRY_COMPARE(text("location_2", "numberText"), added);
}

void TestCallSettingsPages::ringShowsTheServerState()
{
    signIn(kLocations);
    QVERIFY(load(RingPage));
    QCOMPARE(in("page", "enabledBox")->property("label").toString(), QStringLiteral("Enabled"));
    QCOMPARE(in("page", "doNotRingBox")->property("label").toString(),
        QStringLiteral("Do not ring my simultaneously ringing numbers if I'm already on a call."));
    QVERIFY(checked("page", "enabledBox"));
    QVERIFY(!checked("page", "doNotRingBox"));
    QCOMPARE(text("ringLocation_0", "numberInput"), QStringLiteral("+49 30 3"));
    QVERIFY(checked("ringLocation_0", "activeBox"));
    QCOMPARE(text("ringLocation_1", "numberInput"), QStringLiteral("sip:desk@example.net"));
    QVERIFY(!checked("ringLocation_1", "activeBox"));
}

void TestCallSettingsPages::ringEnabledReachesTheServer_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("switched off") << false;
    QTest::newRow("refused") << true;
}

void TestCallSettingsPages::ringEnabledReachesTheServer()
{
    QFETCH(bool, refused);
    signIn(kLocations);
    QVERIFY(load(RingPage));
    if (refused)
        m_Sim.service->failNext(Request::SetSimultaneousRingActive, RequestError(RequestError::Refused));
    clickIn("page", "enabledBox");
    QTRY_COMPARE(m_Sim.service->requests(Request::SetSimultaneousRingActive).size(), 1);
    waitForAnswers();
    // The ring starts out on. An accepted click turns it off, a refused one leaves it on, so the
    // expected value equals "refused" in both rows.
    QCOMPARE(m_Sim.service->simultaneousRing().ring(User).active, refused);
    QTRY_COMPARE(checked("page", "enabledBox"), refused);
    // Nothing else was sent.
    QCOMPARE(m_Sim.service->requests(Request::SaveSimultaneousRing).size(), 0);
}

void TestCallSettingsPages::ringSaveSendsEverything()
{
    signIn(kLocations);
    QVERIFY(load(RingPage));
    // Every kind of value on the page is changed here: the general switch, both location switches
    // in opposite directions, and one number.
    clickIn("page", "doNotRingBox");
    clickIn("ringLocation_0", "activeBox");
    clickIn("ringLocation_1", "activeBox");
    typeIn("ringLocation_1", "numberField", QStringLiteral("+49 30 77"));
    waitForAnswers();
    // Unlike the enabled box, which sends its change at once, these edits stay on the page until
    // OK is clicked.
    QCOMPARE(m_Sim.service->requests(Request::SaveSimultaneousRing).size(), 0);

    clickIn("page", "okButton");
    QTRY_COMPARE(m_Sim.service->requests(Request::SaveSimultaneousRing).size(), 1);
    waitForAnswers();
    const auto ring = m_Sim.service->simultaneousRing().ring(User);
    // The save carries the whole state, so a value not touched here, such as the enabled switch,
    // must come through unchanged.
    QVERIFY(ring.active);
    QVERIFY(ring.doNotRing);
    QCOMPARE(ring.locations.size(), 2);
    QCOMPARE(storedRingLocation(0).value("phoneNumber").toString(), QStringLiteral("+49 30 3"));
    QCOMPARE(storedRingLocation(0).value("active").toBool(), false);
    QCOMPARE(storedRingLocation(1).value("phoneNumber").toString(), QStringLiteral("+49 30 77"));
    QCOMPARE(storedRingLocation(1).value("active").toBool(), true);
    // The page is checked again after the answer, so that values coming back from the server are
    // seen not to undo the edit.
    QVERIFY(checked("page", "doNotRingBox"));
    QVERIFY(!checked("ringLocation_0", "activeBox"));
    QVERIFY(checked("ringLocation_1", "activeBox"));
}

void TestCallSettingsPages::refusedRingSaveRestoresTheServerValues()
{
    signIn(kLocations);
    QVERIFY(load(RingPage));
    // Set before the edits, which send nothing of this kind; it is the click on OK that meets the
    // refusal.
    m_Sim.service->failNext(Request::SaveSimultaneousRing, RequestError(RequestError::Refused, "Bad number"));
    clickIn("page", "doNotRingBox");
    clickIn("ringLocation_1", "activeBox");
    typeIn("ringLocation_0", "numberField", QStringLiteral("+49 30 4"));
    clickIn("page", "okButton");
    QTRY_COMPARE(m_Sim.service->requests(Request::SaveSimultaneousRing).size(), 1);
    waitForAnswers();
    // All three edits have to be withdrawn on the page, the general switch, the typed number and
    // the location switch, and the service must have taken over neither the number nor the general
    // switch.
    QTRY_VERIFY(!checked("page", "doNotRingBox"));
    QTRY_COMPARE(text("ringLocation_0", "numberInput"), QStringLiteral("+49 30 3"));
    QVERIFY(!checked("ringLocation_1", "activeBox"));
    QCOMPARE(storedRingLocation(0).value("phoneNumber").toString(), QStringLiteral("+49 30 3"));
    QVERIFY(!m_Sim.service->simultaneousRing().ring(User).doNotRing);
}

// Supplies main() and runs the private slots in the order of their declaration. The include below
// is needed because the classes with Q_OBJECT are defined in a source file and not in a header.
QTEST_MAIN(TestCallSettingsPages)
#include "tst_call_settings_pages.moc"
