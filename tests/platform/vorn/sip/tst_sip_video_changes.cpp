#include "sip_video_fixture.h"

// Video added to a call under way and taken away again, and a video call without a camera.
class TestSipVideoChanges : public SipVideoFixture
{
    Q_OBJECT

private slots:
    void withoutCameraTheCallGoesOnWithAudio();
    void videoAddedToACallUnderWay_data();
    void videoAddedToACallUnderWay();
    void videoThePeerAddsIsDeclined();
    void connectionGoesWhilePicturesFlow();
};

void TestSipVideoChanges::withoutCameraTheCallGoesOnWithAudio()
{
    startAlice(false);
    watchPictures();
    QSignalSpy videoFailed(m_Alice->connection.get(), &Connection::callVideoFailed);
    m_Bob->setVideo(true, BobsCamera);
    const int session = callWith(true, QStringLiteral("video"));
    QVERIFY(session > 0);
    QCOMPARE(videoFailed.size(), 1);
    QCOMPARE(videoFailed.first().first().toInt(), session);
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
    const int before = m_Changed->size();
    QCOMPARE(ask(Request::SetCallVideo, {{QStringLiteral("video"), true}}, session), 0);
    // Asked for, then as Bob answered.
    QTRY_VERIFY_WITH_TIMEOUT(m_Changed->size() > before, Timeout);
    QCOMPARE(m_Changed->at(before).first().value<CallRecord>().videoState, VideoAsked);
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).videoState, bobTakesVideo ? VideoFlowing : 0, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    QCOMPARE(m_Bob->callHasVideo(), bobTakesVideo);
    QCOMPARE(lastRecord(session).state, int(Connected));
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

// The other party's offer to add video to an audio call under way: the call stays an audio call.
void TestSipVideoChanges::videoThePeerAddsIsDeclined()
{
    m_Bob->setVideo(true, BobsCamera);
    const int session = callWith(true, QStringLiteral("audio"));
    QVERIFY(session > 0);
    const int statesBefore = m_Bob->callStates().size();
    QVERIFY(m_Bob->updateCallVideo(true));
    // Bob's offer was answered: his call runs its streams again, without video.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_Bob->callStates().size() > statesBefore && m_Bob->callState() == SipPeer::CallState::StreamsRunning, Timeout);
    QVERIFY(!m_Bob->callHasVideo());
    QCOMPARE(lastRecord(session).videoState, 0);
    QCOMPARE(lastRecord(session).type, int(CallRecord::AudioCall));
    QCOMPARE(lastRecord(session).state, int(Connected));
    QCOMPARE(m_Remote.count, 0);
}

// The user's connection goes (the program ending) in the middle of a video call: the pictures the
// media threads still hand on reach nothing that has gone (the sanitizer watches), and the other
// party's call ends.
void TestSipVideoChanges::connectionGoesWhilePicturesFlow()
{
    m_Bob->setVideo(true, BobsCamera);
    const int session = callWith(true, QStringLiteral("video"));
    QVERIFY(session > 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_Remote.count >= 2 && m_Preview.count >= 2, Timeout);
    m_Changed.reset();
    m_Failed.reset();
    m_Ended.reset();
    m_Logged.reset();
    m_Alice.reset();
    m_Service.reset();
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callState() == SipPeer::CallState::Released, Timeout);
    // What was posted before the end is dropped with its receiver.
    QCoreApplication::sendPostedEvents();
}

QTEST_GUILESS_MAIN(TestSipVideoChanges)
#include "tst_sip_video_changes.moc"
