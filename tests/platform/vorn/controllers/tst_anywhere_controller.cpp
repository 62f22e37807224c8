// The anywhere locations as the call-settings page uses them: alert-all, the locations' switches
// and details, adding and removing, and every refusal reported with the server's text while the
// server's values stay in place.
#include "support/model_tester.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/controllers/halcyra_anywhere_controller.h"
#include "vorn/controllers/tqa_location.h"

#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Controllers::HalcyraAnywhereController;
using Vorn::Controllers::TqaLocation;
using Vorn::Ivq::IvqComponent;
using Vorn::Ivq::IvqErrorInfo;

namespace {

const QString User = QStringLiteral("x@example.net");

// Row 0 is the location with id 4, row 1 the one with id 9. The controller is addressed by row and
// the service by id, so the tests use both numbers for the same location. Switches left out here,
// such as active for id 9, read as false.
const QByteArray kMembers
    = SimFixtures::json("'anywhereLocations': ["
                        "  {'id': 4, 'description': 'Mobile', 'phoneNumber': '+49 170 1', 'active': true,"
                        "   'useDiversionInhibitor': true, 'halcyraCallControl': true},"
                        "  {'id': 9, 'phoneNumber': '+49 30 2', 'answerConfirmationRequired': true}],"
                        "'anywhereAlertAll': false");

} // namespace

// Most tests act on the controller, wait for its signal and then compare the controller's values
// with the service's. A change counts as made when the service has confirmed it, so a getter read
// straight after a setter can still give the old value.
class TestAnywhereController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_Sim.reset(); }
    void readsLocationsAndAlertAll();
    void alertAllGoesToTheServer();
    void alertAllEndsAsLastAsked();
    void refusedAlertAllSnapsBack_data();
    void refusedAlertAllSnapsBack();
    void switchingALocation();
    void detailsAreFetchedEditedAndSaved();
    void refusedDetailsSaveRestoresTheServerDetails();
    void detailsFollowTheirLocationsRow();
    void addAndRemove();
    void refusedAddOrRemove_data();
    void refusedAddOrRemove();
    void rowThatIsNotThere_data();
    void rowThatIsNotThere();
    void refusedFetch();
    void serverChangesArrive();

private:
    // Fetched from the session at every call instead of being kept, because one test replaces the
    // session half-way.
    HalcyraAnywhereController* anywhere() const { return m_Sim.session->getHalcyraAnywhereController(); }
    // A row outside the list gives null, not a crash at this point.
    TqaLocation* at(int row) const { return anywhere()->locations().value(row); }
    // The single operationFailed() in the spy: its error, code and text.
    static void checkFailure(
        const QSignalSpy& failed, IvqComponent::Error error, RequestError::Code code, const QString& text);

    SimSession m_Sim;
};

// The tests start from a filled list: they wait here until the controller knows its status, and
// can then use rows 0 and 1 at once. The null check comes first because the lines after it
// dereference the controller.
void TestAnywhereController::init()
{
    m_Sim.load(SimFixtures::oneAccount(kMembers));
    m_Sim.signIn(User, QStringLiteral("p"));
    QVERIFY(anywhere());
    watchModels({anywhere()->getLocations()});
    QTRY_VERIFY(anywhere()->isStatusKnown());
}

// A failing comparison returns from this helper alone. The test is still marked as failed, but the
// caller runs on with its next line.
void TestAnywhereController::checkFailure(
    const QSignalSpy& failed, IvqComponent::Error error, RequestError::Code code, const QString& text)
{
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).value<IvqComponent::Error>(), error);
    const auto info = failed.first().at(1).value<IvqErrorInfo>();
    // The info carries the request's code as a plain int, while the first argument holds the
    // controller's own, coarser error value.
    QCOMPARE(info.getCode(), int(code));
    QCOMPARE(info.getText(), text);
}

