// SRTP between the program and a SIP phone of another make (baresip) with SRTP, each side offering: the
// call connects, is SRTP, and carries sound both ways (the phone without SRTP: tst_sip_baresip.cpp). Where the phone
// requires SRTP it drops what is not SRTP under the keys agreed, so that sound coming back shows the program's packets
// encrypted under its own offer or answer.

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
    // The phone's SRTP module loaded: keys offered on RTP/AVP or required (RTP/SAVP).
    for (const bool alicePlaces : {true, false}) {
        const char* way = alicePlaces ? "Alice offers" : "the phone offers";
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
    QVERIFY(waitForAnswer(*carol));
    QCOMPARE(answerIn(*carol).contains("a=crypto:"), keyed);
    endAndCheckSound(session, *carol);
}

QTEST_GUILESS_MAIN(TestSipBaresipSrtp)
#include "tst_sip_baresip_srtp.moc"
