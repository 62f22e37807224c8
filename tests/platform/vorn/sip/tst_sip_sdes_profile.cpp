/*
 * Runs keysOnSecureProfile over a table of session descriptions and compares both of its results,
 * the returned text and the changed flag, with what the row expects. It is a plain function on
 * bytes, so no server or service is needed.
 */
#include "vorn/sip/sdes_profile.h"

#include <QtTest>

using Vorn::Sip::SdesProfile::keysOnSecureProfile;

// Keys offered on a plain RTP profile are read on the secure one, section by section; nothing else
// of an SDP changes.
class TestSipSdesProfile : public QObject
{
    Q_OBJECT
private slots:
    void keysOnPlainProfileReadAsSecure_data();
    void keysOnPlainProfileReadAsSecure();
};

void TestSipSdesProfile::keysOnPlainProfileReadAsSecure_data()
{
    QTest::addColumn<QByteArray>("sdp");
    QTest::addColumn<QByteArray>("read");
    // Session-level lines only: the first "m=" line of a row opens its first section.
    const QByteArray head = "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=-\r\nc=IN IP4 192.0.2.1\r\nt=0 0\r\n";
    const QByteArray key = "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:d0RmdmcmVCspeEc3QGZiNWpVLFJhQX1cfHAwJSoj\r\n";
    QTest::newRow("audio with keys") << head + "m=audio 4000 RTP/AVP 0\r\n" + key
                                     << head + "m=audio 4000 RTP/SAVP 0\r\n" + key;
    QTest::newRow("feedback profile") << head + "m=video 4002 RTP/AVPF 96\r\n" + key
                                      << head + "m=video 4002 RTP/SAVPF 96\r\n" + key;
    // The audio keys move the audio line to SAVP; the video section has none and keeps AVP.
    QTest::newRow("only the section with keys")
        << head + "m=audio 4000 RTP/AVP 0\r\n" + key + "m=video 4002 RTP/AVP 96\r\na=rtpmap:96 VP8/90000\r\n"
        << head + "m=audio 4000 RTP/SAVP 0\r\n" + key + "m=video 4002 RTP/AVP 96\r\na=rtpmap:96 VP8/90000\r\n";
    // A key line belongs to the nearest "m=" line above it, here the video one, so the audio line
    // stays plain.
    QTest::newRow("keys of the second section") << head + "m=audio 4000 RTP/AVP 0\r\nm=video 4002 RTP/AVP 96\r\n"
            + key << head + "m=audio 4000 RTP/AVP 0\r\nm=video 4002 RTP/SAVP 96\r\n" + key;
    QTest::newRow("already secure") << head + "m=audio 4000 RTP/SAVP 0\r\n" + key
                                    << head + "m=audio 4000 RTP/SAVP 0\r\n" + key;
    QTest::newRow("no keys") << head + "m=audio 4000 RTP/AVP 0\r\n" << head + "m=audio 4000 RTP/AVP 0\r\n";
    // With no "m=" line above them the keys belong to no section, and the audio line after them is
    // not changed.
    QTest::newRow("keys before any section") << key + "m=audio 4000 RTP/AVP 0\r\n"
                                             << key + "m=audio 4000 RTP/AVP 0\r\n";
    QTest::newRow("other transport") << head + "m=audio 4000 UDP/TLS/RTP/SAVPF 0\r\n" + key
                                     << head + "m=audio 4000 UDP/TLS/RTP/SAVPF 0\r\n" + key;
    // The line ends stay LF and are not turned into CRLF.
    QTest::newRow("bare line ends") << QByteArray("m=audio 4000 RTP/AVP 0\n") + "a=crypto:1 x inline:k\n"
                                    << QByteArray("m=audio 4000 RTP/SAVP 0\n") + "a=crypto:1 x inline:k\n";
    // A media line without formats ends with its profile: its line end must stay.
    QTest::newRow("profile last on its line")
        << head + "m=audio 4000 RTP/AVP\r\n" + key << head + "m=audio 4000 RTP/SAVP\r\n" + key;
}

void TestSipSdesProfile::keysOnPlainProfileReadAsSecure()
{
    QFETCH(QByteArray, sdp);
    QFETCH(QByteArray, read);
    bool changed = false;
    QCOMPARE(keysOnSecureProfile(sdp, &changed), read);
    // The flag must be true exactly when the text differs: true for "audio with keys", false for
    // "already secure", where keys are present but nothing is rewritten.
    QCOMPARE(changed, read != sdp);
}

QTEST_GUILESS_MAIN(TestSipSdesProfile)
#include "tst_sip_sdes_profile.moc"
