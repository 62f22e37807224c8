#include "outage_fixture.h"

// Outages ridden out: a server's restart, a link cut for a moment, a stream gone silent, and no
// chat message lost or doubled by a stream that went (what came before the sign-in:
// tst_xmpp_outage_history).

using Data = Vorn::Data::Message::Data;
class TestXmppOutage : public OutageFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { initFixture(); }
    void init() { initSession(); }
    void cleanup() { cleanupSession(); }
    void cleanupTestCase() { cleanupFixture(); }
    void serverRestartIsRiddenOut();
    void shortCutLosesNothing();
    void lostStreamLosesNoMessage_data();
    void lostStreamLosesNoMessage();
    void silentStreamIsNoticed();
};

void TestXmppOutage::serverRestartIsRiddenOut()
{
    QVERIFY(signInWithChat());
    QSignalSpy reconnecting(m_Session.get(), &SessionManagerBase::reconnectionStateChanged);
    QSignalSpy failed(m_Session.get(), &SessionManager::failed);
    QSignalSpy closed(m_Session.get(), &SessionManager::closed);

    // The server goes away, and stays away while the session tries nine times.
    m_Relay->setMode(TcpRelay::Mode::Refusing);
    m_Server.stop();
    QVERIFY(waitForState(SessionManagerBase::Reconnecting));
    QCOMPARE(reconnecting.value(0).value(1).toBool(), true);
    const int before = m_Relay->arrivals().size();
    QTRY_VERIFY_WITH_TIMEOUT(m_Relay->arrivals().size() >= before + 9, XmppPeer::Timeout);
    const QList<qint64> arrivals = m_Relay->arrivals().mid(before, 9);
    // The waits double from the first up to the longest, each shortened by at most the jitter's
    // share; once at the longest they stay there.
    int base = FirstDelay * 2; // the first try came after the first wait
    qint64 capped = 0;
    int cappedWaits = 0;
    for (int i = 1; i < arrivals.size(); ++i, base = qMin(base * 2, LongestDelay)) {
        const qint64 wait = arrivals.at(i) - arrivals.at(i - 1);
        QVERIFY2(
            wait >= qint64(base * (1 - Jitter)) - 5, qPrintable(QStringLiteral("wait %1: %2 ms").arg(i).arg(wait)));
        if (base == LongestDelay) {
            capped += wait;
            ++cappedWaits;
        }
    }
    QCOMPARE(cappedWaits, 7);
    // Still doubling, the seven would take more than 50 s.
    QVERIFY2(capped < cappedWaits * LongestDelay + 2000, qPrintable(QString::number(capped)));
    QVERIFY(failed.isEmpty());
    QVERIFY(closed.isEmpty());
    QCOMPARE(m_Session->getCommsSessionController()->commsList().size(), 1);

    // The server is back; bob writes before the user's session is.
    QString error;
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Bob = std::make_unique<XmppPeer>();
    QVERIFY2(m_Bob->signIn(m_Server, QStringLiteral("bob"), Password, &error), qPrintable(error));
    m_Bob->sendChat(m_AliceJid, QStringLiteral("While you were away"));
    QVERIFY(m_Bob->sync());
    QCOMPARE(m_Session->getState(), SessionManagerBase::Reconnecting);

    m_Relay->setMode(TcpRelay::Mode::Forwarding);
    QVERIFY(waitForState(SessionManagerBase::SignedIn));
    QCOMPARE(reconnecting.last().value(1).toBool(), false);
    QCOMPARE(m_Session->getSubSession(SubSession::XMPP)->getState(), SubSession::Connected);
    // The open chat has what came meanwhile and goes on both ways.
    QCOMPARE(m_Session->getCommsSessionController()->commsList().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(chatShows(m_Chat, QStringLiteral("While you were away")), XmppPeer::Timeout);
    m_Chat->sendMessage(QStringLiteral("Back again"));
    QVERIFY(m_Bob->waitForMessage(m_AliceJid, QStringLiteral("Back again")));
    m_Bob->sendChat(m_AliceJid, QStringLiteral("Welcome back"));
    QTRY_VERIFY_WITH_TIMEOUT(chatShows(m_Chat, QStringLiteral("Welcome back")), XmppPeer::Timeout);
    QVERIFY(failed.isEmpty());
    QVERIFY(closed.isEmpty());
}

void TestXmppOutage::shortCutLosesNothing()
{
    QVERIFY(signInWithChat());
    QSignalSpy finished(m_Session.get(), &SessionManagerBase::reconnectingFinished);

    // The link goes for a moment; bob writes before the session is back.
    m_Relay->setMode(TcpRelay::Mode::Refusing);
    m_Relay->cutAll();
    QVERIFY(waitForState(SessionManagerBase::Reconnecting));
    QCOMPARE(m_Session->getSubSession(SubSession::XMPP)->getState(), SubSession::Reconnecting);
    m_Bob->sendChat(m_AliceJid, QStringLiteral("In the gap"));
    QVERIFY(m_Bob->sync());

    m_Relay->setMode(TcpRelay::Mode::Forwarding);
    QVERIFY(finished.wait(XmppPeer::Timeout));
    QCOMPARE(m_Session->getState(), SessionManagerBase::SignedIn);
    QCOMPARE(m_Session->getSubSession(SubSession::XMPP)->getState(), SubSession::Connected);
    QTRY_VERIFY_WITH_TIMEOUT(chatShows(m_Chat, QStringLiteral("In the gap")), XmppPeer::Timeout);
    m_Chat->sendMessage(QStringLiteral("Got it"));
    QVERIFY(m_Bob->waitForMessage(m_AliceJid, QStringLiteral("Got it")));
}

void TestXmppOutage::lostStreamLosesNoMessage_data()
{
    QTest::addColumn<bool>("serverSideOnly");
    QTest::addColumn<int>("finalStatus");
    // The user's message never reaches the server: sent again, and the party confirms it.
    QTest::newRow("lost both ways") << false << int(Data::Sent | Data::Delivered);
    // It reaches the server, whose answer is lost: not sent again; the party's receipt went to the
    // lost stream.
    QTest::newRow("lost on the way back") << true << int(Data::Sent);
}

void TestXmppOutage::lostStreamLosesNoMessage()
{
    QFETCH(bool, serverSideOnly);
    QFETCH(int, finalStatus);
    // Each row's texts are its own. The server may hand a row's new sign-in what it kept of the row
    // before: a message routed to that row's lost stream, put in the offline store only after the
    // reconnection had emptied it, comes to the next sign-in as any offline message does (a new
    // session has no record of what an earlier one showed).
    const QString row = QStringLiteral(" (%1)").arg(QLatin1String(QTest::currentDataTag()));
    const QString justBefore = QStringLiteral("Just before") + row;
    const QString unanswered = QStringLiteral("Unanswered") + row;
    const QString inTheGap = QStringLiteral("In the gap") + row;
    const QString later = QStringLiteral("Later") + row;
    const QString laterToo = QStringLiteral("Later too") + row;
    QVERIFY(signInWithChat());
    QSignalSpy finished(m_Session.get(), &SessionManagerBase::reconnectingFinished);

    // The link stops carrying data while its connection stays open, as a network that went away
    // does, and new connections are turned away until it is back.
    serverSideOnly ? m_Relay->silenceServerSide() : m_Relay->silenceAll();
    m_Relay->setMode(TcpRelay::Mode::Refusing);
    // The server passes bob's message on to the user's stream, which loses it.
    const QString beforeId = m_Bob->sendChat(m_AliceJid, justBefore);
    QVERIFY(m_Bob->sync());
    m_Chat->sendMessage(unanswered);
    QCOMPARE(chatMessages(m_Chat, unanswered).value(0).status(), int(Data::Pending));
    QVERIFY(waitForState(SessionManagerBase::Reconnecting));
    // The user's message went with the stream as far as the program knows.
    QTRY_COMPARE_WITH_TIMEOUT(
        chatMessages(m_Chat, unanswered).value(0).status(), int(Data::TimedOut), XmppPeer::Timeout);
    const QString gapId = m_Bob->sendChat(m_AliceJid, inTheGap);
    QVERIFY(m_Bob->sync());
    // Nothing told bob that the user has what never reached the program.
    QVERIFY(!m_Bob->receipts().contains(beforeId));

    m_Relay->setMode(TcpRelay::Mode::Forwarding);
    QVERIFY(finished.wait(XmppPeer::Timeout));
    QCOMPARE(m_Session->getState(), SessionManagerBase::SignedIn);
    QTRY_VERIFY_WITH_TIMEOUT(chatShows(m_Chat, justBefore), XmppPeer::Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(chatShows(m_Chat, inTheGap), XmppPeer::Timeout);
    QVERIFY(m_Bob->waitForMessage(m_AliceJid, unanswered));
    QTRY_COMPARE_WITH_TIMEOUT(chatMessages(m_Chat, unanswered).value(0).status(), finalStatus, XmppPeer::Timeout);
    QVERIFY(m_Bob->waitForReceipt(beforeId));
    QVERIFY(m_Bob->waitForReceipt(gapId));

    // Once everything before has gone both ways, each message is there once (bob's ids tell a
    // repeat of his message from another one).
    m_Chat->sendMessage(later);
    QVERIFY(m_Bob->waitForMessage(m_AliceJid, later));
    m_Bob->sendChat(m_AliceJid, laterToo);
    QTRY_VERIFY_WITH_TIMEOUT(chatShows(m_Chat, laterToo), XmppPeer::Timeout);
    const QString sent = QStringLiteral("; bob's ids: %1 %2, %3 %4").arg(justBefore, beforeId, inTheGap, gapId);
    for (const QString& text : {QStringLiteral("Hello"), justBefore, inTheGap, unanswered, later})
        QVERIFY2(chatMessages(m_Chat, text).size() == 1, qPrintable(shownWithIds(m_Chat, text) + sent));
    const QList<QXmppMessage>& received = m_Bob->messages();
    QCOMPARE(std::count_if(received.cbegin(), received.cend(),
                 [&unanswered](const QXmppMessage& message) { return message.body() == unanswered; }),
        1);
    QCOMPARE(m_Bob->receipts().count(beforeId), 1);
    QCOMPARE(m_Bob->receipts().count(gapId), 1);
}

void TestXmppOutage::silentStreamIsNoticed()
{
    QVERIFY(signInWithChat());
    QSignalSpy finished(m_Session.get(), &SessionManagerBase::reconnectingFinished);
    QSignalSpy reconnecting(m_Session.get(), &SessionManagerBase::reconnectionStateChanged);

    // The stream carries nothing any more while its connection stays open.
    m_Relay->silenceAll();
    QTRY_VERIFY_WITH_TIMEOUT(!reconnecting.isEmpty(), XmppPeer::Timeout);
    QCOMPARE(reconnecting.first().value(1).toBool(), true);
    QVERIFY(!m_Session->isConnected());

    // A new connection gets through: signed in again, and the chat goes on.
    QVERIFY(finished.wait(XmppPeer::Timeout));
    QCOMPARE(m_Session->getState(), SessionManagerBase::SignedIn);
    m_Bob->sendChat(m_AliceJid, QStringLiteral("Still there?"));
    QTRY_VERIFY_WITH_TIMEOUT(chatShows(m_Chat, QStringLiteral("Still there?")), XmppPeer::Timeout);
}

QTEST_GUILESS_MAIN(TestXmppOutage)
#include "tst_xmpp_outage.moc"
