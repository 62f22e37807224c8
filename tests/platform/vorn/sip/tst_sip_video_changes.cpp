/*
 * Runs calls between Alice, the side under test, and Bob, a SIP peer, and checks how a session's
 * video state and type follow video that is added, taken away, offered or impossible. Requests go
 * in through ask() and their outcome is read from the records told for the session, while Bob's
 * call state and packet counts show what arrived at his end. Bob's video setting is made before
 * callWith(), and a row that needs Alice without a camera starts her that way before anything
 * watches her pictures.
 */
#include "sip_video_fixture.h"

// Video added to a call under way and taken away again (by either side), and a video call without a
// camera.
class TestSipVideoChanges : public SipVideoFixture
{
    Q_OBJECT

private slots:
    void withoutCameraTheCallGoesOnWithAudio();
    void videoAddedToACallUnderWay_data();
    void videoAddedToACallUnderWay();
    void videoThePeerOffers_data();
    void videoThePeerOffers();
};

void TestSipVideoChanges::withoutCameraTheCallGoesOnWithAudio()
{
    startAlice(false);
    watchPictures();
    // The spy takes the connection m_Alice holds after this start, so it is made after
    // startAlice() and before the call that sets off the signal.
    QSignalSpy videoFailed(m_Alice->connection.get(), &Connection::callVideoFailed);
    m_Bob->setVideo(true, BobsCamera);
    const int session = callWith(true, QStringLiteral("video"));
    QVERIFY(session > 0);
    // Compared without waiting: the failure must have been told, exactly once, by the time
    // callWith() returns.
    QCOMPARE(videoFailed.size(), 1);
    QCOMPARE(videoFailed.first().first().toInt(), session);
    // Audio flowing shows that the call has settled, which gives the checks for no video and no
    // pictures below their meaning.
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->audioPacketsReceived() > 10, Timeout);
    QCOMPARE(lastRecord(session).videoState, 0);
    QCOMPARE(lastRecord(session).type, int(CallRecord::AudioCall));
    QVERIFY(!m_Bob->callHasVideo());
    QCOMPARE(m_Remote.count, 0);
    // Nor can video be added later.
    QCOMPARE(ask(Request::SetCallVideo, {{QStringLiteral("video"), true}}, session), int(RequestError::Refused));
    QCOMPARE(lastRecord(session).videoState, 0);
}

void TestSipVideoChanges::videoAddedToACallUnderWay_data()
{
    QTest::addColumn<bool>("bobTakesVideo");
    QTest::newRow("Bob takes it") << true;
    QTest::newRow("Bob without video") << false;
}

void TestSipVideoChanges::videoAddedToACallUnderWay()
{
    QFETCH(bool, bobTakesVideo);
    m_Bob->setVideo(bobTakesVideo, BobsCamera);
    const int session = callWith(true, QStringLiteral("audio"));
    QVERIFY(session > 0);
    QCOMPARE(lastRecord(session).videoState, 0);
    // With n records told so far, the entry at index n is the first one the request causes.
    // Reading that entry rather than the last record finds VideoAsked even when Bob's answer has
    // already replaced it.
    const int before = m_Changed->size();
    QCOMPARE(ask(Request::SetCallVideo, {{QStringLiteral("video"), true}}, session), 0);
    // Asked for, then as Bob answered.
    QTRY_VERIFY_WITH_TIMEOUT(m_Changed->size() > before, Timeout);
    QCOMPARE(m_Changed->at(before).first().value<CallRecord>().videoState, VideoAsked);
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).videoState, bobTakesVideo ? VideoFlowing : 0, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    QCOMPARE(m_Bob->callHasVideo(), bobTakesVideo);
    QCOMPARE(lastRecord(session).state, int(Connected));
    // Without video at Bob's side there is nothing to take away again, so this row ends with the
    // call still connected as audio.
    if (!bobTakesVideo) {
        QCOMPARE(lastRecord(session).type, int(CallRecord::AudioCall));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_Remote.changes >= 2, Timeout);
    QCOMPARE(m_Remote.last.size(), QSize(320, 240));

    // Taken away again: an audio call, whose pictures stop.
    QCOMPARE(ask(Request::SetCallVideo, {{QStringLiteral("video"), false}}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).videoState, 0, Timeout);
    QCOMPARE(lastRecord(session).type, int(CallRecord::AudioCall));
    QTRY_VERIFY_WITH_TIMEOUT(!m_Bob->callHasVideo(), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->audioPacketsReceived() > 10, Timeout);
}

void TestSipVideoChanges::videoThePeerOffers_data()
{
    QTest::addColumn<bool>("aliceHasCamera");
    QTest::addColumn<bool>("aliceTakesIt");
    QTest::newRow("Alice takes it") << true << true;
    QTest::newRow("Alice declines") << true << false;
    QTest::newRow("Alice without a camera") << false << false;
}

// The other party's offer to add video to an audio call under way waits for the user (video state 2),
// who takes it or declines it; without a camera it is declined at once.
void TestSipVideoChanges::videoThePeerOffers()
{
    QFETCH(bool, aliceHasCamera);
    QFETCH(bool, aliceTakesIt);
    if (!aliceHasCamera) {
        startAlice(false);
        watchPictures();
    }
    m_Bob->setVideo(true, BobsCamera);
    const int session = callWith(true, QStringLiteral("audio"));
    QVERIFY(session > 0);
    // Bob may be in StreamsRunning already, which would satisfy the wait below at once. Requiring
    // more states than he had here makes the wait see the renegotiation his offer causes.
    const int statesBefore = m_Bob->callStates().size();
    QVERIFY(m_Bob->updateCallVideo(true));
    // The row without a camera sends no answer. Its aliceTakesIt is false, so the checks below
    // expect the same result as for a declined offer.
    if (aliceHasCamera) {
        QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).videoState, VideoOfferedByPeer, Timeout);
        QCOMPARE(lastRecord(session).state, int(Connected));
        QCOMPARE(ask(Request::SetCallVideo, {{QStringLiteral("video"), aliceTakesIt}}, session), 0);
    }
    // Bob's offer was answered: his call runs its streams again, with video as Alice said.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_Bob->callStates().size() > statesBefore && m_Bob->callState() == SipPeer::CallState::StreamsRunning, Timeout);
    QCOMPARE(m_Bob->callHasVideo(), aliceTakesIt);
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).videoState, aliceTakesIt ? VideoFlowing : 0, Timeout);
    QCOMPARE(lastRecord(session).type, int(aliceTakesIt ? CallRecord::VideoCall : CallRecord::AudioCall));
    QCOMPARE(lastRecord(session).state, int(Connected));
    if (aliceTakesIt) {
        QTRY_VERIFY_WITH_TIMEOUT(m_Remote.changes >= 2, Timeout);
        QCOMPARE(m_Remote.last.size(), QSize(320, 240));
        QTRY_VERIFY_WITH_TIMEOUT(m_Bob->videoPacketsReceived() > 0, Timeout);
    } else {
        QCOMPARE(m_Remote.count, 0);
    }
}

QTEST_GUILESS_MAIN(TestSipVideoChanges)
#include "tst_sip_video_changes.moc"
