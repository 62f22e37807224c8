// The call settings on the server - supplementary services, anywhere locations, simultaneous ring -
// read, changed and refused through the simulated service, and the server's own changes reaching
// the session's controllers.
#include "support/model_tester.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/controllers/halcyra_anywhere_controller.h"
#include "vorn/controllers/ivq_service_object.h"
#include "vorn/controllers/ivq_supplementary_services_controller2.h"
#include "vorn/controllers/simultaneous_ring_controller.h"
#include "vorn/controllers/simultaneous_ring_detail.h"
#include "vorn/controllers/tqa_location.h"

#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Controllers::HalcyraAnywhereController;
using Vorn::Controllers::IvqServiceObject;
using Vorn::Controllers::IvqSupplementaryServicesController2;
using Vorn::Controllers::SimultaneousRingController;
using Vorn::Controllers::SimultaneousRingDetail;
using Vorn::Controllers::SupplementaryService;
using Vorn::Controllers::TqaLocation;

namespace {

// The account all tests sign in as, and the key for asking the service about its settings.
const QString User = QStringLiteral("x@example.net");

// A service named here is offered by the account, and without 'active' it is off: 'forwardBusy'
// starts in state 0, while a service left out, such as HideNumber, does not exist for the account.
// The second anywhere location has neither a description nor 'active', to show what the defaults
// are.
const QByteArray kMembers = SimFixtures::json(
    "'callServices': {'doNotDisturb': {'active': true},"
    "  'forwardAlways': {'attributes': {'forwardToPhoneNumber': '+49 30 1'}}, 'forwardBusy': {},"
    "  'remoteOffice': {'active': true, 'attributes': {'remoteOfficeNumber': '+49 30 2'}}},"
    "'anywhereLocations': [{'description': 'Mobile', 'phoneNumber': '+49 170 1', 'active': true},"
    "  {'phoneNumber': '+49 170 2'}],"
    "'simultaneousRing': {'active': false, 'locations': [{'phoneNumber': '+49 30 3'}, {'phoneNumber': ''}]}");

// What was sent for one kind of request, in the order asked, so that a test can compare contents
// and count at once.
QList<QVariantMap> payloads(const Vorn::Sim::Service& service, Request::Kind kind)
{
    QList<QVariantMap> result;
    for (const Request& request : service.requests(kind))
        result.append(request.payload);
    return result;
}

} // namespace

// Each test compares three views of a setting: what the controller shows, what was asked of the
// service, and what the service holds.
class TestSimCallSettings : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { m_Sim.reset(); }
    void controllersFollowTheAccount_data();
    void controllersFollowTheAccount();
    void servicesAreReadAfterSignIn();
    void changeGoesToTheServiceAndComesBack();
    void refusedRequestKeepsTheServerState_data();
    void refusedRequestKeepsTheServerState();
    void serverSideChangesArrive();
    void anywhereLocationsAreReadAndSwitched();
    void anywhereLocationsFollowTheServer();
    void simultaneousRingIsReadAndSwitched();
    void reconnectionReadsTheSettingsAgain();

private:
    // Tests that need to act between loading the account and signing in do both steps themselves.
    void signIn(const QByteArray& members = kMembers);
    IvqSupplementaryServicesController2* services() const
    {
        return m_Sim.session->getSupplementaryServicesController();
    }
    // The service object once its values have arrived.
    IvqServiceObject* fetched(SupplementaryService::Id id);

    SimSession m_Sim;
};

void TestSimCallSettings::signIn(const QByteArray& members)
{
    m_Sim.load(SimFixtures::oneAccount(members));
    m_Sim.signIn(User, QStringLiteral("p"));
}

// Returns null when the account lacks the service or an answer does not come in time. Each call
// sends a new read request, which matters to tests that count them.
IvqServiceObject* TestSimCallSettings::fetched(SupplementaryService::Id id)
{
    // If the list is already there, its signal has passed and waiting for it would run into the
    // timeout.
    if (!services()->isReady()) {
        QSignalSpy ready(services(), &IvqSupplementaryServicesController2::servicesReady);
        if (!ready.wait())
            return nullptr;
    }
    IvqServiceObject* service = services()->getService(id);
    if (!service)
        return nullptr;
    // The spy is set before the request goes out, so the answer cannot slip by.
    QSignalSpy ready(service, &IvqServiceObject::ready);
    service->fetch();
    return ready.wait() ? service : nullptr;
}