// Values are read with property() and through the location role, the way QML gets at them. The
// fixture has useDiversionInhibitor set to true for id 4, so reading false below proves that the
// list arrives without the details.
void TestAnywhereController::readsLocationsAndAlertAll()
{
    QVERIFY(!anywhere()->property("alertAll").toBool());
    auto* model = anywhere()->property("locations").value<QAbstractItemModel*>();
    QCOMPARE(model, anywhere()->getLocations());
    QCOMPARE(model->roleNames().value(HalcyraAnywhereController::LocationRole), QByteArray("location"));
    QCOMPARE(model->rowCount(), 2);
    auto* first = qobject_cast<TqaLocation*>(
        model->index(0, 0).data(HalcyraAnywhereController::LocationRole).value<QObject*>());
    QVERIFY(first);
    QCOMPARE(first->getId(), 4);
    QCOMPARE(first->property("phoneNumber").toString(), QStringLiteral("+49 170 1"));
    QVERIFY(first->property("active").toBool());
    // Details come only when asked for.
    QVERIFY(!first->property("useDiversionInhibitor").toBool());

    // Changed at the service, behind the controller's back, to see that the controller takes over
    // the new value.
    QVERIFY(m_Sim.service->anywhere().setAlertAll(User, true));
    QSignalSpy alertAll(anywhere(), &HalcyraAnywhereController::alertAllChanged);
    anywhere()->updateLists();
    QVERIFY(alertAll.wait());
    QVERIFY(anywhere()->getAlertAll());
}

// Setting the property sends a request and leaves the getter at the last value known from the
// server. Once the answer arrives the value changes and alertAllChanged() is emitted.
void TestAnywhereController::alertAllGoesToTheServer()
{
    QSignalSpy changed(anywhere(), &HalcyraAnywhereController::alertAllChanged);
    // As a check box bound to it writes it.
    QVERIFY(anywhere()->setProperty("alertAll", true));
    QVERIFY(!anywhere()->getAlertAll()); // asked, not yet answered
    QVERIFY(changed.wait());
    QVERIFY(anywhere()->getAlertAll());
    QCOMPARE(m_Sim.service->requests(Request::SetAnywhereAlertAll).size(), 1);
    // The whole payload is compared, so an extra field would fail the test just as a missing one
    // would.
    QCOMPARE(m_Sim.service->requests(Request::SetAnywhereAlertAll).first().payload, QVariantMap({{"alertAll", true}}));
    QVERIFY(m_Sim.service->anywhere().alertAll(User));
    // The same value again asks nothing.
    anywhere()->setAlertAll(true);
    QCOMPARE(m_Sim.service->requests(Request::SetAnywhereAlertAll).size(), 1);
}

// Holding the answers keeps both requests open at once. The value known so far is still false when
// false is asked for, yet that call must not be dropped as unchanged, because the true before it
// is on its way.
void TestAnywhereController::alertAllEndsAsLastAsked()
{
    // Two clicks before the first answer: the second one wins.
    m_Sim.service->hold(Request::SetAnywhereAlertAll);
    anywhere()->setAlertAll(true);
    anywhere()->setAlertAll(false);
    QTRY_COMPARE(m_Sim.service->heldCount(Request::SetAnywhereAlertAll), 2);
    QSignalSpy changed(anywhere(), &HalcyraAnywhereController::alertAllChanged);
    m_Sim.service->release(Request::SetAnywhereAlertAll);
    // The releases are applied in order: false to true, then true to false. That makes two signals
    // and ends at false on both sides.
    QTRY_COMPARE(changed.size(), 2);
    QVERIFY(!anywhere()->getAlertAll());
    QVERIFY(!m_Sim.service->anywhere().alertAll(User));
}

// Two kinds of failure with different errors: a refusal becomes ServerError and brings the
// server's text, a lost connection becomes NetworkError with no text.
void TestAnywhereController::refusedAlertAllSnapsBack_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused") << int(RequestError::Refused) << int(IvqComponent::ServerError)
                             << "Alert all is not licensed";
    QTest::newRow("no connection") << int(RequestError::Unavailable) << int(IvqComponent::NetworkError) << QString();
}

