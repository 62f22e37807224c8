// The call services as the call-settings pages use them: found by the server's name, fetched and
// pushed with their activity shown, refusals reported with the server's text, and marked for a
// fresh fetch when the window opens.
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/controllers/ivq_service_object.h"
#include "vorn/controllers/ivq_supplementary_services_controller2.h"

#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Controllers::IvqServiceObject;
using Vorn::Controllers::IvqSupplementaryServicesController2;
using Vorn::Controllers::SupplementaryService;
using Vorn::Ivq::IvqComponent;
using Vorn::Ivq::IvqErrorInfo;

namespace {

const QString User = QStringLiteral("x@example.net");
const QString ForwardTo = QStringLiteral("forwardToPhoneNumber");

// Four services are offered. The three other forwardings are left out so that looking them up by
// name finds nothing, and hideNumber is empty to show that an entry without values still counts as
// offered.
const QByteArray kMembers
    = SimFixtures::json("'callServices': {'doNotDisturb': {'active': true}, 'hideNumber': {},"
                        "  'forwardNoAnswer': {'active': true, 'attributes': {'forwardToPhoneNumber': '8000'}},"
                        "  'remoteOffice': {'attributes': {'remoteOfficeNumber': '+49 30 2'}}}");

} // namespace

// Works on two levels: the list of services, which arrives with sign-in and is enough to look one
// up, and the values of a service object, which stay unknown until that object is fetched. Edits
// to an object are local until push(). Where a test must see the moment between request and
// answer, it holds the request at the simulated service and releases it afterwards.
class TestSupplementaryServicesController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_Sim.reset(); }
    void serviceByName_data();
    void serviceByName();
    void listIsAskedForOnlyWhenMissing();
    void refusedListFetch_data();
    void refusedListFetch();
    void fetchShowsItsActivity();
    void pushArrivesAndIsKept();
    void refusedPushRestoresTheServerValues();
    void refusedFetchReportsTheServerText();
    void resetServicesAsksForFreshValues();

private:
    IvqSupplementaryServicesController2* services() const
    {
        return m_Sim.session->getSupplementaryServicesController();
    }
    // Looks the object up in the current session, so after a new sign-in it gives the new
    // session's object and not one taken earlier.
    IvqServiceObject* service(SupplementaryService::Id id) const { return services()->getService(id); }
    // Fetches the service and waits for its values.
    bool fetch(IvqServiceObject* service);

    SimSession m_Sim;
};

// isReady() speaks of the list alone: after this wait the offered services can be found, but their
// values have still to be fetched.
void TestSupplementaryServicesController::init()
{
    m_Sim.load(SimFixtures::oneAccount(kMembers));
    m_Sim.signIn(User, QStringLiteral("p"));
    QVERIFY(services());
    QTRY_VERIFY(services()->isReady());
}

bool TestSupplementaryServicesController::fetch(IvqServiceObject* service)
{
    // The spy has to exist before the request goes out. The result is false when no ready()
    // arrives within wait()'s default five seconds, so callers wrap it in QVERIFY.
    QSignalSpy ready(service, &IvqServiceObject::ready);
    service->fetch();
    return ready.wait();
}

void TestSupplementaryServicesController::serviceByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id"); // -1: none
    // Names are the server's and are matched exactly; ids are the SupplementaryService::Id
    // numbers, written out so that a renumbering would fail here.
    QTest::newRow("do not disturb") << "Do Not Disturb" << 18;
    QTest::newRow("hide number") << "Calling Line ID Delivery Blocking" << 11;
    QTest::newRow("forward on no answer") << "Call Forwarding No Answer" << 4;
    QTest::newRow("remote office") << "Remote Office" << 19;
    QTest::newRow("forward always, not offered") << "Call Forwarding Always" << -1;
    QTest::newRow("forward busy, not offered") << "Call Forwarding Busy" << -1;
    QTest::newRow("forward not reachable, not offered") << "Call Forwarding Not Reachable" << -1;
    // The match is case-sensitive: the same words in lower case find nothing.
    QTest::newRow("other case") << "do not disturb" << -1;
    QTest::newRow("unknown") << "Call Waiting" << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestSupplementaryServicesController::serviceByName()
{
    QFETCH(QString, name);
    QFETCH(int, id);
    // qobject_cast gives null both for no object and for one of another type, so one comparison
    // with the expected id covers either case.
    auto* found = qobject_cast<IvqServiceObject*>(services()->getServiceByName(name));
    QCOMPARE(found != nullptr, id >= 0);
    if (id < 0)
        return;
    QCOMPARE(int(found->getId()), id);
    // The same object, not a copy: an edit made through one look-up is seen through the other.
    QCOMPARE(found, service(SupplementaryService::Id(id)));
    QVERIFY(services()->offersService(SupplementaryService::Id(id)));
    // What QML reads.
    QCOMPARE(found->property("name").toString(), name);
}

