/*
 * Runs calls between Alice, who is signed in through the connection under test, and the SIP peers
 * of Bob and Carol, and compares what each side is told. A test gets its call from
 * connectedCall(), answeredCall() or place() and goes on only with a session above zero. It then
 * drives Alice's side through ask(), where 0 means the request was taken, and the others through
 * their peers. Results arrive later, so a test waits on m_Changed, m_Ended, m_Logged or a peer's
 * state before it reads them. Counts such as "one call ended" start from the beginning of the
 * test, so they hold only if these lists start empty.
 */
#include "sip_calls_fixture.h"
#include "support/tone_files.h"

namespace {

// 16-bit mono at 8 kHz, the least a recording takes.
constexpr qint64 MinimumBytesASecond = 16000;
// Of a recording, the share the other's tone must reach, and the most of one's own it may hold.
constexpr double Heard = 0.5;
constexpr double Echoed = 0.05;

} // namespace

// What SIP calls carry beyond placing and taking one: the voice both ways, the history they leave, a
// second call while one is under way, and handing a call to someone else.
class TestSipCallFeatures : public SipCallsFixture
{
    Q_OBJECT
private slots:
    void audioFlowsBothWays_data();
    void audioFlowsBothWays();
    void everyCallEndsInTheHistory_data();
    void everyCallEndsInTheHistory();
    void historyOfTheRunComesWithTheNextSignIn();
    void secondCallWaitsWhileInACall_data();
    void secondCallWaitsWhileInACall();
    void signingOutHangsUpEveryCall();
    void blindTransferHandsTheCallOver();
    void attendedTransferJoinsTheOtherTwo();
};

void TestSipCallFeatures::audioFlowsBothWays_data()
{
    QTest::addColumn<bool>("alicePlaces");
    QTest::newRow("placed") << true;
    QTest::newRow("ringing in") << false;
}

void TestSipCallFeatures::audioFlowsBothWays()
{
    QFETCH(bool, alicePlaces);
    // Both helpers lead to a connected call and differ in who placed it, so everything below holds
    // for either direction.
    const int session = alicePlaces ? connectedCall() : answeredCall();
    QVERIFY(session > 0);
    const QString aliceHeard = file(QStringLiteral("alice-heard.wav"));
    const QString bobHeard = file(QStringLiteral("bob-heard.wav"));
    // Two seconds of sound each way; the recordings are read once closed, at the end of the call.
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->audioPacketsReceived() > 100, Timeout);
    // The size must pass 2 * 16000 = 32000 bytes. A recording at a higher sample rate gets there
    // in less than two seconds, which still leaves enough to measure.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(aliceHeard).size() > 2 * MinimumBytesASecond, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(bobHeard).size() > 2 * MinimumBytesASecond, Timeout);
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    // Bob's recording is read below as well, so his side must be done too. Released is the last
    // state of a liblinphone call, after End.
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
    // Each recorded the other's tone, and not its own sent back to itself.
    for (const auto& [recording, own, other] :
        {std::tuple(bobHeard, BobsTone, AlicesTone), std::tuple(aliceHeard, AlicesTone, BobsTone)}) {
        const double heard = ToneFiles::toneShare(recording, other);
        const double echoed = ToneFiles::toneShare(recording, own);
        // Shares of 0.8 heard and 0.02 echoed pass; exactly 0.5 heard or 0.05 echoed fails. The
        // lower bound on echoed matters because a negative result would otherwise pass as "hardly
        // any echo".
        QVERIFY2(heard > Heard && echoed >= 0 && echoed < Echoed,
            qPrintable(
                QStringLiteral("%1: %2 of the other's tone, %3 of its own").arg(recording).arg(heard).arg(echoed)));
    }
}

namespace {

// How a call of the history test goes.
enum class Course { PlacedAnswered, PlacedBusy, RingingInAnswered, RingingInGivenUp, RingingInDeclined };

} // namespace

// Needed for Course to travel through addColumn and QFETCH as a QVariant. It specializes a Qt
// template, so it has to stand outside the unnamed namespace and ahead of the first use below.
Q_DECLARE_METATYPE(Course)

void TestSipCallFeatures::everyCallEndsInTheHistory_data()
{
    QTest::addColumn<Course>("course");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<bool>("missed");
    // A call ringing in is logged with the caller's user and domain, while a placed one keeps the
    // address just as Alice gave it, which is Bob.
    const QString bobAt = QStringLiteral("bob@localhost");
    QTest::newRow("placed, answered") << Course::PlacedAnswered << Bob << false << false;
    QTest::newRow("placed, busy") << Course::PlacedBusy << Bob << false << false;
    QTest::newRow("ringing in, answered") << Course::RingingInAnswered << bobAt << true << false;
    QTest::newRow("ringing in, the caller gave up") << Course::RingingInGivenUp << bobAt << true << true;
    // Missed covers any call ringing in that never connected, even one Alice turned down herself.
    // A placed call is never missed, not even when the callee is busy.
    QTest::newRow("ringing in, declined") << Course::RingingInDeclined << bobAt << true << true;
}

