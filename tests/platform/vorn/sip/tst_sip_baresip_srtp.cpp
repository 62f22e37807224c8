// SRTP between the program and a SIP phone of another make (baresip), with and without SRTP at the
// phone's side, each side offering: the call connects, is SRTP where the phone takes keys, and carries
// sound both ways. Where the phone requires SRTP it drops what is not SRTP under the keys agreed, so that
// sound coming back shows the program's packets encrypted under its own offer or answer.

#include "baresip_calls_fixture.h"

using Srtp = BaresipPeer::Srtp;

class TestSipBaresipSrtp : public BaresipCallsFixture
{
    Q_OBJECT
private slots:
    void srtpOffers_data();
    void srtpOffers();
};

void TestSipBaresipSrtp::srtpOffers_data()
{
    QTest::addColumn<Srtp>("srtp");
    QTest::addColumn<bool>("alicePlaces");
    // Whether the answer carries a key: the call is SRTP.
    QTest::addColumn<bool>("keyed");
    for (const bool alicePlaces : {true, false}) {
        const char* way = alicePlaces ? "Alice offers" : "the phone offers";
        QTest::addRow("%s, the phone without SRTP", way) << Srtp::Without << alicePlaces << false;
        QTest::addRow("%s, the phone with SRTP on RTP/AVP", way) << Srtp::Offered << alicePlaces << true;
        QTest::addRow("%s, the phone requiring SRTP", way) << Srtp::Required << alicePlaces << true;
    }
}

void TestSipBaresipSrtp::srtpOffers()
{
    QFETCH(Srtp, srtp);
    QFETCH(bool, alicePlaces);
    QFETCH(bool, keyed);
    const auto carol = startCarol(srtp);
    QVERIFY(carol);
    const int session = callWith(*carol, alicePlaces);
    QVERIFY2(session > 0, carol->output().right(3000).constData());
    QList<QByteArray> answers;
    for (const QByteArray& message : carol->sipMessages()) {
        if (message.startsWith("SIP/2.0 200") && message.contains("\nv=0"))
            answers.append(message);
    }
    QVERIFY2(!answers.isEmpty(), carol->output().right(3000).constData());
    QCOMPARE(answers.last().contains("a=crypto:"), keyed);
    endAndCheckSound(session, *carol);
}

QTEST_GUILESS_MAIN(TestSipBaresipSrtp)
#include "tst_sip_baresip_srtp.moc"
