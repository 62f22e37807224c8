#include "outage_fixture.h"

#include "vorn/xmpp/stream_management_off.h"

#include <QXmppClient.h>
#include <QXmppLogger.h>

// What came before the sign-in stays history when a stream is lost: it is not shown again as if it
// came in the gap.
class TestXmppOutageHistory : public OutageFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { initFixture(); }
    void init() { initSession(); }
    void cleanup() { cleanupSession(); }
    void cleanupTestCase() { cleanupFixture(); }
    void streamLostBeforeTheArchiveAnswersShowsNoHistory();
};

void TestXmppOutageHistory::streamLostBeforeTheArchiveAnswersShowsNoHistory()
{
    // The stream lasts until the test cuts it.
    m_Service->setOptions({30, 15});
    // The first stream's question to the archive (where it ends) never reaches the server; what
    // the server sends still comes.
    TcpRelay* relay = m_Relay.get();
    auto asked = std::make_shared<bool>(false);
    m_Service->onConnection = [relay, asked](Vorn::Xmpp::Connection& connection) {
        QObject::connect(connection.xmppClient(), &QXmppLoggable::logMessage, relay,
            [relay, asked](QXmppLogger::MessageType type, const QString& text) {
                if (type == QXmppLogger::SentMessage && !*asked && text.contains(QLatin1String("<query"))
                    && text.contains(QLatin1String("urn:xmpp:mam:2"))) {
                    *asked = true;
                    relay->silenceClientSide();
                }
            });
    };
    // While the session signs in, the user's other client is given a message, and goes (without
    // stream management, so that the server keeps nothing of it for the next stream).
    m_Relay->setMode(TcpRelay::Mode::Holding);
    QVERIFY(signInWithChat([this] {
        QString error;
        XmppPeer other;
        other.client().insertExtension(0, new Vorn::Xmpp::StreamManagementOff);
        if (!QTest::qWaitFor([this] { return !m_Relay->arrivals().isEmpty(); }, XmppPeer::Timeout)
            || !other.signIn(m_Server, QStringLiteral("alice"), Password, &error))
            return false;
        m_Bob->sendChat(m_AliceJid, QStringLiteral("Before the sign-in"));
        if (!other.waitForMessage(m_BobJid, QStringLiteral("Before the sign-in")))
            return false;
        m_Relay->setMode(TcpRelay::Mode::Forwarding);
        return true;
    }));
    QVERIFY(*asked);

    // What the user writes goes nowhere; the stream is lost, and bob writes meanwhile.
    m_Chat->sendMessage(QStringLiteral("Unanswered"));
    m_Relay->setMode(TcpRelay::Mode::Refusing);
    m_Relay->cutAll();
    QVERIFY(waitForState(SessionManagerBase::Reconnecting));
    m_Bob->sendChat(m_AliceJid, QStringLiteral("In the gap"));
    QVERIFY(m_Bob->sync());
    QSignalSpy finished(m_Session.get(), &SessionManagerBase::reconnectingFinished);
    m_Relay->setMode(TcpRelay::Mode::Forwarding);
    QVERIFY(finished.wait(XmppPeer::Timeout));

    // The user's message is sent again once the archive has been read: what came before the
    // sign-in is not shown as if it came in the gap; what came meanwhile is, once.
    QVERIFY(m_Bob->waitForMessage(m_AliceJid, QStringLiteral("Unanswered")));
    QTRY_VERIFY_WITH_TIMEOUT(chatShows(m_Chat, QStringLiteral("In the gap")), XmppPeer::Timeout);
    QVERIFY2(!chatShows(m_Chat, QStringLiteral("Before the sign-in")),
        qPrintable(shownWithIds(m_Chat, QStringLiteral("Before the sign-in"))));
    for (const QString& text : {QStringLiteral("Hello"), QStringLiteral("In the gap"), QStringLiteral("Unanswered")})
        QVERIFY2(chatMessages(m_Chat, text).size() == 1, qPrintable(shownWithIds(m_Chat, text)));
}

QTEST_GUILESS_MAIN(TestXmppOutageHistory)
#include "tst_xmpp_outage_history.moc"