void TestSipCallFeatures::everyCallEndsInTheHistory()
{
    QFETCH(Course, course);
    QFETCH(QString, address);
    QFETCH(bool, incoming);
    QFETCH(bool, missed);
    // One second of slack for entry times cut to whole seconds: a call at 12:00:05.700 logged as
    // 12:00:05.000 still lies after 12:00:04.700.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    int session = 0;
    switch (course) {
    case Course::PlacedAnswered:
        session = connectedCall();
        QVERIFY(session > 0);
        QCOMPARE(ask(Request::EndCall, {}, session), 0);
        break;
    case Course::PlacedBusy:
        session = place(Bob);
        QVERIFY(session > 0);
        // Bob can only turn down a call that has reached him, so his state is awaited before he
        // answers 486, Busy Here.
        QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
        QVERIFY(m_Bob->decline(486));
        break;
    case Course::RingingInAnswered:
        session = answeredCall();
        QVERIFY(session > 0);
        // Here the other party hangs up, whereas the placed call above is ended by Alice; both
        // ways must leave the same kind of entry.
        QVERIFY(m_Bob->hangUp());
        break;
    case Course::RingingInGivenUp:
    case Course::RingingInDeclined:
        QVERIFY(m_Bob->call(m_Server.addressOf(Alice)));
        QTRY_COMPARE_WITH_TIMEOUT(m_Changed->size(), 1, Timeout);
        session = m_Changed->first().first().value<CallRecord>().session;
        // Both endings wait until Bob hears the ringing. A SIP caller may cancel only after a
        // first provisional answer, so giving up sooner would test something else.
        QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::OutgoingRinging, Timeout);
        if (course == Course::RingingInGivenUp)
            QVERIFY(m_Bob->hangUp());
        else
            QCOMPARE(ask(Request::EndCall, {}, session), 0);
        break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 1, Timeout);
    // Not waited for: by the time the entry is seen, the end of the call must have been told
    // already.
    QCOMPARE(m_Ended->size(), 1);
    const CallRecord last = lastRecord(session);
    const auto entry = m_Logged->first().first().value<Vorn::History::Record>();
    QCOMPARE(entry.type, Vorn::History::Record::Call);
    QVERIFY(!entry.id.isEmpty());
    QCOMPARE(entry.address, address);
    QCOMPARE(entry.incoming, incoming);
    QCOMPARE(entry.missed, missed);
    // Only a missed call is news.
    QCOMPARE(entry.unread, missed);
    QVERIFY(!entry.video);
    QVERIFY(entry.time >= before && entry.time <= QDateTime::currentDateTimeUtc());
    // connectedAt stays 0 for a call that was never answered. For an answered one it is in
    // milliseconds since the epoch, and the entry must carry that very moment, not the time the
    // call was placed or ended.
    if (last.connectedAt > 0) {
        QCOMPARE(entry.time.toMSecsSinceEpoch(), last.connectedAt);
        // An upper bound only, and loose by the slack in before: if the test has run for 1.5
        // seconds, before lies 2.5 seconds back and a duration of up to 2 passes.
        QVERIFY(entry.duration <= before.secsTo(QDateTime::currentDateTimeUtc()));
    } else {
        QCOMPARE(entry.duration, 0);
    }
}

