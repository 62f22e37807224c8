// The call-settings requests of the simulated service as a client sends them: what each answers,
// what it refuses, what it keeps, and failNext() for every kind.
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/requests/request_channel.h"

#include <QSignalSpy>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;

namespace {

// The name signIn() passes on, and the key under which the tests read the service's own state
// behind the channel's back.
const QString User = QStringLiteral("x@example.net");

// Ids 4 and 9 are taken, so 5 can stand for a location that does not exist and 10 is the id the
// next added one gets. Location 9 leaves out its flags, which then read as false, and alert all is
// not set, so it starts off.
const QByteArray kMembers = SimFixtures::json(
    "'callServices': {'doNotDisturb': {}},"
    "'anywhereLocations': [{'id': 4, 'phoneNumber': '+49 170 1', 'active': true, 'halcyraCallControl': true},"
    "  {'id': 9, 'phoneNumber': '+49 30 2'}],"
    "'simultaneousRing': {'locations': [{'phoneNumber': '+49 30 3'}]}");

// What came back for one request. While done is false neither callback has run; a success leaves
// error as constructed, which the tests compare with NoError.
struct Outcome
{
    bool done = false;
    QVariant result;
    RequestError error;
};

// The full record the service answers for an anywhere location. Maps compare key by key, so a key
// missing from the answer fails the test just as a wrong value does. The description is empty
// because neither kMembers nor a test sets one.
QVariantMap details(int id, const QString& number, bool active, bool inhibitor, bool confirmation, bool control)
{
    return {{"id", id}, {"description", QString()}, {"phoneNumber", number}, {"active", active},
        {"useDiversionInhibitor", inhibitor}, {"answerConfirmationRequired", confirmation},
        {"halcyraCallControl", control}};
}

// A ring location as a client sends it, without an id: the service numbers the saved ones itself,
// and its answer carries ids 1, 2 in list order.
QVariantMap ringLocation(const QString& number, bool active)
{
    return {{"phoneNumber", number}, {"active", active}};
}

// doNotRing is a QVariant rather than a bool so that a row can put text in its place and see it
// refused.
QVariantMap ringSave(const QVariantList& locations, const QVariant& doNotRing = true)
{
    return {{"active", true}, {"doNotRing", doNotRing}, {"locations", locations}};
}

// A valid request of each kind on kMembers.
QList<QPair<Request::Kind, QVariantMap>> validRequests()
{
    // Each entry has to succeed on a freshly loaded account, without help from another entry,
    // because failNextRefusesEachKindOnce() expects the repeated request to go through. They also
    // have to be well formed, so that on an account without the services the answer is NotFound
    // and not Refused.
    return {
        {Request::FetchCallServices, {}},
        {Request::FetchCallService, {{"id", 18}}},
        {Request::ChangeCallService, {{"id", 18}, {"state", 1}}},
        {Request::FetchAnywhereLocations, {}},
        {Request::SetAnywhereLocationActive, {{"id", 9}, {"active", true}}},
        {Request::SetAnywhereAlertAll, {{"alertAll", true}}},
        {Request::FetchAnywhereLocationDetails, {{"id", 4}}},
        {Request::SaveAnywhereLocationDetails, {{"id", 4}, {"useDiversionInhibitor", true}}},
        {Request::AddAnywhereLocation, {{"phoneNumber", "+49 30 8"}}},
        {Request::RemoveAnywhereLocation, {{"id", 9}}},
        {Request::FetchSimultaneousRing, {}},
        {Request::SetSimultaneousRingActive, {{"active", true}}},
        {Request::SaveSimultaneousRing, ringSave({ringLocation("+49 30 3", true)})},
    };
}

} // namespace

class TestSimCallSettingsRequests : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each data row too, so a row that adds or removes a location cannot
    // shift the ids the next one expects.
    void cleanup() { m_Sim.reset(); }
    void answers_data();
    void answers();
    void savedRingKeepsItsValues();
    void failNextRefusesEachKindOnce_data();
    void failNextRefusesEachKindOnce();
    void accountWithoutTheServices_data();
    void accountWithoutTheServices();

private:
    void signIn(const QByteArray& members = kMembers);
    Outcome ask(Request::Kind kind, const QVariantMap& payload);

    SimSession m_Sim;
};

