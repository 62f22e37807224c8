// Calls with a SIP phone of another make (baresip) as the other party: calls each way with sound (the
// phone without SRTP: the call is plain at once when the phone offers, after a refused SRTP offer when
// Alice does), transfers by either side, and the caller's name as sent.

#include "baresip_calls_fixture.h"

using Srtp = BaresipPeer::Srtp;

class TestSipBaresip : public BaresipCallsFixture
{
    Q_OBJECT
private slots:
    void callsConnectAndCarrySound_data();
    void callsConnectAndCarrySound();
    void transferByThePhone();
    void transferByTheUser();
    void callersNameShownInItsOwnOrder();
};

void TestSipBaresip::callsConnectAndCarrySound_data()
{
    QTest::addColumn<bool>("alicePlaces");
    QTest::newRow("Alice calls the phone") << true;
    QTest::newRow("the phone calls Alice") << false;
}

void TestSipBaresip::callsConnectAndCarrySound()
{
    QFETCH(bool, alicePlaces);
    const auto carol = startCarol(Srtp::Without);
    QVERIFY(carol);
    const int session = callWith(*carol, alicePlaces);
    QVERIFY2(session > 0, carol->output().right(3000).constData());
    QCOMPARE(lastRecord(session).incoming, !alicePlaces);
    QVERIFY(waitForAnswer(*carol));
    QVERIFY(!answerIn(*carol).contains("a=crypto:"));
    endAndCheckSound(session, *carol);
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 1, Timeout);
    QCOMPARE(history().at(0).address, alicePlaces ? Carol : shown(Carol));
    QCOMPARE(history().at(0).incoming, !alicePlaces);
}

void TestSipBaresip::transferByThePhone()
{
    const auto carol = startCarol(Srtp::Without);
    QVERIFY(carol);
    const int session = callWith(*carol, true);
    QVERIFY(session > 0);
    QVERIFY(carol->transfer(m_Server.addressOf(Bob)));
    // Alice's session calls Bob now, told as handed over by Carol.
    QTRY_VERIFY_WITH_TIMEOUT(lastRecord(session).address == shown(Bob), Timeout);
    QCOMPARE(lastRecord(session).transferredFrom, Carol);
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QCOMPARE(m_Bob->remoteAddress(), m_Server.addressOf(Alice));
    QVERIFY(m_Bob->answer());
    QVERIFY(waitForState(session, Connected));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    // The call with Carol is over and in the history.
    QVERIFY(carol->waitForEvent("CALL_CLOSED", 1, Timeout));
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 1, Timeout);
    QCOMPARE(history().at(0).address, Carol);
    QCOMPARE(m_Ended->size(), 0);
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 2, Timeout);
    QCOMPARE(history().at(1).address, shown(Bob));
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
}

void TestSipBaresip::transferByTheUser()
{
    QSignalSpy transferred(m_Alice->connection.get(), &Connection::callTransferred);
    const auto carol = startCarol(Srtp::Without);
    QVERIFY(carol);
    const int session = callWith(*carol, true);
    QVERIFY(session > 0);
    QCOMPARE(ask(Request::TransferCall, {{QStringLiteral("address"), Bob}}, session), 0);
    // The phone calls Bob itself; Alice's call with it ends as handed over.
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QCOMPARE(m_Bob->remoteAddress(), m_Server.addressOf(Carol));
    QVERIFY(m_Bob->answer());
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    QVERIFY(carol->waitForEvent("CALL_ESTABLISHED", 2, Timeout));
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QCOMPARE(transferred.size(), 1);
    QCOMPARE(transferred.first().first().toInt(), session);
    QCOMPARE(m_Failed->size(), 0);
    QVERIFY(carol->hangUp());
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
}

void TestSipBaresip::callersNameShownInItsOwnOrder()
{
    // "Carol gnp.exe" with a right-to-left override before "gnp" would read "Carol exe.png".
    auto carol = std::make_unique<BaresipPeer>(Srtp::Without);
    carol->setDisplayName(QStringLiteral("Carol \u202egnp.exe"));
    QString error;
    QVERIFY2(carol->start(QLatin1String(PrivateKamailio::Host), m_Server.port(Transport::Udp), Carol, CarolPassword,
                 QLatin1String(PrivateKamailio::Domain), &error),
        qPrintable(error));
    QVERIFY(carol->dial(m_Server.addressOf(Alice)));
    QTRY_VERIFY_WITH_TIMEOUT(!m_Changed->isEmpty(), Timeout);
    const int session = m_Changed->first().first().value<CallRecord>().session;
    QCOMPARE(lastRecord(session).displayName, QStringLiteral("Carol gnp.exe"));
    QCOMPARE(lastRecord(session).address, shown(Carol));
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QVERIFY(carol->waitForEvent("CALL_CLOSED", 1, Timeout));
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 1, Timeout);
    QCOMPARE(history().at(0).name, QStringLiteral("Carol gnp.exe"));
}

QTEST_GUILESS_MAIN(TestSipBaresip)
#include "tst_sip_baresip.moc"
