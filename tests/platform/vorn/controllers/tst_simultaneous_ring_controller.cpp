// Simultaneous ring as the call-settings page uses it: switched at once, its locations and
// do-not-ring edited and saved together, refusals reported with the server's text and undone.
#include "support/model_tester.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/controllers/simultaneous_ring_controller.h"
#include "vorn/controllers/simultaneous_ring_detail.h"

#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Controllers::SimultaneousRingController;
using Vorn::Controllers::SimultaneousRingDetail;
using Vorn::Ivq::IvqComponent;
using Vorn::Ivq::IvqErrorInfo;

namespace {

const QString User = QStringLiteral("x@example.net");

// The starting values are the opposite of what the tests set: main switch off, do-not-ring on,
// first location on, second one empty and off. A change or a rollback therefore shows in each of
// them.
const QByteArray kMembers
    = SimFixtures::json("'simultaneousRing': {'active': false, 'doNotRing': true,"
                        "  'locations': [{'phoneNumber': '+49 30 3', 'active': true}, {'phoneNumber': ''}]}");

// A ring location of the service as the tests compare them.
QVariantMap ringLocation(int id, const QString& phoneNumber, bool active)
{
    return {{"id", id}, {"phoneNumber", phoneNumber}, {"active", active}};
}

} // namespace

// Drives the controller of a signed-in session against a simulated service and checks both ends:
// what the page would read from the controller, and what the service received or holds. Answers
// come through the event loop, so the tests change a value, wait on a signal spy and then compare.
// Each test gets its own account and session from init().
class TestSimultaneousRingController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_Sim.reset(); }
    void readsTheRing();
    void mainSwitchAsksAtOnce();
    void refusedMainSwitchSnapsBack();
    void savedLocationsArriveAndStay();
    void refusedSaveRestoresTheServerValues_data();
    void refusedSaveRestoresTheServerValues();
    void editsOutliveAnUnrelatedReport();
    void refusedFetch();

private:
    // Asked of the session on each call rather than kept, because savedLocationsArriveAndStay()
    // replaces the session and a stored pointer would still name the old one's controller.
    SimultaneousRingController* ring() const { return m_Sim.session->getSimultaneousRingController(); }
    SimultaneousRingDetail* at(int row) const { return ring()->locations().value(row); }

    // Holds the simulated service and the session apart: a test can drop the session alone and
    // sign in again to a service that still has the saved data.
    SimSession m_Sim;
};

// The account is loaded before sign-in, so the session finds it there. Signing in does not wait
// for the ring; the last line does, so each test starts with the values of kMembers in place.
void TestSimultaneousRingController::init()
{
    m_Sim.load(SimFixtures::oneAccount(kMembers));
    m_Sim.signIn(User, QStringLiteral("p"));
    QVERIFY(ring());
    watchModels({ring()->getLocations()});
    QTRY_VERIFY(ring()->isStatusKnown());
}

void TestSimultaneousRingController::readsTheRing()
{
    QVERIFY(!ring()->property("simRingMainActive").toBool());
    QVERIFY(ring()->property("doNotRingActive").toBool());
    auto* model = ring()->property("locations").value<QAbstractItemModel*>();
    QCOMPARE(model, ring()->getLocations());
    QCOMPARE(model->roleNames().value(SimultaneousRingController::RingLocationRole), QByteArray("ringLocation"));
    QCOMPARE(model->rowCount(), 2);
    auto* first = qobject_cast<SimultaneousRingDetail*>(
        model->index(0, 0).data(SimultaneousRingController::RingLocationRole).value<QObject*>());
    QVERIFY(first);
    QCOMPARE(first->property("phoneNumber").toString(), QStringLiteral("+49 30 3"));
    QVERIFY(first->property("active").toBool());
    QVERIFY(!at(1)->getActive());
}

void TestSimultaneousRingController::mainSwitchAsksAtOnce()
{
    QSignalSpy changed(ring(), &SimultaneousRingController::simRingMainActiveChanged);
    // setProperty() returns false for a name that is not a declared property, so this also proves
    // that the page can write the switch.
    QVERIFY(ring()->setProperty("simRingMainActive", true));
    QVERIFY(changed.wait());
    QVERIFY(ring()->getSimRingMainActive());
    // The whole payload is compared: the main switch travels alone, without do-not-ring or the
    // locations, which wait for a save.
    QCOMPARE(
        m_Sim.service->requests(Request::SetSimultaneousRingActive).first().payload, QVariantMap({{"active", true}}));
    QVERIFY(m_Sim.service->simultaneousRing().ring(User).active);
}