void TestSimCallSettings::controllersFollowTheAccount_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<bool>("supplementary");
    QTest::addColumn<bool>("anywhere");
    QTest::addColumn<bool>("ring");
    QTest::newRow("all") << kMembers << true << true << true;
    // Having the key is enough for a controller; what it contains does not matter. An empty
    // service list gives the supplementary controller here.
    QTest::newRow("services only") << SimFixtures::json("'callServices': {}") << true << false << false;
    // The supplementary controller is there even without 'callServices', and an empty list of
    // locations still brings the anywhere controller.
    QTest::newRow("empty anywhere list") << SimFixtures::json("'anywhereLocations': []") << true << true << false;
    // The settings are all present, but the account's own list of services leaves out the one they
    // hang on, so no controller is made.
    QTest::newRow("no ivq") << (kMembers + SimFixtures::json(", 'services': ['sip', 'xmpp']")) << false << false
                            << false;
}

void TestSimCallSettings::controllersFollowTheAccount()
{
    QFETCH(QByteArray, members);
    QFETCH(bool, supplementary);
    QFETCH(bool, anywhere);
    QFETCH(bool, ring);
    signIn(members);
    // Each getter returns null when the account has no such controller, so other code has to check
    // before use.
    QCOMPARE(services() != nullptr, supplementary);
    QCOMPARE(m_Sim.session->getHalcyraAnywhereController() != nullptr, anywhere);
    QCOMPARE(m_Sim.session->getSimultaneousRingController() != nullptr, ring);
}

void TestSimCallSettings::servicesAreReadAfterSignIn()
{
    signIn();
    QVERIFY(services());
    QSignalSpy ready(services(), &IvqSupplementaryServicesController2::servicesReady);
    // The list of services is read by itself after sign-in; the values of each service are read on
    // request.
    QVERIFY(ready.wait());
    // The ids do not come in the order of the fixture, which names DoNotDisturb first.
    QCOMPARE(services()->getServiceIds(),
        QList<SupplementaryService::Id>({SupplementaryService::CallForwardAlways, SupplementaryService::CallForwardBusy,
            SupplementaryService::DoNotDisturb, SupplementaryService::RemoteOffice}));
    QVERIFY(!services()->getService(SupplementaryService::HideNumber));

    // Nothing is known of a service before its values arrive.
    IvqServiceObject* dnd = services()->getService(SupplementaryService::DoNotDisturb);
    QVERIFY(!dnd->isFetched());
    // -1 means not known yet, as distinct from 0 for off and 1 for on.
    QCOMPARE(dnd->getState(), -1);
    QVERIFY(fetched(SupplementaryService::DoNotDisturb));
    QCOMPARE(dnd->getState(), 1);
    IvqServiceObject* office = fetched(SupplementaryService::RemoteOffice);
    QVERIFY(office);
    QCOMPARE(office->getAttribute(services()->getRemoteOfficeNumberAttribute()), QStringLiteral("+49 30 2"));
    // One read of the list serves both services fetched here.
    QCOMPARE(m_Sim.service->requests(Request::FetchCallServices).size(), 1);
    // Values were asked for just these two, in the order fetched: 18 is DoNotDisturb and 19 is
    // RemoteOffice.
    QCOMPARE(payloads(*m_Sim.service, Request::FetchCallService), QList<QVariantMap>({{{"id", 18}}, {{"id", 19}}}));
}