void TestAnywhereController::refusedAlertAllSnapsBack()
{
    QFETCH(int, code);
    QFETCH(int, error);
    QFETCH(QString, text);
    QSignalSpy failed(anywhere(), &HalcyraAnywhereController::operationFailed);
    QSignalSpy changed(anywhere(), &HalcyraAnywhereController::alertAllChanged);
    m_Sim.service->failNext(Request::SetAnywhereAlertAll, RequestError(RequestError::Code(code), text));
    anywhere()->setAlertAll(true);
    QVERIFY(failed.wait());
    checkFailure(failed, IvqComponent::Error(error), RequestError::Code(code), text);
    // A bound check box reads the server's value again.
    QCOMPARE(changed.size(), 1);
    QVERIFY(!anywhere()->getAlertAll());
    QVERIFY(!m_Sim.service->anywhere().alertAll(User));
}

// Covers one accepted and one refused switch of the same location. Row 1 starts out inactive,
// becomes active, and has to stay active when switching it off is refused.
void TestAnywhereController::switchingALocation()
{
    TqaLocation* second = at(1);
    QSignalSpy changed(second, &TqaLocation::locationChanged);
    QVERIFY(second->setProperty("active", true));
    QVERIFY(changed.wait());
    QVERIFY(second->getActive());
    QVERIFY(m_Sim.service->anywhere().locations(User).at(1).toMap().value("active").toBool());

    QSignalSpy failed(anywhere(), &HalcyraAnywhereController::operationFailed);
    m_Sim.service->failNext(
        Request::SetAnywhereLocationActive, RequestError(RequestError::Refused, QStringLiteral("Location locked")));
    // Drops the signal of the first, successful switch, so that the count below covers the refused
    // one alone.
    changed.clear();
    second->setActive(false);
    QVERIFY(failed.wait());
    checkFailure(failed, IvqComponent::ServerError, RequestError::Refused, QStringLiteral("Location locked"));
    // The signal comes although active did not change, for the same reason as with alert-all: a
    // bound switch has to read the value again.
    QCOMPARE(changed.size(), 1);
    QVERIFY(second->getActive());
}

// Follows the details through their whole path: fetched by row, edited on the location object,
// sent with saveLocationDetails(), and read again after a new sign-in.
void TestAnywhereController::detailsAreFetchedEditedAndSaved()
{
    QSignalSpy ready(anywhere(), &HalcyraAnywhereController::locationDetailsReady);
    anywhere()->fetchLocationDetails(1);
    QVERIFY(ready.wait());
    // The signal's argument is the row whose details have arrived.
    QCOMPARE(ready.first().first().toInt(), 1);
    TqaLocation* second = at(1);
    // For id 9 the fixture sets answerConfirmationRequired and nothing else, so of the three
    // switches that one alone is true.
    QVERIFY(!second->property("useDiversionInhibitor").toBool());
    QVERIFY(second->property("answerConfirmationRequired").toBool());
    QVERIFY(!second->property("halcyraCallControl").toBool());

    // Edits stay local until saved.
    QVERIFY(second->setProperty("useDiversionInhibitor", true));
    QVERIFY(second->setProperty("answerConfirmationRequired", false));
    // Asks the service, not the controller, to show that the two edits above have not been sent.
    QVERIFY(!m_Sim.service->anywhere().locationDetails(User, 9)->value("useDiversionInhibitor").toBool());
    anywhere()->saveLocationDetails(1, false);
    QTRY_VERIFY(m_Sim.service->anywhere().locationDetails(User, 9)->value("useDiversionInhibitor").toBool());
    // Copied once the save is known to have arrived, so the checks that follow look at one
    // consistent state.
    const QVariantMap held = *m_Sim.service->anywhere().locationDetails(User, 9);
    QVERIFY(!held.value("answerConfirmationRequired").toBool());
    QVERIFY(!held.value("halcyraCallControl").toBool());
    // The request names the location by id, not by row, and carries all three switches, including
    // halcyraCallControl, which was not edited.
    QCOMPARE(m_Sim.service->requests(Request::SaveAnywhereLocationDetails).first().payload,
        QVariantMap({{"id", 9}, {"useDiversionInhibitor", true}, {"answerConfirmationRequired", false},
            {"halcyraCallControl", false}}));
    QVERIFY(second->getUseDiversionInhibitor());
    QVERIFY(!second->getAnswerConfirmationRequired());

    // Signing in again shows what was saved.
    m_Sim.session.reset();
    m_Sim.signIn(User, QStringLiteral("p"));
    QTRY_VERIFY(anywhere()->isStatusKnown());
    QSignalSpy readyAgain(anywhere(), &HalcyraAnywhereController::locationDetailsReady);
    // The new session has to ask for the details again, since the list does not include them.
    anywhere()->fetchLocationDetails(1);
    QVERIFY(readyAgain.wait());
    QVERIFY(at(1)->getUseDiversionInhibitor());
    QVERIFY(!at(1)->getAnswerConfirmationRequired());
}