void TestSimultaneousRingController::refusedMainSwitchSnapsBack()
{
    QSignalSpy failed(ring(), &SimultaneousRingController::operationFailed);
    QSignalSpy changed(ring(), &SimultaneousRingController::simRingMainActiveChanged);
    m_Sim.service->failNext(
        Request::SetSimultaneousRingActive, RequestError(RequestError::Refused, QStringLiteral("No numbers")));
    ring()->setSimRingMainActive(true);
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().at(0).value<IvqComponent::Error>(), IvqComponent::ServerError);
    QCOMPARE(failed.first().at(1).value<IvqErrorInfo>().getText(), QStringLiteral("No numbers"));
    // One signal although the value ends where it began: a bound control that has already moved
    // needs it to read the old value again.
    QCOMPARE(changed.size(), 1);
    QVERIFY(!ring()->getSimRingMainActive());
}

void TestSimultaneousRingController::savedLocationsArriveAndStay()
{
    QVERIFY(ring()->setProperty("doNotRingActive", false));
    QVERIFY(at(0)->setProperty("active", false));
    QVERIFY(at(1)->setProperty("phoneNumber", QStringLiteral("sip:desk@zarn.example")));
    QVERIFY(at(1)->setProperty("active", true));
    // Local edits until saved.
    QVERIFY(m_Sim.service->simultaneousRing().ring(User).doNotRing);
    QSignalSpy status(ring(), &SimultaneousRingController::serviceStatusReady);
    // Sends the whole ring in one request, the untouched main switch included; hence 'active' is
    // expected in the payload as false.
    ring()->saveRingLocations();
    QVERIFY(status.wait());
    const QVariantMap sent = m_Sim.service->requests(Request::SaveSimultaneousRing).first().payload;
    QCOMPARE(sent.value("active").toBool(), false);
    QCOMPARE(sent.value("doNotRing").toBool(), false);
    // Row 0 keeps its number and is turned off; row 1 had no number and gets one together with its
    // switch. The ids stay those of the rows, 1 and 2.
    const QVariantList expected = {ringLocation(1, "+49 30 3", false), ringLocation(2, "sip:desk@zarn.example", true)};
    QCOMPARE(sent.value("locations").toList(), expected);
    const auto held = m_Sim.service->simultaneousRing().ring(User);
    QVERIFY(!held.doNotRing);
    QCOMPARE(held.locations, expected);
    QVERIFY(!ring()->getDoNotRingActive());
    QCOMPARE(at(1)->getPhoneNumber(), QStringLiteral("sip:desk@zarn.example"));

    // Signing in again shows what was saved.
    m_Sim.session.reset();
    m_Sim.signIn(User, QStringLiteral("p"));
    QTRY_VERIFY(ring()->isStatusKnown());
    QVERIFY(!ring()->getDoNotRingActive());
    QCOMPARE(at(1)->getPhoneNumber(), QStringLiteral("sip:desk@zarn.example"));
    QVERIFY(at(1)->getActive());
    QVERIFY(!at(0)->getActive());
}

void TestSimultaneousRingController::refusedSaveRestoresTheServerValues_data()
{
    QTest::addColumn<QString>("number"); // of the second location
    QTest::addColumn<bool>("failNext");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    // The first two rows are refused by the simulated service itself because of the number; the
    // third is made to fail by failNext() and carries no text, so an empty one is expected.
    QTest::newRow("not a number") << "ring me" << false << int(IvqComponent::ServerError)
                                  << "ring me is not a phone number or SIP address.";
    QTest::newRow("twice") << "+49 30 3" << false << int(IvqComponent::ServerError) << "+49 30 3 is listed twice.";
    QTest::newRow("no connection") << "+49 30 7" << true << int(IvqComponent::NetworkError) << QString();
}