void TestSimCallSettings::changeGoesToTheServiceAndComesBack()
{
    signIn();
    IvqServiceObject* always = fetched(SupplementaryService::CallForwardAlways);
    QVERIFY(always);
    QCOMPARE(always->getState(), 0);
    QSignalSpy ready(always, &IvqServiceObject::ready);
    // State and attribute are set on the object first, and push() sends both in one request, as
    // the count of 1 below shows.
    always->setState(1);
    always->setAttribute(QStringLiteral("forwardToPhoneNumber"), QStringLiteral("+49 30 9"));
    always->push();
    // The signal comes after the service has answered, so the values read next are those it
    // accepted.
    QVERIFY(ready.wait());
    QCOMPARE(always->getState(), 1);
    QCOMPARE(always->getAttribute(QStringLiteral("forwardToPhoneNumber")), QStringLiteral("+49 30 9"));
    const QList<QVariantMap> asked = payloads(*m_Sim.service, Request::ChangeCallService);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().value("id").toInt(), 0);
    QCOMPARE(asked.first().value("state").toInt(), 1);
    // Asks the service directly, so the test does not rest on the object merely showing its own
    // edits.
    const auto held = m_Sim.service->callServices().callService(User, SupplementaryService::CallForwardAlways);
    QCOMPARE(held->state, 1);
    QCOMPARE(held->attributes.value("forwardToPhoneNumber").toString(), QStringLiteral("+49 30 9"));
}

void TestSimCallSettings::refusedRequestKeepsTheServerState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("failNext");
    QTest::addColumn<int>("error");
    // A state the server does not know is refused by the service itself.
    QTest::newRow("refused by failNext") << 1 << true << int(RequestError::Refused);
    QTest::newRow("unavailable") << 1 << true << int(RequestError::Unavailable);
    // Nothing is rigged to fail in this row; 7 is turned down by the service's own check of the
    // state.
    QTest::newRow("unknown state") << 7 << false << int(RequestError::Refused);
}

void TestSimCallSettings::refusedRequestKeepsTheServerState()
{
    QFETCH(int, state);
    QFETCH(bool, failNext);
    QFETCH(int, error);
    signIn();
    IvqServiceObject* busy = fetched(SupplementaryService::CallForwardBusy);
    QVERIFY(busy);
    if (failNext)
        m_Sim.service->failNext(Request::ChangeCallService, RequestError(RequestError::Code(error)));
    // Both spies must be in place before push(), because a refusal triggers both signals.
    QSignalSpy failed(busy, &IvqServiceObject::failed);
    QSignalSpy ready(busy, &IvqServiceObject::ready);
    busy->setState(state);
    busy->push();
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().first().value<RequestError>().code, RequestError::Code(error));
    // A failed change also signals ready once, which tells listeners to read the values again.
    QCOMPARE(ready.size(), 1);
    // The object has dropped the wanted 1 or 7 and is back at the service's 0.
    QCOMPARE(busy->getState(), 0);
    QCOMPARE(m_Sim.service->callServices().callService(User, SupplementaryService::CallForwardBusy)->state, 0);
}

void TestSimCallSettings::serverSideChangesArrive()
{
    signIn();
    IvqServiceObject* dnd = fetched(SupplementaryService::DoNotDisturb);
    QVERIFY(dnd);
    QSignalSpy ready(dnd, &IvqServiceObject::ready);
    // Changed at the service, as if from another device; the session must hear of it without
    // asking.
    QVERIFY(m_Sim.service->callServices().setCallService(User, SupplementaryService::DoNotDisturb, false));
    QVERIFY(ready.wait());
    QCOMPARE(dnd->getState(), 0);
    // A service the account does not have cannot change.
    QVERIFY(!m_Sim.service->callServices().setCallService(User, SupplementaryService::HideNumber, true));
    // The change was only received: the session did not send it back as a request of its own.
    QVERIFY(m_Sim.service->requests(Request::ChangeCallService).isEmpty());
}

