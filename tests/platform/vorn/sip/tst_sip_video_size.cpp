#include "sip_video_fixture.h"

// The size the user chose for the camera's pictures, as the other party receives them.
class TestSipVideoSize : public SipVideoFixture
{
    Q_OBJECT

private slots:
    void chosenPictureSizeIsSent_data();
    void chosenPictureSizeIsSent();
};

void TestSipVideoSize::chosenPictureSizeIsSent_data()
{
    QTest::addColumn<QList<QSize>>("chosen"); // the media settings' sizes, in turn
    QTest::addColumn<bool>("signInAgain"); // after the settings: the next session's start
    QTest::addColumn<QSize>("sent");
    QTest::newRow("small") << QList<QSize> {{320, 240}} << false << QSize(320, 240);
    QTest::newRow("large") << QList<QSize> {{1280, 720}} << false << QSize(1280, 720);
    QTest::newRow("small, at the next sign-in") << QList<QSize> {{320, 240}} << true << QSize(320, 240);
    // Alice's core was made with her camera's size: the library's default here.
    QTest::newRow("one the library has no definition of, after another: the default")
        << QList<QSize> {{320, 240}, {800, 450}} << false << QSize(352, 288);
    QTest::newRow("none, after another: the default")
        << QList<QSize> {{640, 480}, {-1, -1}} << false << QSize(352, 288);
}

// The size the user chose for the camera's pictures is the size the other party receives, and the
// one the preview shows.
void TestSipVideoSize::chosenPictureSizeIsSent()
{
    QFETCH(QList<QSize>, chosen);
    QFETCH(bool, signInAgain);
    QFETCH(QSize, sent);
    for (const QSize& size : chosen) {
        int error = -1;
        QVERIFY(m_Alice->ask(Request::ConfigureMedia,
            {{QStringLiteral("captureDevice"), QLatin1String(SipPeer::SyntheticCamera)},
                {QStringLiteral("captureWidth"), size.width()}, {QStringLiteral("captureHeight"), size.height()}},
            nullptr, &error));
        QCOMPARE(error, 0);
    }
    if (signInAgain) {
        signAliceOut();
        signAliceIn();
        watchPictures();
    }
    m_Bob->setVideo(true, BobsCamera);
    const int session = callWith(true, QStringLiteral("video"));
    QVERIFY(session > 0);
    // Already the first pictures Bob decodes.
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->receivedVideoSize().isValid(), Timeout);
    QCOMPARE(m_Bob->receivedVideoSize(), sent);
    QTRY_VERIFY_WITH_TIMEOUT(m_Preview.count >= 2, Timeout);
    QCOMPARE(m_Preview.last.size(), sent);
    QVERIFY(hasContent(m_Preview.last));
}

QTEST_GUILESS_MAIN(TestSipVideoSize)
#include "tst_sip_video_size.moc"