// Id 4 starts with the diversion inhibitor and call control on and confirmation off. Two of the
// three are edited, and the refusal has to bring back all of them, not just the one its text
// mentions.
void TestAnywhereController::refusedDetailsSaveRestoresTheServerDetails()
{
    QSignalSpy ready(anywhere(), &HalcyraAnywhereController::locationDetailsReady);
    anywhere()->fetchLocationDetails(0);
    QVERIFY(ready.wait());
    TqaLocation* first = at(0);
    first->setHalcyraCallControl(false);
    first->setAnswerConfirmationRequired(true);
    QSignalSpy failed(anywhere(), &HalcyraAnywhereController::operationFailed);
    m_Sim.service->failNext(Request::SaveAnywhereLocationDetails,
        RequestError(RequestError::Refused, QStringLiteral("Call control cannot be switched off")));
    anywhere()->saveLocationDetails(0, false);
    QVERIFY(failed.wait());
    checkFailure(failed, IvqComponent::ServerError, RequestError::Refused,
        QStringLiteral("Call control cannot be switched off"));
    QVERIFY(first->getHalcyraCallControl());
    QVERIFY(!first->getAnswerConfirmationRequired());
    // Not edited, so it must come through the restoring unchanged.
    QVERIFY(first->getUseDiversionInhibitor());
    QVERIFY(m_Sim.service->anywhere().locationDetails(User, 4)->value("halcyraCallControl").toBool());
}

// The rows asked for are 1 and 0, meaning ids 9 and 4. An answer has to be matched to its location
// when it arrives, because the row numbers may have shifted since the question was put.
void TestAnywhereController::detailsFollowTheirLocationsRow()
{
    m_Sim.service->hold(Request::FetchAnywhereLocationDetails);
    anywhere()->fetchLocationDetails(1);
    anywhere()->fetchLocationDetails(0);
    QTRY_COMPARE(m_Sim.service->heldCount(Request::FetchAnywhereLocationDetails), 2);
    // Meanwhile the first location goes: the second moves up a row.
    QSignalSpy removed(anywhere()->getLocations(), &QAbstractItemModel::rowsRemoved);
    QVERIFY(m_Sim.service->anywhere().removeLocation(User, 4));
    QVERIFY(removed.wait());
    // Both spies start after the removal and before the release, so they see just the two held
    // answers.
    QSignalSpy ready(anywhere(), &HalcyraAnywhereController::locationDetailsReady);
    QSignalSpy failed(anywhere(), &HalcyraAnywhereController::operationFailed);
    m_Sim.service->release(Request::FetchAnywhereLocationDetails);
    QVERIFY(ready.wait());
    // Asked for as row 1, reported as row 0: the signal gives the row the location has now.
    QCOMPARE(ready.first().first().toInt(), 0);
    // Confirmation is on for id 9 and off for id 4, which shows whose details landed in row 0.
    QVERIFY(at(0)->getAnswerConfirmationRequired());
    // The answer about the location gone (NotFound) is a refusal, not details of another row.
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(ready.size(), 1);
}