void TestSimCallSettings::anywhereLocationsAreReadAndSwitched()
{
    m_Sim.load(SimFixtures::oneAccount(kMembers));
    // Holding the answer keeps the model empty until the test has attached its watchers. It has to
    // be set before the sign-in, which is what triggers the read.
    m_Sim.service->hold(Request::FetchAnywhereLocations);
    m_Sim.signIn(User, QStringLiteral("p"));
    HalcyraAnywhereController* anywhere = m_Sim.session->getHalcyraAnywhereController();
    QVERIFY(anywhere);
    // Watching starts on the empty model, so the first filling is checked as well.
    watchModels({anywhere->getLocations()});
    QSignalSpy status(anywhere, &HalcyraAnywhereController::serviceStatusReady);
    m_Sim.service->release(Request::FetchAnywhereLocations);
    QVERIFY(status.wait());

    QAbstractItemModel* model = anywhere->getLocations();
    QCOMPARE(model->rowCount(), 2);
    // The model hands out the location object itself under this role, and qobject_cast gives null
    // if the role holds anything else.
    auto* first = qobject_cast<TqaLocation*>(model->index(0, 0).data(Qt::UserRole + 12).value<QObject*>());
    auto* second = qobject_cast<TqaLocation*>(model->index(1, 0).data(Qt::UserRole + 12).value<QObject*>());
    QVERIFY(first && second);
    QCOMPARE(first->getDescription(), QStringLiteral("Mobile"));
    QVERIFY(first->getActive());
    QCOMPARE(second->getDescription(), QString());
    QCOMPARE(second->getPhoneNumber(), QStringLiteral("+49 170 2"));
    QVERIFY(!second->getActive());

    // Set up before the change so that the confirmation is not missed.
    QSignalSpy changed(second, &TqaLocation::locationChanged);
    second->setActive(true);
    QVERIFY(!second->getActive()); // asked, not yet applied
    QVERIFY(changed.wait());
    QVERIFY(second->getActive());
    // One request, with the location's id and the wanted state.
    QCOMPARE(payloads(*m_Sim.service, Request::SetAnywhereLocationActive),
        QList<QVariantMap>({{{"id", second->getId()}, {"active", true}}}));

    // The refusal applies to the next such request, so it is armed after the successful change
    // above.
    m_Sim.service->failNext(Request::SetAnywhereLocationActive, RequestError(RequestError::Refused));
    QSignalSpy failed(first, &TqaLocation::changeFailed);
    first->setActive(false);
    QVERIFY(failed.wait());
    // The location stays active both in the object and at the service.
    QVERIFY(first->getActive());
    QVERIFY(m_Sim.service->anywhere().locations(User).first().toMap().value("active").toBool());
}

void TestSimCallSettings::anywhereLocationsFollowTheServer()
{
    signIn();
    HalcyraAnywhereController* anywhere = m_Sim.session->getHalcyraAnywhereController();
    QSignalSpy status(anywhere, &HalcyraAnywhereController::serviceStatusReady);
    QVERIFY(status.wait());
    watchModels({anywhere->getLocations()});
    // The second location, remembered by its pointer to show that it survives the changes around
    // it.
    TqaLocation* kept = anywhere->locations().at(1);

    QSignalSpy inserted(anywhere->getLocations(), &QAbstractItemModel::rowsInserted);
    // The service returns the new location's id, by which the session's object is recognised
    // further down.
    const int added
        = m_Sim.service->anywhere().addLocation(User, QStringLiteral("Home"), QStringLiteral("+49 30 7"), true);
    QVERIFY(inserted.wait());
    QCOMPARE(anywhere->locations().size(), 3);
    QCOMPARE(anywhere->locations().last()->getId(), added);
    QCOMPARE(anywhere->locations().last()->getDescription(), QStringLiteral("Home"));

    QSignalSpy removed(anywhere->getLocations(), &QAbstractItemModel::rowsRemoved);
    // Removing the first row moves the remembered one from position 1 to 0.
    QVERIFY(m_Sim.service->anywhere().removeLocation(User, anywhere->locations().first()->getId()));
    QVERIFY(removed.wait());
    QCOMPARE(anywhere->locations().size(), 2);
    // What stays is the same object.
    QCOMPARE(anywhere->locations().first(), kept);
    // Of the two left, the remembered one is inactive and "Home" is active, so switching "Home"
    // off leaves none.
    QVERIFY(anywhere->hasActiveLocation());
    QVERIFY(m_Sim.service->anywhere().setLocationActive(User, added, false));
    QTRY_VERIFY(!anywhere->hasActiveLocation());
}