void TestSimCallSettingsRequests::signIn(const QByteArray& members)
{
    // The account has to be in the service before its user can sign in.
    m_Sim.load(SimFixtures::oneAccount(members));
    m_Sim.signIn(User, QStringLiteral("p"));
}

Outcome TestSimCallSettingsRequests::ask(Request::Kind kind, const QVariantMap& payload)
{
    Outcome outcome;
    m_Sim.session->getRequestChannel()->send(
        kind, payload, this,
        [&outcome](const QVariant& result) {
            outcome.done = true;
            outcome.result = result;
        },
        [&outcome](const RequestError& error) {
            outcome.done = true;
            outcome.error = error;
        });
    // Spins the event loop until one of the callbacks has run, as the answer may arrive later than
    // send() returns. On a timeout it only warns; callers see the failure in done, which is still
    // false.
    if (!QTest::qWaitFor([&outcome] { return outcome.done; }))
        qWarning("no answer");
    return outcome;
}

void TestSimCallSettingsRequests::answers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantMap>("payload");
    QTest::addColumn<QVariant>("result"); // invalid when refused
    QTest::addColumn<int>("error");
    // The error column is declared as int and Qt Test checks the type of the streamed value, so
    // the enumerators are turned into ints once here.
    const int ok = RequestError::NoError;
    const int refused = RequestError::Refused;
    const int notFound = RequestError::NotFound;

    QTest::newRow("alert all on") << int(Request::SetAnywhereAlertAll) << QVariantMap {{"alertAll", true}}
                                  << QVariant(true) << ok;
    // QVariant::toBool() would turn "yes" into true, so this row holds the service to checking the
    // type of the value and not merely converting it.
    QTest::newRow("alert all as text") << int(Request::SetAnywhereAlertAll) << QVariantMap {{"alertAll", "yes"}}
                                       << QVariant() << refused;
    QTest::newRow("alert all missing") << int(Request::SetAnywhereAlertAll) << QVariantMap() << QVariant() << refused;
    QTest::newRow("details") << int(Request::FetchAnywhereLocationDetails) << QVariantMap {{"id", 4}}
                             << QVariant(details(4, "+49 170 1", true, false, false, true)) << ok;
    QTest::newRow("details of no location")
        << int(Request::FetchAnywhereLocationDetails) << QVariantMap {{"id", 5}} << QVariant() << notFound;
    // Only the flags sent change: the diversion inhibitor and active are not in the payload and
    // stay false. The answer is the whole record, not just the saved part.
    QTest::newRow("save details") << int(Request::SaveAnywhereLocationDetails)
                                  << QVariantMap {{"id", 9}, {"answerConfirmationRequired", true},
                                         {"halcyraCallControl", true}}
                                  << QVariant(details(9, "+49 30 2", false, false, true, true)) << ok;
    QTest::newRow("save a detail as text")
        << int(Request::SaveAnywhereLocationDetails) << QVariantMap {{"id", 9}, {"halcyraCallControl", "on"}}
        << QVariant() << refused;
    QTest::newRow("save details of no location")
        << int(Request::SaveAnywhereLocationDetails) << QVariantMap {{"id", 5}, {"halcyraCallControl", true}}
        << QVariant() << notFound;
    // Blanks around the number, brackets and a hyphen are accepted. The answer is the new
    // location's id, 10, one above the 9 in kMembers.
    QTest::newRow("add") << int(Request::AddAnywhereLocation) << QVariantMap {{"phoneNumber", " +49 (30) 5-8 "}}
                         << QVariant(10) << ok;
    QTest::newRow("add a SIP address") << int(Request::AddAnywhereLocation)
                                       << QVariantMap {{"phoneNumber", "desk@zarn.example"}} << QVariant(10) << ok;
    QTest::newRow("add nothing") << int(Request::AddAnywhereLocation) << QVariantMap() << QVariant() << refused;
    QTest::newRow("add words") << int(Request::AddAnywhereLocation) << QVariantMap {{"phoneNumber", "home"}}
                               << QVariant() << refused;
    // Location 9 already has this number.
    QTest::newRow("add again") << int(Request::AddAnywhereLocation) << QVariantMap {{"phoneNumber", "+49 30 2"}}
                               << QVariant() << refused;
    QTest::newRow("remove") << int(Request::RemoveAnywhereLocation) << QVariantMap {{"id", 9}} << QVariant(9) << ok;
    QTest::newRow("remove no location") << int(Request::RemoveAnywhereLocation) << QVariantMap {{"id", 5}} << QVariant()
                                        << notFound;
    // The saved list replaces the old one, so +49 30 3 from kMembers is gone from the answer. An
    // empty number is allowed as an entry and gets its own id.
    QTest::newRow("save ring") << int(Request::SaveSimultaneousRing)
                               << ringSave({ringLocation("+49 30 4", true), ringLocation("", false)}, false)
                               << QVariant(QVariantMap {{"active", true}, {"doNotRing", false},
                                      {"locations",
                                          QVariantList {
                                              QVariantMap {{"id", 1}, {"phoneNumber", "+49 30 4"}, {"active", true}},
                                              QVariantMap {{"id", 2}, {"phoneNumber", ""}, {"active", false}}}}})
                               << ok;
    QTest::newRow("ring flag as text") << int(Request::SaveSimultaneousRing) << ringSave({}, "no") << QVariant()
                                       << refused;
    QTest::newRow("ring locations not a list")
        << int(Request::SaveSimultaneousRing)
        << QVariantMap {{"active", true}, {"doNotRing", true}, {"locations", "+49 30 4"}} << QVariant() << refused;
    QTest::newRow("ring location not a map")
        << int(Request::SaveSimultaneousRing) << ringSave({QVariant("+49 30 4")}) << QVariant() << refused;
    // A save must name the active flag for each location, although the fixture may leave it out,
    // as the ring in kMembers does.
    QTest::newRow("ring location without confirmation flag")
        << int(Request::SaveSimultaneousRing) << ringSave({QVariantMap {{"phoneNumber", "+49 30 4"}}}) << QVariant()
        << refused;
    QTest::newRow("ring words") << int(Request::SaveSimultaneousRing) << ringSave({ringLocation("my desk", false)})
                                << QVariant() << refused;
    // The leading blank does not make a second number of it, nor does the different flag:
    // duplicates are found on the trimmed number.
    QTest::newRow("ring twice") << int(Request::SaveSimultaneousRing)
                                << ringSave({ringLocation("+49 30 4", false), ringLocation(" +49 30 4", true)})
                                << QVariant() << refused;
    QVariantList eleven;
    // The numbers run from +49 30 0 to +49 30 10 and are all different, so the list is refused for
    // its length and not for a duplicate.
    for (int i = 0; i < 11; ++i)
        eleven.append(ringLocation(QStringLiteral("+49 30 %1").arg(i), false));
    QTest::newRow("ring too many") << int(Request::SaveSimultaneousRing) << ringSave(eleven) << QVariant() << refused;
}