// The new location goes to the end of the list, and blanks around the number typed in are gone on
// both sides.
void TestAnywhereController::addAndRemove()
{
    QSignalSpy inserted(anywhere()->getLocations(), &QAbstractItemModel::rowsInserted);
    anywhere()->addLocation(QStringLiteral(" sip:desk@zarn.example "));
    QVERIFY(inserted.wait());
    QCOMPARE(anywhere()->locations().size(), 3);
    QCOMPARE(at(2)->getPhoneNumber(), QStringLiteral("sip:desk@zarn.example"));
    QCOMPARE(m_Sim.service->anywhere().locations(User).size(), 3);

    QSignalSpy removed(anywhere()->getLocations(), &QAbstractItemModel::rowsRemoved);
    // Keeps the object itself, not its values. After the removal the same pointer must be at row
    // 0, so anything bound to a location survives changes to other rows.
    TqaLocation* kept = at(1);
    anywhere()->removeLocation(0);
    QVERIFY(removed.wait());
    QCOMPARE(anywhere()->locations().size(), 2);
    QCOMPARE(at(0), kept);
    // The service has nothing left for id 4, so the lookup comes back empty.
    QVERIFY(!m_Sim.service->anywhere().locationDetails(User, 4));
    QCOMPARE(m_Sim.service->requests(Request::RemoveAnywhereLocation).first().payload, QVariantMap({{"id", 4}}));
}

// In the first three rows the text is what the service itself answers to a bad number; in the last
// two it is the text handed to failNext(). The null QString() selects removal, so the blank number
// has to be a string of spaces, which is not null.
void TestAnywhereController::refusedAddOrRemove_data()
{
    QTest::addColumn<int>("failNextKind"); // 0: the service refuses the input itself
    QTest::addColumn<QString>("number"); // added; empty: row 1 removed instead
    QTest::addColumn<QString>("text");
    QTest::newRow("blank number") << 0 << "  "
                                  << "A location needs a phone number.";
    QTest::newRow("not a number") << 0 << "call me"
                                  << "call me is not a phone number or SIP address.";
    QTest::newRow("listed already") << 0 << "+49 30 2"
                                    << "+49 30 2 is a location already.";
    QTest::newRow("add refused") << int(Request::AddAnywhereLocation) << "+49 30 5"
                                 << "Too many locations";
    QTest::newRow("remove refused") << int(Request::RemoveAnywhereLocation) << QString() << "Location in use";
}

void TestAnywhereController::refusedAddOrRemove()
{
    QFETCH(int, failNextKind);
    QFETCH(QString, number);
    QFETCH(QString, text);
    if (failNextKind)
        m_Sim.service->failNext(Request::Kind(failNextKind), RequestError(RequestError::Refused, text));
    QSignalSpy failed(anywhere(), &HalcyraAnywhereController::operationFailed);
    // Tests for null and not for empty, which sends the blank number to addLocation().
    if (number.isNull())
        anywhere()->removeLocation(1);
    else
        anywhere()->addLocation(number);
    QVERIFY(failed.wait());
    checkFailure(failed, IvqComponent::ServerError, RequestError::Refused, text);
    // Whichever operation was refused, the controller and the service both still have their two
    // locations.
    QCOMPARE(anywhere()->locations().size(), 2);
    QCOMPARE(m_Sim.service->anywhere().locations(User).size(), 2);
}

// With two locations the valid rows are 0 and 1. The cases take the first row past the end, one
// below zero and one far beyond.
void TestAnywhereController::rowThatIsNotThere_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("row");
    QTest::newRow("details of row 2") << "fetch" << 2;
    QTest::newRow("save row -1") << "save" << -1;
    QTest::newRow("remove row 7") << "remove" << 7;
}