void TestSimCallSettings::simultaneousRingIsReadAndSwitched()
{
    signIn();
    SimultaneousRingController* ring = m_Sim.session->getSimultaneousRingController();
    QVERIFY(ring);
    QSignalSpy status(ring, &SimultaneousRingController::serviceStatusReady);
    QVERIFY(status.wait());
    watchModels({ring->getLocations()});
    QVERIFY(!ring->getSimRingMainActive());
    // Both entries of the fixture get a row.
    QCOMPARE(ring->getLocations()->rowCount(), 2);
    auto* detail = qobject_cast<SimultaneousRingDetail*>(
        ring->getLocations()->index(0, 0).data(Qt::UserRole + 3).value<QObject*>());
    QVERIFY(detail);
    QCOMPARE(detail->getPhoneNumber(), QStringLiteral("+49 30 3"));
    // One entry with a number is enough.
    QVERIFY(ring->hasRingNumber());

    QSignalSpy active(ring, &SimultaneousRingController::simRingMainActiveChanged);
    // The switch changes when the service confirms it, so the test waits for the signal before
    // reading the value.
    ring->setSimRingMainActive(true);
    QVERIFY(active.wait());
    QVERIFY(ring->getSimRingMainActive());
    QCOMPARE(payloads(*m_Sim.service, Request::SetSimultaneousRingActive), QList<QVariantMap>({{{"active", true}}}));
    QVERIFY(m_Sim.service->simultaneousRing().ring(User).active);

    m_Sim.service->failNext(Request::SetSimultaneousRingActive, RequestError(RequestError::Unavailable));
    QSignalSpy failed(ring, &SimultaneousRingController::changeFailed);
    ring->setSimRingMainActive(false);
    // After the failure the controller still shows the service's value, true, and not the false
    // that was asked for.
    QVERIFY(failed.wait());
    QVERIFY(ring->getSimRingMainActive());

    QSignalSpy removed(ring->getLocations(), &QAbstractItemModel::rowsRemoved);
    // Replaces the whole list at the service, going from two entries to one without a number.
    QVERIFY(m_Sim.service->simultaneousRing().setLocations(User, {QString()}));
    QVERIFY(removed.wait());
    QCOMPARE(ring->getLocations()->rowCount(), 1);
    // A row is left but no number to ring, so the answer depends on the numbers and not on the row
    // count.
    QVERIFY(!ring->hasRingNumber());
}

void TestSimCallSettings::reconnectionReadsTheSettingsAgain()
{
    signIn();
    // Waits for the first read of the services, so the spy set up below sees the second one.
    IvqServiceObject* dnd = fetched(SupplementaryService::DoNotDisturb);
    QVERIFY(dnd);
    HalcyraAnywhereController* anywhere = m_Sim.session->getHalcyraAnywhereController();
    SimultaneousRingController* ring = m_Sim.session->getSimultaneousRingController();
    QSignalSpy servicesAgain(services(), &IvqSupplementaryServicesController2::servicesReady);
    QSignalSpy anywhereAgain(anywhere, &HalcyraAnywhereController::serviceStatusReady);
    QSignalSpy ringAgain(ring, &SimultaneousRingController::serviceStatusReady);
    QSignalSpy reconnected(m_Sim.session.get(), &Vorn::Sessions::SessionManagerBase::reconnectingFinished);
    // Cuts the session off; it reconnects by itself.
    m_Sim.service->dropConnections();
    // Changed while the session is away: nobody hears it.
    m_Sim.service->simultaneousRing().setActive(User, true);
    // The order matters: wait() needs a signal that comes after it starts, and the services are
    // read again once reconnecting has finished. The other two may already have arrived by then,
    // so their counts are polled instead.
    QVERIFY(reconnected.wait());
    QVERIFY(servicesAgain.wait());
    QTRY_COMPARE(anywhereAgain.size(), 1);
    QTRY_COMPARE(ringAgain.size(), 1);
    // The change made during the gap shows, which proves the values were read anew and not kept
    // from before.
    QVERIFY(ring->getSimRingMainActive());
    // The services stay the same objects.
    QCOMPARE(services()->getService(SupplementaryService::DoNotDisturb), dnd);
    // One read from the sign-in and one from the reconnection.
    QCOMPARE(m_Sim.service->requests(Request::FetchCallServices).size(), 2);
}

QTEST_GUILESS_MAIN(TestSimCallSettings)
#include "tst_sim_call_settings.moc"