void TestSimCallSettingsRequests::answers()
{
    QFETCH(int, kind);
    QFETCH(QVariantMap, payload);
    QFETCH(QVariant, result);
    QFETCH(int, error);
    signIn();
    // Taken straight from the service before the request, so that the comparison after a refusal
    // looks at what is stored and not at what an answer claims.
    const QVariantList locationsBefore = m_Sim.service->anywhere().locations(User);
    const auto ringBefore = m_Sim.service->simultaneousRing().ring(User).toMap();
    const Outcome outcome = ask(Request::Kind(kind), payload);
    QVERIFY(outcome.done);
    QCOMPARE(int(outcome.error.code), error);
    if (error != RequestError::NoError) {
        // A refusal says why and changes nothing.
        QVERIFY(!outcome.error.text.isEmpty());
        QCOMPARE(m_Sim.service->anywhere().locations(User), locationsBefore);
        QCOMPARE(m_Sim.service->simultaneousRing().ring(User).toMap(), ringBefore);
        // Compared with off rather than with a value taken before, since kMembers never switches
        // alert all on.
        QVERIFY(!m_Sim.service->anywhere().alertAll(User));
        return;
    }
    QCOMPARE(outcome.result, result);
}

void TestSimCallSettingsRequests::savedRingKeepsItsValues()
{
    signIn();
    // For these saves it is enough that an answer came; whether they took effect shows in what the
    // second sign-in reads.
    QVERIFY(ask(Request::SaveSimultaneousRing, ringSave({ringLocation("+49 30 4", true)}, false)).done);
    QVERIFY(ask(Request::SetAnywhereAlertAll, {{"alertAll", true}}).done);
    QVERIFY(ask(Request::SaveAnywhereLocationDetails, {{"id", 9}, {"useDiversionInhibitor", true}}).done);
    const Outcome added = ask(Request::AddAnywhereLocation, {{"phoneNumber", "+49 30 8"}});
    QCOMPARE(added.result.toInt(), 10);

    // Another sign-in of the user reads what the first one left.
    m_Sim.session.reset();
    // Only the session was dropped. The service object is the same and the fixture is not loaded
    // again, so whatever is read now was kept by the service and not by the client.
    m_Sim.signIn(User, QStringLiteral("p"));
    const QVariantMap ring = ask(Request::FetchSimultaneousRing, {}).result.toMap();
    QCOMPARE(ring.value("doNotRing").toBool(), false);
    QCOMPARE(ring.value("locations").toList(),
        QVariantList({QVariantMap {{"id", 1}, {"phoneNumber", "+49 30 4"}, {"active", true}}}));
    const QVariantMap anywhere = ask(Request::FetchAnywhereLocations, {}).result.toMap();
    QVERIFY(anywhere.value("alertAll").toBool());
    // Locations 4 and 9 from the fixture and the added 10.
    QCOMPARE(anywhere.value("locations").toList().size(), 3);
    // The one flag saved is on; the three others still have their values from kMembers.
    QCOMPARE(ask(Request::FetchAnywhereLocationDetails, {{"id", 9}}).result,
        QVariant(details(9, "+49 30 2", false, true, false, false)));
    // A new location starts switched on, without details.
    QCOMPARE(ask(Request::FetchAnywhereLocationDetails, {{"id", 10}}).result,
        QVariant(details(10, "+49 30 8", true, false, false, false)));
}

