#include "sip_calls_fixture.h"
#include "support/log_capture.h"
#include "support/sip_sender.h"
#include "vorn/backend/history/record.h"

namespace {

// A loopback address that is not the registrar's: a host elsewhere on the network.
const QString ForeignHost = QStringLiteral("127.0.0.2");

QString shown(const QString& user)
{
    return user + QStringLiteral("@localhost");
}

// How the call a transfer made ends.
enum class Ending { AliceHangsUp, CarolHangsUp, AliceSignsOut };

} // namespace

Q_DECLARE_METATYPE(Ending)

// The other party of a call hands it to someone else (REFER): the call the library then places is the
// user's, in the session the user had; a transfer to anything but an address the registrar routes for
// the account's domain is refused, and no call is placed.
class TestSipTransfersByPeer : public SipCallsFixture
{
    Q_OBJECT
private slots:
    void transferGoesOnInTheSameSession_data();
    void transferGoesOnInTheSameSession();
    void failedTransferLeavesTheCall();
    void transferElsewhereIsRefused_data();
    void transferElsewhereIsRefused();

private:
    QList<Vorn::History::Record> history() const
    {
        QList<Vorn::History::Record> entries;
        for (const QList<QVariant>& logged : qAsConst(*m_Logged))
            entries.append(logged.first().value<Vorn::History::Record>());
        return entries;
    }
    QSet<int> sessionsTold() const
    {
        QSet<int> sessions;
        for (const QList<QVariant>& changed : qAsConst(*m_Changed))
            sessions.insert(changed.first().value<CallRecord>().session);
        return sessions;
    }
};

void TestSipTransfersByPeer::transferGoesOnInTheSameSession_data()
{
    QTest::addColumn<bool>("alicePlaces");
    QTest::addColumn<Ending>("ending");
    QTest::newRow("placed, Alice hangs up") << true << Ending::AliceHangsUp;
    QTest::newRow("ringing in, Carol hangs up") << false << Ending::CarolHangsUp;
    QTest::newRow("placed, Alice signs out") << true << Ending::AliceSignsOut;
}

void TestSipTransfersByPeer::transferGoesOnInTheSameSession()
{
    QFETCH(bool, alicePlaces);
    QFETCH(Ending, ending);
    const int session = alicePlaces ? connectedCall() : answeredCall();
    QVERIFY(session > 0);
    // As dialled, or as the registrar gave it.
    const QString withBob = lastRecord(session).address;
    QVERIFY(withBob.startsWith(Bob));
    const auto carol = registeredPeer(m_Server, Carol, CarolPassword, Transport::Udp);
    QVERIFY(carol);
    QVERIFY(m_Bob->transfer(m_Server.addressOf(Carol)));

    // Alice's session calls Carol now, told as handed over by Bob.
    QTRY_VERIFY_WITH_TIMEOUT(lastRecord(session).address == shown(Carol), Timeout);
    CallRecord record = lastRecord(session);
    QCOMPARE(record.transferredFrom, withBob);
    QCOMPARE(record.state, int(Calling));
    QCOMPARE(record.incoming, false);
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QCOMPARE(carol->remoteAddress(), m_Server.addressOf(Alice));
    QVERIFY(carol->answer());
    QVERIFY(waitForState(session, Connected));
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    // The call with Bob is over and in the history; the session goes on.
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 1, Timeout);
    QCOMPARE(history().at(0).address, withBob);
    QCOMPARE(history().at(0).incoming, !alicePlaces);
    QCOMPARE(m_Ended->size(), 0);
    QCOMPARE(sessionsTold(), QSet<int>({session}));
    QCOMPARE(lastRecord(session).address, shown(Carol));

    switch (ending) {
    case Ending::AliceHangsUp:
        QCOMPARE(ask(Request::EndCall, {}, session), 0);
        break;
    case Ending::CarolHangsUp:
        QVERIFY(carol->hangUp());
        break;
    case Ending::AliceSignsOut:
        m_Alice->connection->signOut();
        break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QCOMPARE(m_Ended->first().first().toInt(), session);
    QTRY_VERIFY_WITH_TIMEOUT(carol->callStates().contains(SipPeer::CallState::Released), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 2, Timeout);
    const Vorn::History::Record withCarol = history().at(1);
    QCOMPARE(withCarol.address, shown(Carol));
    QCOMPARE(withCarol.incoming, false);
    QCOMPARE(withCarol.missed, false);
}

void TestSipTransfersByPeer::failedTransferLeavesTheCall()
{
    const int session = connectedCall();
    QVERIFY(session > 0);
    const auto carol = registeredPeer(m_Server, Carol, CarolPassword, Transport::Udp);
    QVERIFY(carol);
    QVERIFY(m_Bob->transfer(m_Server.addressOf(Carol)));
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QCOMPARE(lastRecord(session).address, shown(Carol));
    QVERIFY(carol->decline(486));
    // The session is the call with Bob again, which the library takes up again; the attempt is in the
    // history.
    QTRY_VERIFY_WITH_TIMEOUT(lastRecord(session).address == Bob, Timeout);
    QCOMPARE(lastRecord(session).transferredFrom, QString());
    QVERIFY(waitForState(session, Connected));
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 1, Timeout);
    QCOMPARE(history().at(0).address, shown(Carol));
    QCOMPARE(m_Ended->size(), 0);
    // Bob hears how it went.
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->transferState(), SipPeer::CallState::Error, Timeout);
    // The user's hanging up ends it.
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
}

void TestSipTransfersByPeer::transferElsewhereIsRefused_data()
{
    QTest::addColumn<QString>("target");
    // Filled in with the foreign host's port.
    QTest::newRow("another host") << QStringLiteral("sip:mallory@%1:%2").arg(ForeignHost);
    QTest::newRow("the domain with another host's port") << QStringLiteral("sip:carol@localhost:%2");
    QTest::newRow("the domain by way of another host")
        << QStringLiteral("sip:carol@localhost;maddr=%1").arg(ForeignHost) + QStringLiteral(";x=%2");
}

void TestSipTransfersByPeer::transferElsewhereIsRefused()
{
    QFETCH(QString, target);
    SipSender foreign(ForeignHost);
    QVERIFY(foreign.isBound());
    const int session = connectedCall();
    QVERIFY(session > 0);
    LogCapture log;
    QVERIFY(m_Bob->transfer(target.arg(foreign.port())));
    // Bob hears that it was refused; no call left for the host, and Alice's call with Bob stays.
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->transferState(), SipPeer::CallState::Error, Timeout);
    QVERIFY(foreign.requests().isEmpty());
    QCOMPARE(lastRecord(session).address, Bob);
    QCOMPARE(lastRecord(session).state, int(Connected));
    QCOMPARE(sessionsTold(), QSet<int>({session}));
    QCOMPARE(m_Bob->callState(), SipPeer::CallState::StreamsRunning);
    bool logged = false;
    for (const QString& message : log.messages())
        logged = logged || (message.contains(QLatin1String("transfer")) && message.contains(QLatin1String("refused")));
    QVERIFY2(logged, qPrintable(log.messages().join(QLatin1Char('\n'))));
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
}

QTEST_GUILESS_MAIN(TestSipTransfersByPeer)
#include "tst_sip_transfers_by_peer.moc"