void TestSupplementaryServicesController::listIsAskedForOnlyWhenMissing()
{
    // The list is already there from sign-in, so this call must send nothing. The fetch after it
    // gives a request sent by mistake time to reach the service; the count of 1 below is the one
    // from sign-in.
    services()->fetchServicesList();
    // A round trip later nothing more was asked.
    QVERIFY(fetch(service(SupplementaryService::HideNumber)));
    QCOMPARE(m_Sim.service->requests(Request::FetchCallServices).size(), 1);
    QCOMPARE(services()->servicesCount(), 4);
}

void TestSupplementaryServicesController::refusedListFetch_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("error");
    QTest::newRow("refused") << int(RequestError::Refused) << int(IvqComponent::ServerError);
    QTest::newRow("no connection") << int(RequestError::Unavailable) << int(IvqComponent::NetworkError);
}

void TestSupplementaryServicesController::refusedListFetch()
{
    QFETCH(int, code);
    QFETCH(int, error);
    QSignalSpy failed(services(), &IvqSupplementaryServicesController2::fetchFailed);
    QSignalSpy ready(services(), &IvqSupplementaryServicesController2::servicesReady);
    m_Sim.service->failNext(
        Request::FetchCallServices, RequestError(RequestError::Code(code), QStringLiteral("Services down")));
    // Unlike fetchServicesList(), this asks again even though the list is held, which is what lets
    // the prepared failure take effect.
    services()->fetchServices();
    QVERIFY(failed.wait());
    QCOMPARE(int(failed.first().at(0).value<IvqComponent::Error>()), error);
    const auto info = failed.first().at(1).value<IvqErrorInfo>();
    QCOMPARE(info.getCode(), code);
    QCOMPARE(info.getText(), QStringLiteral("Services down"));
    QCOMPARE(ready.size(), 0);
    // The list held before stays.
    QCOMPARE(services()->servicesCount(), 4);
}

void TestSupplementaryServicesController::fetchShowsItsActivity()
{
    IvqServiceObject* dnd = service(SupplementaryService::DoNotDisturb);
    QCOMPARE(dnd->property("activity").toInt(), 0);
    // -1 stands for a state not known yet, as opposed to 0 for off and 1 for on.
    QCOMPARE(dnd->property("state").toInt(), -1);
    QVERIFY(!dnd->property("fetched").toBool());
    // Holding the request keeps it unanswered, so the activity seen meanwhile does not depend on
    // how fast the service replies.
    m_Sim.service->hold(Request::FetchCallService);
    QSignalSpy activity(dnd, &IvqServiceObject::activityChanged);
    QSignalSpy fetched(dnd, &IvqServiceObject::fetchedChanged);
    dnd->fetch();
    // Checked with no event loop in between: the activity changes inside fetch() itself.
    QCOMPARE(dnd->getActivity(), int(IvqServiceObject::Fetching));
    // The request reaches the service once events run; releasing before it is held would be too
    // early.
    QTRY_COMPARE(m_Sim.service->heldCount(Request::FetchCallService), 1);
    m_Sim.service->release(Request::FetchCallService);
    QVERIFY(fetched.wait());
    QVERIFY(dnd->isFetched());
    QCOMPARE(dnd->getState(), 1);
    QCOMPARE(dnd->getActivity(), int(IvqServiceObject::Idle));
    // Idle to Fetching and back to Idle, one signal each.
    QCOMPARE(activity.size(), 2);
}

void TestSupplementaryServicesController::pushArrivesAndIsKept()
{
    IvqServiceObject* noAnswer = service(SupplementaryService::CallForwardNoAnswer);
    QVERIFY(fetch(noAnswer));
    QCOMPARE(noAnswer->getAttribute(ForwardTo), QStringLiteral("8000"));
    m_Sim.service->hold(Request::ChangeCallService);
    noAnswer->setState(0);
    noAnswer->setAttribute(ForwardTo, QStringLiteral("+49 170 5550123"));
    noAnswer->push();
    QCOMPARE(noAnswer->getActivity(), int(IvqServiceObject::Pushing));
    QTRY_COMPARE(m_Sim.service->heldCount(Request::ChangeCallService), 1);
    // Created after the first fetch and before the release, so the ready() it sees belongs to the
    // push.
    QSignalSpy ready(noAnswer, &IvqServiceObject::ready);
    m_Sim.service->release(Request::ChangeCallService);
    QVERIFY(ready.wait());
    QTRY_COMPARE(noAnswer->getActivity(), int(IvqServiceObject::Idle));
    QCOMPARE(noAnswer->getState(), 0);
    QCOMPARE(noAnswer->getAttribute(ForwardTo), QStringLiteral("+49 170 5550123"));
    const auto held = m_Sim.service->callServices().callService(User, SupplementaryService::CallForwardNoAnswer);
    QCOMPARE(held->state, 0);
    QCOMPARE(held->attributes.value(ForwardTo).toString(), QStringLiteral("+49 170 5550123"));

    // Signing in again shows what was pushed.
    m_Sim.session.reset();
    m_Sim.signIn(User, QStringLiteral("p"));
    QTRY_VERIFY(services()->isReady());
    QVERIFY(fetch(service(SupplementaryService::CallForwardNoAnswer)));
    QCOMPARE(
        service(SupplementaryService::CallForwardNoAnswer)->getAttribute(ForwardTo), QStringLiteral("+49 170 5550123"));
    QCOMPARE(service(SupplementaryService::CallForwardNoAnswer)->getState(), 0);
}

