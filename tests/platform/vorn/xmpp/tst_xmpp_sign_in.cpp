/*
 * Runs the XMPP back end against a real private server that is started once and shared by the
 * tests. Each test gets a new Service, opens one or more Signing objects on it and judges the
 * outcome by the failure code, the result, the connection's phase and the recorded signals.
 * Signing::signIn returns true for a refused sign-in as well, so success shows only in failure()
 * being 0. The account outlives the individual tests, and cleanup brings the server back if a test
 * left it stopped. The unencrypted case talks to a bare socket server instead.
 */
#include "support/private_xmpp_server.h"
#include "support/xmpp_peer.h"
#include "vorn/presence/presence_data.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/xmpp/service.h"
#include "xmpp_signing.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QtTest>

#include <memory>

using Vorn::Backend::Connection;
using Vorn::Backend::RequestError;
using Vorn::Backend::SignInResult;
using Vorn::Presence::PresenceData;
using XmppTest::Signing;
using XmppTest::Wait;

namespace {

const QString AlicePassword = QStringLiteral("alice-secret");

// A loopback port nothing listens on.
int closedPort()
{
    // Listening without a port number makes the system choose a free one. The server closes as it
    // goes out of scope, after the number is read, so connecting to that port is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

// Signing in to one's own XMPP server through the back end: TLS, errors, tickets, reconnection.
class TestXmppSignIn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void signsInOverTls();
    void subSessionIsTheStream();
    void servicesAreDiscoveredOnce();
    void signInFailures_data();
    void signInFailures();
    void unencryptedStreamGetsNoPassword();
    void droppedStreamReconnectsWithTheTicket();
    void signOutForgetsTheTicket();

private:
    QString address() const { return XmppTest::loginAddress(m_Server); }
    QString alice() const { return m_Server.jid(QStringLiteral("alice")); }

    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    // Bound to the object above, so it must stay declared after m_OwnServer: members are
    // initialised in declaration order. m_Service comes last and is therefore destroyed before the
    // server.
    PrivateXmppServer& m_Server = *m_OwnServer;
    std::unique_ptr<Vorn::Xmpp::Service> m_Service;
};

void TestXmppSignIn::initTestCase()
{
    QString error;
    QVERIFY2(m_Server.createAccount(QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
}

void TestXmppSignIn::init()
{
    // Needed before every test and data row, because the untrusted row of signInFailures withdraws
    // the trust. It has to precede any client the new service makes.
    m_Server.trustCaCertificate();
    m_Service = std::make_unique<Vorn::Xmpp::Service>();
}

void TestXmppSignIn::cleanup()
{
    m_Service.reset();
    m_Server.printLogIfFailed();
    // droppedStreamReconnectsWithTheTicket stops the server midway. If it fails before its own
    // restart, the tests after it would otherwise find no server.
    if (!m_Server.isRunning()) {
        QString error;
        QVERIFY2(m_Server.start(&error), qPrintable(error));
    }
}

void TestXmppSignIn::signsInOverTls()
{
    Signing signing(*m_Service, address());
    // The capital letter checks that the user comes back as the server's own jid for alice, not as
    // it was typed.
    QVERIFY(signing.signIn(QStringLiteral("Alice@localhost"), AlicePassword));
    QCOMPARE(signing.failure(), 0);
    const SignInResult result = signing.result();
    QCOMPARE(result.user, alice());
    QCOMPARE(result.displayName, QStringLiteral("alice"));
    QCOMPARE(result.services, QStringList {QStringLiteral("xmpp")});
    QCOMPARE(result.own.id, 0);
    QCOMPARE(result.own.imAddress(), alice());
    QCOMPARE(result.own.presenceState, int(PresenceData::Available));
    QVERIFY(!result.ticket.isEmpty());
    QVERIFY(!result.ticket.contains(AlicePassword));
    QCOMPARE(signing.connection->phase(), Connection::SignedIn);
    QVERIFY(XmppTest::xmppClientOf(*signing.connection)->isConnected());
}

void TestXmppSignIn::subSessionIsTheStream()
{
    using Vorn::Backend::Request;
    using Vorn::Sessions::SubSession;
    Signing signing(*m_Service, address());
    QVERIFY(signing.signIn(alice(), AlicePassword));
    QCOMPARE(signing.result().subSessionHosts, (QMap<int, QString> {{SubSession::XMPP, QUrl(address()).host()}}));
    // The comparison above would also hold if address() did not parse and both hosts were empty;
    // this rules that out.
    QVERIFY(!signing.result().subSessionHosts.value(SubSession::XMPP).isEmpty());
    // Stopping the stream would end the connection: both are refused, and the stream stays.
    for (const Request::Kind kind : {Request::StopSubSession, Request::StartSubSession}) {
        // ask() returning true means only that an answer came; the refusal itself is delivered in
        // error.
        int error = 0;
        QVERIFY(signing.ask(kind, {{QStringLiteral("type"), int(SubSession::XMPP)}}, nullptr, &error));
        QCOMPARE(error, int(RequestError::Refused));
    }
    QVERIFY(XmppTest::xmppClientOf(*signing.connection)->isConnected());
    QCOMPARE(signing.dropped.size(), 0);
}

void TestXmppSignIn::servicesAreDiscoveredOnce()
{
    Signing signing(*m_Service, address());
    // Each discovery question the client sent: its kind and whom it asked.
    QStringList questions;
    // Connected before signIn, since the questions are sent while signing in and earlier ones
    // would be missed.
    QObject::connect(XmppTest::xmppClientOf(*signing.connection), &QXmppClient::logMessage,
        [&questions](QXmppLogger::MessageType type, const QString& text) {
            // The log also carries received stanzas and text that is not a complete XML document,
            // which are skipped. Namespace processing is switched on by the true argument; without
            // it namespaceURI() would be empty and nothing would be counted.
            QDomDocument stanza;
            if (type != QXmppLogger::SentMessage || !stanza.setContent(text, true))
                return;
            const QDomElement iq = stanza.documentElement();
            const QDomElement query = iq.firstChildElement(QStringLiteral("query"));
            if (iq.tagName() == QLatin1String("iq") && iq.attribute(QStringLiteral("type")) == QLatin1String("get")
                && query.namespaceURI().startsWith(QLatin1String("http://jabber.org/protocol/disco#")))
                questions << query.namespaceURI().section(QLatin1Char('#'), 1) + QLatin1Char(' ')
                        + iq.attribute(QStringLiteral("to"));
        });
    QVERIFY(signing.signIn(alice(), AlicePassword));
    QVERIFY(!signing.signedIn.isEmpty());
    // Every domain found what it needs in the one discovery.
    QVERIFY(signing.sendsFiles());
    const QString domain = m_Server.domain();
    QCOMPARE(questions.count(QStringLiteral("items ") + domain), 1);
    QCOMPARE(questions.count(QStringLiteral("info ") + domain), 1);
    QCOMPARE(questions.count(QStringLiteral("info ") + alice()), 1);
    QCOMPARE(questions.count(QStringLiteral("info ") + QLatin1String(PrivateXmppServer::RoomService)), 1);
    QCOMPARE(questions.count(QStringLiteral("info ") + QLatin1String(PrivateXmppServer::UploadService)), 1);
    // removeDuplicates returns how many entries it removed, so 0 means that no question, including
    // those not named above, was sent twice. It alters the list and so comes after the counts.
    QCOMPARE(questions.removeDuplicates(), 0);
}

void TestXmppSignIn::signInFailures_data()
{
    QTest::addColumn<QString>("address"); // %1 the server's port, "closed" one nothing listens on
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<int>("error");

    const QString server = QStringLiteral("xmpp://127.0.0.1:%1");
    QTest::newRow("wrong password") << server << "wrong" << true << int(RequestError::AuthenticationFailed);
    // The password is right here, so only the missing trust can make the sign-in fail.
    QTest::newRow("certificate not trusted")
        << server << AlicePassword << false << int(RequestError::CertificateNotTrusted);
    // The .invalid domain is reserved and never resolves, so this fails at the name lookup, unlike
    // the next row, which reaches a host that refuses.
    QTest::newRow("unknown host") << "xmpp://no-such-host.invalid:%1" << AlicePassword << true
                                  << int(RequestError::NetworkUnreachable);
    QTest::newRow("connection refused") << "xmpp://127.0.0.1:closed" << AlicePassword << true
                                        << int(RequestError::ServerConnectionFailed);
}

void TestXmppSignIn::signInFailures()
{
    QFETCH(QString, address);
    QFETCH(QString, password);
    QFETCH(bool, trusted);
    QFETCH(int, error);

    // A client takes the authorities it trusts when it is made.
    if (!trusted)
        m_Server.distrustCaCertificate();
    address = address.contains(QLatin1String("closed"))
        ? address.replace(QStringLiteral("closed"), QString::number(closedPort()))
        : address.arg(m_Server.port());
    Signing signing(*m_Service, address);
    QVERIFY(signing.signIn(alice(), password));
    QCOMPARE(signing.signedIn.size(), 0);
    QCOMPARE(signing.failure(), error);
    QCOMPARE(signing.connection->phase(), Connection::Closed);
}

// A server that offers plain authentication without TLS: the client never authenticates.
void TestXmppSignIn::unencryptedStreamGetsNoPassword()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    connect(&server, &QTcpServer::newConnection, this, [&server, &received] {
        QTcpSocket* socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, &received] {
            // Taken before the new bytes are added, so the reply goes out once, on the read that
            // completes the opening tag. If "<stream:st" arrives first and "ream" next, the first
            // read returns and the second answers; later reads find it opened.
            const bool opened = received.contains("<stream:stream");
            received += socket->readAll();
            if (opened || !received.contains("<stream:stream"))
                return;
            // The features offer PLAIN and no STARTTLS, so the client could go on only by sending
            // the password in the clear.
            socket->write("<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                          "xmlns:stream='http://etherx.jabber.org/streams' id='s1' from='localhost' version='1.0'>"
                          "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                          "<mechanism>PLAIN</mechanism></mechanisms></stream:features>");
        });
    });
    Signing signing(*m_Service, QStringLiteral("xmpp://127.0.0.1:%1").arg(server.serverPort()));
    QVERIFY(signing.signIn(alice(), AlicePassword));
    QCOMPARE(signing.failure(), int(RequestError::ServerConnectionFailed));
    // Shows that the client did reach the server and open a stream; with nothing received, the
    // absence checks below would pass without proving anything.
    QVERIFY2(received.contains("<stream:stream"), received.constData());
    // The prefix covers both SASL's auth element and the authenticate element of SASL 2.
    QVERIFY2(!received.contains("<auth"), received.constData());
    QVERIFY(!received.contains(AlicePassword.toLatin1().toBase64()));
}

void TestXmppSignIn::droppedStreamReconnectsWithTheTicket()
{
    Signing first(*m_Service, address());
    QVERIFY(first.signIn(alice(), AlicePassword));
    const QString ticket = first.result().ticket;
    QVERIFY(!ticket.isEmpty());

    m_Server.stop();
    QVERIFY(first.dropped.wait(Wait));
    // A lost stream is reported as dropped, not as signed out, which is what leaves the ticket
    // usable below.
    QCOMPARE(first.signedOut.size(), 0);

    // While the server is away the session's tries fail; then it is back.
    Signing away(*m_Service, address());
    // The last argument marks the second one as a ticket instead of a password. The ticket must
    // survive this failed try, as it is used again once the server is back.
    QVERIFY(away.signIn(alice(), ticket, true));
    QCOMPARE(away.failure(), int(RequestError::ServerConnectionFailed));
    QString error;
    QVERIFY2(m_Server.start(&error), qPrintable(error));

    // Tried before the real ticket, so it also shows that a wrong one does not spoil the right
    // one.
    Signing wrongTicket(*m_Service, address());
    QVERIFY(wrongTicket.signIn(alice(), QStringLiteral("not-the-ticket"), true));
    QCOMPARE(wrongTicket.failure(), int(RequestError::AuthenticationFailed));

    Signing again(*m_Service, address());
    QVERIFY(again.signIn(alice(), ticket, true));
    QCOMPARE(again.failure(), 0);
    QCOMPARE(again.result().user, alice());
    // Reconnecting hands back the same ticket, so a copy kept from the first sign-in stays good.
    QCOMPARE(again.result().ticket, ticket);
}

void TestXmppSignIn::signOutForgetsTheTicket()
{
    Signing signing(*m_Service, address());
    QVERIFY(signing.signIn(alice(), AlicePassword));
    const QString ticket = signing.result().ticket;
    signing.connection->signOut();
    // Signing out finishes asynchronously; the ticket is tried again only after it has been
    // reported.
    QVERIFY(signing.signedOut.wait(Wait));
    QCOMPARE(signing.dropped.size(), 0);

    Signing later(*m_Service, address());
    QVERIFY(later.signIn(alice(), ticket, true));
    // The server is up and the account unchanged, so the refusal comes from the ticket, which
    // worked after a mere drop in the previous test.
    QCOMPARE(later.failure(), int(RequestError::AuthenticationFailed));
}

// Supplies a main() with an event loop but no GUI. The .moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestXmppSignIn)
#include "tst_xmpp_sign_in.moc"