void TestSipCallFeatures::historyOfTheRunComesWithTheNextSignIn()
{
    const int first = connectedCall();
    QVERIFY(first > 0);
    QCOMPARE(ask(Request::EndCall, {}, first), 0);
    // The first entry has to be in before the second call starts, as the order of the two is
    // compared further down.
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 1, Timeout);
    // A call Bob gives up while it rings.
    QVERIFY(m_Bob->call(m_Server.addressOf(Alice)));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::OutgoingRinging, Timeout);
    QVERIFY(m_Bob->hangUp());
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 2, Timeout);
    QList<Vorn::History::Record> logged;
    for (const QList<QVariant>& arguments : qAsConst(*m_Logged))
        logged.append(arguments.first().value<Vorn::History::Record>());
    // The ids must differ, or the comparison by id below could not tell the two entries apart.
    QVERIFY(logged.at(0).id != logged.at(1).id);

    // Another sign-in of Alice's in this run lists both, oldest first, under the same ids.
    Signing again(
        *m_Service, QStringLiteral("sip://localhost:%1").arg(m_Server.port(Transport::Udp)), QStringLiteral("SIP"));
    // The fixture's own sign-in of Alice is still there; this is a second one through the same
    // m_Service.
    QVERIFY(again.signIn(Alice, AlicePassword));
    QCOMPARE(again.failure(), 0);
    const QList<Vorn::History::Record> listed = again.result().history;
    // Checked ahead of the loop, since a failed QCOMPARE leaves the test and so at(i) never runs
    // past the end of the list.
    QCOMPARE(listed.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(listed.at(i).id, logged.at(i).id);
        QCOMPARE(listed.at(i).incoming, logged.at(i).incoming);
        QCOMPARE(listed.at(i).missed, logged.at(i).missed);
    }
    // Bob's history is his own.
    Signing bob(
        *m_Service, QStringLiteral("sip://localhost:%1").arg(m_Server.port(Transport::Udp)), QStringLiteral("SIP"));
    QVERIFY(bob.signIn(Bob, BobPassword));
    QCOMPARE(bob.failure(), 0);
    // Bob took part in both calls, but through his peer. Entries kept without regard to the
    // account would show up here.
    QVERIFY(bob.result().history.isEmpty());
}

void TestSipCallFeatures::secondCallWaitsWhileInACall_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("answered, the first held") << true;
    QTest::newRow("declined, the first goes on") << false;
}

void TestSipCallFeatures::secondCallWaitsWhileInACall()
{
    QFETCH(bool, answer);
    const int first = connectedCall();
    QVERIFY(first > 0);
    const auto carol = registeredPeer(m_Server, Carol, CarolPassword, Transport::Udp);
    QVERIFY(carol);
    QVERIFY(carol->call(m_Server.addressOf(Alice)));
    // The second call rings in beside the first, which stays connected.
    QTRY_VERIFY_WITH_TIMEOUT(m_Changed->size() > 0 && m_Changed->last().first().value<CallRecord>().incoming, Timeout);
    // A copy, because m_Changed grows as the calls go on and its last record may then belong to
    // the other call.
    const CallRecord waiting = m_Changed->last().first().value<CallRecord>();
    QVERIFY(waiting.session != first);
    QCOMPARE(waiting.state, int(Incoming));
    QCOMPARE(waiting.address, QStringLiteral("carol@localhost"));
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::OutgoingRinging, Timeout);
    QCOMPARE(lastRecord(first).state, int(Connected));
    QCOMPARE(m_Bob->callState(), SipPeer::CallState::StreamsRunning);

    if (!answer) {
        // EndCall on a call still ringing in turns it down; on a connected one it hangs up.
        QCOMPARE(ask(Request::EndCall, {}, waiting.session), 0);
        QTRY_VERIFY_WITH_TIMEOUT(carol->callStates().contains(SipPeer::CallState::Released), Timeout);
        // The caller gets 603, Decline, and not the 486 of a busy line, although Alice is in a
        // call.
        QCOMPARE(carol->callEndStatus(), 603);
        QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
        QCOMPARE(lastRecord(first).state, int(Connected));
        QCOMPARE(m_Bob->callState(), SipPeer::CallState::StreamsRunning);
        return;
    }
    // Answering the second holds the first: Bob hears that he is held, Carol is connected.
    QCOMPARE(ask(Request::AnswerCall, {}, waiting.session), 0);
    QVERIFY(waitForState(waiting.session, Connected));
    QVERIFY(waitForState(first, Held));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::PausedByRemote, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    // Carol's call ends; Bob's is taken back.
    QVERIFY(carol->hangUp());
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QCOMPARE(m_Ended->first().first().toInt(), waiting.session);
    // The end of the second call does not take the first off hold by itself; that needs the
    // request that follows.
    QCOMPARE(lastRecord(first).state, int(Held));
    QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), false}}, first), 0);
    QVERIFY(waitForState(first, Connected));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
}