void TestSupplementaryServicesController::refusedPushRestoresTheServerValues()
{
    IvqServiceObject* noAnswer = service(SupplementaryService::CallForwardNoAnswer);
    // Fetched first so that there are server values, on and 8000, to go back to when the push is
    // refused.
    QVERIFY(fetch(noAnswer));
    QSignalSpy updateError(noAnswer, &IvqServiceObject::updateError);
    QSignalSpy fetchError(noAnswer, &IvqServiceObject::fetchError);
    m_Sim.service->failNext(
        Request::ChangeCallService, RequestError(RequestError::Refused, QStringLiteral("Number not allowed")));
    noAnswer->setState(0);
    noAnswer->setAttribute(ForwardTo, QStringLiteral("0900 666"));
    noAnswer->push();
    QVERIFY(updateError.wait());
    QCOMPARE(updateError.first().first().toString(), QStringLiteral("Number not allowed"));
    // A push reports through updateError and a fetch through fetchError; each refusal test checks
    // that the other signal stays silent.
    QCOMPARE(fetchError.size(), 0);
    QCOMPARE(noAnswer->getState(), 1);
    QCOMPARE(noAnswer->getAttribute(ForwardTo), QStringLiteral("8000"));
    QCOMPARE(noAnswer->getActivity(), int(IvqServiceObject::Idle));
    QCOMPARE(m_Sim.service->callServices()
                 .callService(User, SupplementaryService::CallForwardNoAnswer)
                 ->attributes.value(ForwardTo)
                 .toString(),
        QStringLiteral("8000"));
}

void TestSupplementaryServicesController::refusedFetchReportsTheServerText()
{
    IvqServiceObject* office = service(SupplementaryService::RemoteOffice);
    QSignalSpy fetchError(office, &IvqServiceObject::fetchError);
    QSignalSpy updateError(office, &IvqServiceObject::updateError);
    m_Sim.service->failNext(
        Request::FetchCallService, RequestError(RequestError::Refused, QStringLiteral("Service locked")));
    office->fetch();
    QVERIFY(fetchError.wait());
    QCOMPARE(fetchError.first().first().toString(), QStringLiteral("Service locked"));
    QCOMPARE(updateError.size(), 0);
    // A refused first fetch leaves the object as if it had not been asked: unfetched, state
    // unknown, idle again.
    QVERIFY(!office->isFetched());
    QCOMPARE(office->getState(), -1);
    QCOMPARE(office->getActivity(), int(IvqServiceObject::Idle));
}

void TestSupplementaryServicesController::resetServicesAsksForFreshValues()
{
    IvqServiceObject* dnd = service(SupplementaryService::DoNotDisturb);
    QVERIFY(fetch(dnd));
    QVERIFY(dnd->isFetched());
    QSignalSpy fetched(dnd, &IvqServiceObject::fetchedChanged);
    // The mark is cleared within the call, so the signal count can be read without a wait.
    services()->resetServices();
    QCOMPARE(fetched.size(), 1);
    QVERIFY(!dnd->property("fetched").toBool());
    // The values stay, so that nothing showing them flickers.
    QCOMPARE(dnd->getState(), 1);
    // The page that shows it next fetches it again.
    const int asked = m_Sim.service->requests(Request::FetchCallService).size();
    QVERIFY(fetch(dnd));
    QVERIFY(dnd->isFetched());
    // The mark went off with the reset and on with the fetch: two changes since the spy was made.
    QCOMPARE(fetched.size(), 2);
    QCOMPARE(m_Sim.service->requests(Request::FetchCallService).size(), asked + 1);
}

QTEST_GUILESS_MAIN(TestSupplementaryServicesController)
#include "tst_supplementary_services_controller.moc"
