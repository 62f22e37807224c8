#include "sip_video_fixture.h"

// Video calls both sides offer, calls one side offers no video in (audio calls), and a connection
// that goes while a video call runs.
class TestSipVideo : public SipVideoFixture
{
    Q_OBJECT

private slots:
    void bothSidesOfferVideo_data();
    void bothSidesOfferVideo();
    void withoutVideoAtOneSideTheCallIsAudio_data();
    void withoutVideoAtOneSideTheCallIsAudio();
    void connectionGoesWhilePicturesFlow();
};

void TestSipVideo::bothSidesOfferVideo_data()
{
    QTest::addColumn<bool>("alicePlaces");
    QTest::newRow("Alice calls") << true;
    QTest::newRow("Bob calls") << false;
}

void TestSipVideo::bothSidesOfferVideo()
{
    QFETCH(bool, alicePlaces);
    m_Bob->setVideo(true, BobsCamera);
    const int session = callWith(alicePlaces, QStringLiteral("video"));
    QVERIFY(session > 0);
    if (alicePlaces) {
        // Asked for before the other side answered.
        const CallRecord placed = m_Changed->first().first().value<CallRecord>();
        QCOMPARE(placed.videoState, VideoAsked);
        QCOMPARE(placed.type, int(CallRecord::VideoCall));
    } else {
        // Offered with video, the call rings in as a video call.
        QCOMPARE(m_Changed->first().first().value<CallRecord>().type, int(CallRecord::VideoCall));
    }
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).videoState, VideoFlowing, Timeout);
    QCOMPARE(lastRecord(session).type, int(CallRecord::VideoCall));
    QVERIFY(lastRecord(session).videoFrames);
    QVERIFY(m_Bob->callHasVideo());
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->videoPacketsReceived() > 0, Timeout);

    // Bob's moving pattern arrives decoded, at the size Bob's camera takes; Alice's own camera shows
    // in the preview at its size.
    QTRY_VERIFY_WITH_TIMEOUT(m_Remote.changes >= 2, Timeout);
    QCOMPARE(m_Remote.last.size(), QSize(320, 240));
    QVERIFY(hasContent(m_Remote.last));
    QTRY_VERIFY_WITH_TIMEOUT(m_Preview.count >= 2, Timeout);
    QCOMPARE(m_Preview.last.size(), QSize(352, 288));
    QVERIFY(hasContent(m_Preview.last));
    QCOMPARE(m_PictureSessions, QSet<int> {session});

    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    // No picture of a call that ended.
    const int pictures = m_Remote.count + m_Preview.count;
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::Released, Timeout);
    QCoreApplication::processEvents();
    QCOMPARE(m_Remote.count + m_Preview.count, pictures);
}

void TestSipVideo::withoutVideoAtOneSideTheCallIsAudio_data()
{
    QTest::addColumn<bool>("alicePlaces");
    QTest::addColumn<bool>("bobOffersVideo");
    QTest::addColumn<QString>("aliceMedia");
    QTest::newRow("Alice's video call to Bob without video") << true << false << QStringLiteral("video");
    QTest::newRow("Bob's video call answered with audio") << false << true << QStringLiteral("audio");
    QTest::newRow("Bob's audio call answered with video") << false << false << QStringLiteral("video");
    QTest::newRow("Alice's audio call to Bob with video") << true << true << QStringLiteral("audio");
}

void TestSipVideo::withoutVideoAtOneSideTheCallIsAudio()
{
    QFETCH(bool, alicePlaces);
    QFETCH(bool, bobOffersVideo);
    QFETCH(QString, aliceMedia);
    m_Bob->setVideo(bobOffersVideo, BobsCamera);
    const int session = callWith(alicePlaces, aliceMedia);
    QVERIFY(session > 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->audioPacketsReceived() > 10, Timeout);
    QCOMPARE(lastRecord(session).videoState, 0);
    QCOMPARE(lastRecord(session).type, int(CallRecord::AudioCall));
    QVERIFY(!m_Bob->callHasVideo());
    QCOMPARE(m_Bob->videoPacketsReceived(), quint64(0));
    QCOMPARE(m_Remote.count, 0);
    QCOMPARE(m_Preview.count, 0);
}

// The user's connection goes (the program ending) in the middle of a video call: the pictures the
// media threads still hand on reach nothing that has gone (the sanitizer watches), and the other
// party's call ends.
void TestSipVideo::connectionGoesWhilePicturesFlow()
{
    m_Bob->setVideo(true, BobsCamera);
    const int session = callWith(true, QStringLiteral("video"));
    QVERIFY(session > 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_Remote.count >= 2 && m_Preview.count >= 2, Timeout);
    signAliceOut();
    m_Service.reset();
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callState() == SipPeer::CallState::Released, Timeout);
    // What was posted before the end is dropped with its receiver.
    QCoreApplication::sendPostedEvents();
}

QTEST_GUILESS_MAIN(TestSipVideo)
#include "tst_sip_video.moc"