void TestAnywhereController::rowThatIsNotThere()
{
    QFETCH(QString, operation);
    QFETCH(int, row);
    QSignalSpy failed(anywhere(), &HalcyraAnywhereController::operationFailed);
    // Remembers the length of the whole request log, so a request of any kind sent for a missing
    // row would show up.
    const int asked = m_Sim.service->requestLog().size();
    if (operation == QLatin1String("fetch"))
        anywhere()->fetchLocationDetails(row);
    else if (operation == QLatin1String("save"))
        anywhere()->saveLocationDetails(row, false);
    else
        anywhere()->removeLocation(row);
    // Checked without waiting: the controller finds out by itself that the row is missing and
    // reports it before the call returns, without asking the service.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).value<IvqComponent::Error>(), IvqComponent::NotFound);
    QCOMPARE(m_Sim.service->requestLog().size(), asked);
}

// A failed fetch must not look like an answer: the ready signals stay silent, and the locations
// already known are kept instead of being cleared.
void TestAnywhereController::refusedFetch()
{
    QSignalSpy failed(anywhere(), &HalcyraAnywhereController::operationFailed);
    QSignalSpy status(anywhere(), &HalcyraAnywhereController::serviceStatusReady);
    m_Sim.service->failNext(Request::FetchAnywhereLocations, RequestError(RequestError::Unavailable));
    anywhere()->updateLists();
    QVERIFY(failed.wait());
    checkFailure(failed, IvqComponent::NetworkError, RequestError::Unavailable, QString());
    QCOMPARE(status.size(), 0);
    QCOMPARE(anywhere()->locations().size(), 2);

    m_Sim.service->failNext(
        Request::FetchAnywhereLocationDetails, RequestError(RequestError::NotFound, QStringLiteral("gone")));
    QSignalSpy ready(anywhere(), &HalcyraAnywhereController::locationDetailsReady);
    anywhere()->fetchLocationDetails(0);
    // The spy still holds the failure of the list fetch, so the second one makes two and is read
    // with last().
    QTRY_COMPARE(failed.size(), 2);
    // NotFound from the server is passed on as ServerError. The controller's own NotFound is for
    // rows it does not have, as in rowThatIsNotThere().
    QCOMPARE(failed.last().at(0).value<IvqComponent::Error>(), IvqComponent::ServerError);
    QCOMPARE(failed.last().at(1).value<IvqErrorInfo>().getText(), QStringLiteral("gone"));
    QCOMPARE(ready.size(), 0);
}

// Here the controller is not asked to fetch anything: changes made at the service have to reach it
// on their own.
void TestAnywhereController::serverChangesArrive()
{
    QSignalSpy alertAll(anywhere(), &HalcyraAnywhereController::alertAllChanged);
    QVERIFY(m_Sim.service->anywhere().setAlertAll(User, true));
    QVERIFY(alertAll.wait());
    QVERIFY(anywhere()->getAlertAll());

    // The spy sits on the location and not on the controller, since a change of details is
    // announced by the location it concerns.
    QSignalSpy details(at(0), &TqaLocation::detailsChanged);
    QVERIFY(m_Sim.service->anywhere().setLocationDetails(User, 4, {{"answerConfirmationRequired", true}}));
    QVERIFY(details.wait());
    QVERIFY(at(0)->getAnswerConfirmationRequired());
    // The change named one switch, and this test has not fetched any details. That the diversion
    // inhibitor now reads true shows that the other details arrive along with the changed one.
    QVERIFY(at(0)->getUseDiversionInhibitor());
    // An id the service does not know is turned down with false.
    QVERIFY(!m_Sim.service->anywhere().setLocationDetails(User, 77, {{"halcyraCallControl", true}}));
}

QTEST_GUILESS_MAIN(TestAnywhereController)
#include "tst_anywhere_controller.moc"