void TestSimCallSettingsRequests::failNextRefusesEachKindOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantMap>("payload");
    // Rows are named after the request kind, so a failure tells which request it was.
    for (const auto& request : validRequests())
        QTest::newRow(qPrintable(Request::kindName(request.first))) << int(request.first) << request.second;
}

void TestSimCallSettingsRequests::failNextRefusesEachKindOnce()
{
    QFETCH(int, kind);
    QFETCH(QVariantMap, payload);
    signIn();
    // Set after the sign-in and for this kind alone, so the request sent next is the one that
    // meets it.
    m_Sim.service->failNext(Request::Kind(kind), RequestError(RequestError::Refused, QStringLiteral("Maintenance")));
    const Outcome failed = ask(Request::Kind(kind), payload);
    // The whole error is compared, text included: the client gets exactly what failNext() was
    // given.
    QCOMPARE(failed.error, RequestError(RequestError::Refused, QStringLiteral("Maintenance")));
    // The same request again shows two things: the failure is used up, and the refused attempt did
    // nothing. Had the first AddAnywhereLocation stored +49 30 8, this one would be refused as a
    // duplicate; had the first removal of 9 gone through, this one would be NotFound.
    const Outcome answered = ask(Request::Kind(kind), payload);
    QVERIFY(answered.done);
    QCOMPARE(answered.error.code, RequestError::NoError);
}

void TestSimCallSettingsRequests::accountWithoutTheServices_data()
{
    // The same requests serve here, which is why their payloads must be valid: the account is then
    // the only reason for the answer.
    failNextRefusesEachKindOnce_data();
}

void TestSimCallSettingsRequests::accountWithoutTheServices()
{
    QFETCH(int, kind);
    QFETCH(QVariantMap, payload);
    // This account has a display name and none of the members that kMembers adds.
    signIn(SimFixtures::json("'displayName': 'X'"));
    const Outcome outcome = ask(Request::Kind(kind), payload);
    QVERIFY(outcome.done);
    // The list of call services is empty rather than missing; everything else is not there.
    if (kind == Request::FetchCallServices) {
        QCOMPARE(outcome.result.toList(), QVariantList());
        return;
    }
    QCOMPARE(outcome.error.code, RequestError::NotFound);
}

// A QCoreApplication is enough: the requests need an event loop but no window.
QTEST_GUILESS_MAIN(TestSimCallSettingsRequests)
#include "tst_sim_call_settings_requests.moc"