// Every call goes, however soon the library tells its end.
void TestSipCallFeatures::signingOutHangsUpEveryCall()
{
    // One call connected and one still ringing, so that signing out has to end both kinds.
    const int first = connectedCall();
    QVERIFY(first > 0);
    const auto carol = registeredPeer(m_Server, Carol, CarolPassword, Transport::Udp);
    QVERIFY(carol);
    QVERIFY(carol->call(m_Server.addressOf(Alice)));
    // Carol may hear the ringing before the program is told of the call.
    QTRY_VERIFY_WITH_TIMEOUT(m_Changed->size() > 0 && m_Changed->last().first().value<CallRecord>().incoming, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::OutgoingRinging, Timeout);
    const int waiting = m_Changed->last().first().value<CallRecord>().session;
    QVERIFY(waiting != first);

    m_Alice->connection->signOut();
    QTRY_COMPARE_WITH_TIMEOUT(m_Alice->signedOut.size(), 1, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 2, Timeout);
    // Compared as sets because the order of the two ends is open. A session told twice fails as
    // well: {first, first} shrinks to {first}.
    QCOMPARE(QSet<int>({m_Ended->at(0).first().toInt(), m_Ended->at(1).first().toInt()}), QSet<int>({first, waiting}));
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(carol->callStates().contains(SipPeer::CallState::Released), Timeout);
}

void TestSipCallFeatures::blindTransferHandsTheCallOver()
{
    // A spy records only what is emitted after it was made, so it is set up before there is a call
    // to transfer.
    QSignalSpy transferred(m_Alice->connection.get(), &Connection::callTransferred);
    const int session = connectedCall();
    QVERIFY(session > 0);
    const auto carol = registeredPeer(m_Server, Carol, CarolPassword, Transport::Udp);
    QVERIFY(carol);
    // To nobody.
    QCOMPARE(ask(Request::TransferCall, {{QStringLiteral("address"), QStringLiteral(" ")}}, session),
        int(RequestError::Refused));
    // The refused request must leave the call untouched, as the same session is transferred next.
    QCOMPARE(lastRecord(session).state, int(Connected));
    QCOMPARE(ask(Request::TransferCall, {{QStringLiteral("address"), Carol}}, session), 0);
    // Bob calls Carol himself; Alice's call with him ends as handed over.
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    // The caller Carol sees is Bob, which shows that the new call comes from him and not from
    // Alice.
    QCOMPARE(carol->remoteAddress(), m_Server.addressOf(Bob));
    QVERIFY(carol->answer());
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    // callTransferred must have come by the time the end is told, so it is not waited for. A call
    // handed over also counts as no failure, hence the empty m_Failed below.
    QCOMPARE(transferred.size(), 1);
    QCOMPARE(transferred.first().first().toInt(), session);
    QCOMPARE(m_Failed->size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    QCOMPARE(m_Bob->remoteAddress(), m_Server.addressOf(Carol));
}

void TestSipCallFeatures::attendedTransferJoinsTheOtherTwo()
{
    QSignalSpy transferred(m_Alice->connection.get(), &Connection::callTransferred);
    const int withBob = connectedCall();
    QVERIFY(withBob > 0);
    const auto carol = registeredPeer(m_Server, Carol, CarolPassword, Transport::Udp);
    QVERIFY(carol);
    // Alice consults Carol.
    const int withCarol = place(Carol, withBob);
    QVERIFY(withCarol > 0);
    QCOMPARE(lastRecord(withCarol).associatedWith, withBob);
    // Calling out holds the call under way.
    QVERIFY(waitForState(withBob, Held));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::PausedByRemote, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QVERIFY(carol->answer());
    QVERIFY(waitForState(withCarol, Connected));
    // Not onto itself, nor onto a call that is not there.
    QCOMPARE(ask(Request::TransferCall, {{QStringLiteral("toSession"), withBob}}, withBob), int(RequestError::Refused));
    QCOMPARE(ask(Request::TransferCall, {{QStringLiteral("toSession"), 4242}}, withBob), int(RequestError::Refused));

    // The session asked is the call to hand over, and toSession is the call it is joined to. Both
    // are still usable after the two refusals above.
    QCOMPARE(ask(Request::TransferCall, {{QStringLiteral("toSession"), withCarol}}, withBob), 0);
    // Bob's new call replaces Alice's with Carol, and both of Alice's calls end as handed over.
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 2, Timeout);
    // Unlike the blind transfer, this one tells callTransferred for two sessions, the consultation
    // included.
    QCOMPARE(transferred.size(), 2);
    QCOMPARE(QSet<int>({transferred.at(0).first().toInt(), transferred.at(1).first().toInt()}),
        QSet<int>({withBob, withCarol}));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    // Bob's call to Carol took the place of hers with Alice.
    QVERIFY2(m_Bob->remoteAddress().startsWith(m_Server.addressOf(Carol) + QStringLiteral("?Replaces=")),
        qPrintable(m_Bob->remoteAddress()));
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    QCOMPARE(carol->remoteAddress(), m_Server.addressOf(Bob));
}

QTEST_GUILESS_MAIN(TestSipCallFeatures)
#include "tst_sip_call_features.moc"