void TestSimultaneousRingController::refusedSaveRestoresTheServerValues()
{
    QFETCH(QString, number);
    QFETCH(bool, failNext);
    QFETCH(int, error);
    QFETCH(QString, text);
    if (failNext)
        m_Sim.service->failNext(Request::SaveSimultaneousRing, RequestError(RequestError::Unavailable));
    // One edit of each kind, in both locations and beside them, so that a rollback that misses one
    // of them is caught below.
    ring()->setDoNotRingActive(false);
    at(1)->setPhoneNumber(number);
    at(0)->setActive(false);
    QSignalSpy failed(ring(), &SimultaneousRingController::operationFailed);
    ring()->saveRingLocations();
    QVERIFY(failed.wait());
    QCOMPARE(int(failed.first().at(0).value<IvqComponent::Error>()), error);
    QCOMPARE(failed.first().at(1).value<IvqErrorInfo>().getText(), text);
    QVERIFY(ring()->getDoNotRingActive());
    QCOMPARE(at(1)->getPhoneNumber(), QString());
    QVERIFY(at(0)->getActive());
    const auto held = m_Sim.service->simultaneousRing().ring(User);
    QVERIFY(held.doNotRing);
    QCOMPARE(held.locations.at(1).toMap().value("phoneNumber").toString(), QString());
}

// Tells an unsaved edit from the server value under it. A report replaces an edit when the server
// value itself has changed, and leaves the edit when that value is still the old one.
void TestSimultaneousRingController::editsOutliveAnUnrelatedReport()
{
    at(1)->setPhoneNumber(QStringLiteral("+49 30 9"));
    ring()->setDoNotRingActive(false);
    // The page's own main switch: its report must not undo the edits beside it.
    QSignalSpy changed(ring(), &SimultaneousRingController::simRingMainActiveChanged);
    ring()->setSimRingMainActive(true);
    QVERIFY(changed.wait());
    QTRY_COMPARE(m_Sim.service->requests(Request::SetSimultaneousRingActive).size(), 1);
    QSignalSpy status(ring(), &SimultaneousRingController::serviceStatusReady);
    QVERIFY(m_Sim.service->simultaneousRing().setActive(User, true));
    QVERIFY(status.wait());
    QCOMPARE(at(1)->getPhoneNumber(), QStringLiteral("+49 30 9"));
    QVERIFY(!ring()->getDoNotRingActive());

    // What changed on the server replaces the edit.
    QSignalSpy detail(at(1), &SimultaneousRingDetail::detailChanged);
    // Row 0 keeps its number. Row 1 goes from empty to 8000 on the server, so the edited number
    // gives way; do-not-ring is unchanged there, so its edit to off stays.
    QVERIFY(m_Sim.service->simultaneousRing().setLocations(User, {QStringLiteral("+49 30 3"), QStringLiteral("8000")}));
    QVERIFY(detail.wait());
    QCOMPARE(at(1)->getPhoneNumber(), QStringLiteral("8000"));
    QVERIFY(!ring()->getDoNotRingActive());
    // A fresh read replaces every edit.
    QSignalSpy doNotRing(ring(), &SimultaneousRingController::doNotRingActiveChanged);
    // Do-not-ring goes from the edited off back to the server's on, so its change signal marks the
    // arrival of the answer.
    ring()->updateLists();
    QVERIFY(doNotRing.wait());
    QVERIFY(ring()->getDoNotRingActive());
}

void TestSimultaneousRingController::refusedFetch()
{
    QSignalSpy failed(ring(), &SimultaneousRingController::operationFailed);
    m_Sim.service->failNext(
        Request::FetchSimultaneousRing, RequestError(RequestError::Refused, QStringLiteral("Try later")));
    ring()->updateLists();
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().at(0).value<IvqComponent::Error>(), IvqComponent::ServerError);
    const auto info = failed.first().at(1).value<IvqErrorInfo>();
    QCOMPARE(info.getCode(), int(RequestError::Refused));
    QCOMPARE(info.getText(), QStringLiteral("Try later"));
    // A failed read does not empty the list: both locations from sign-in stay.
    QCOMPARE(ring()->getLocations()->rowCount(), 2);
}

QTEST_GUILESS_MAIN(TestSimultaneousRingController)
#include "tst_simultaneous_ring_controller.moc"
