#include "kamailio_users.h"
#include "support/backend_signing.h"
#include "support/log_capture.h"
#include "support/private_xmpp_server.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/paired_service.h"
#include "vorn/backend/sessions/reconnect_backoff.h"
#include "vorn/backend/sub_session_type.h"
#include "vorn/sip/dialog_info.h"
#include "vorn/sip/service.h"
#include "vorn/xmpp/service.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using Transport = PrivateKamailio::Transport;
using Vorn::Backend::Connection;
using Vorn::Backend::PairedService;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Backend::SignInResult;
using Vorn::Backend::SubSessionType;
using Vorn::Sip::LineState;
using namespace kamailio_users;
using BackendTest::Signing;

namespace {

// Whose password the XMPP server holds for Alice: the same as the registrar's, or another.
const QString OtherPassword = QStringLiteral("another-secret");
// Carol has an XMPP account whose password the registrar does not take; Dave has no XMPP account.
const QString CarolsXmppPassword = QStringLiteral("carol-chat-secret");

int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// The waits between the tries to reach an unreachable registrar, short for the tests.
const Vorn::Sessions::ReconnectBackoff::Figures CallsRetry {100, 400, 0.25};

// A port that takes every connection and closes it at once, noting when each came: a registrar
// that never answers.
class ClosingServer : public QTcpServer
{
public:
    ClosingServer()
    {
        m_Clock.start();
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                arrivals.append(m_Clock.elapsed());
                socket->abort();
                socket->deleteLater();
            }
        });
    }
    QList<qint64> arrivals;

private:
    QElapsedTimer m_Clock;
};

// Whether chat still carries a request: the status text is published without an error.
bool chatAnswers(Signing& signing, const QString& text)
{
    int error = -1;
    return signing.ask(Request::PublishStatusText, {{QStringLiteral("text"), text}}, nullptr, &error) && error == 0;
}

} // namespace

// One sign-in to a private XMPP server and a private Kamailio at once (PairedService): both
// sub-sessions come up, requests reach the service that carries them, each sub-session tells its
// own state, and what a refusal or an unreachable server of either means.
class TestPairedSignIn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneSignInOpensChatAndCalls();
    void refusalByEitherRefusesTheSignIn_data();
    void refusalByEitherRefusesTheSignIn();
    void registrarUnreachableLeavesCallsDown();
    void registrarAwayIsOnlyTheCallsSubSession();
    void registrarAppearingAfterSignInBringsCallsUp();
    void unreachableRegistrarIsTriedAfterGrowingWaits_data();
    void unreachableRegistrarIsTriedAfterGrowingWaits();
    void reconnectionSignsInBothWithTheTicket();

private:
    QString address(int sipPort) const
    {
        return QStringLiteral("xmpp://%1:%2 sip://localhost:%3;transport=tcp")
            .arg(m_Xmpp.host())
            .arg(m_Xmpp.port())
            .arg(sipPort);
    }
    QString address() const { return address(m_Kamailio.port(Transport::Tcp)); }
    // Alice watches Bob's line in the busy lamp.
    QString watchingAddress() const { return address() + QStringLiteral(";watch=") + Bob; }
    QString alice() const { return m_Xmpp.jid(Alice); }

    PrivateKamailio m_Kamailio;
    const std::unique_ptr<PrivateXmppServer> m_OwnXmpp = PrivateXmppServer::make();
    PrivateXmppServer& m_Xmpp = *m_OwnXmpp;
    std::unique_ptr<Vorn::Xmpp::Service> m_Chat;
    std::unique_ptr<Vorn::Sip::Service> m_Calls;
    std::unique_ptr<PairedService> m_Service;
};

void TestPairedSignIn::initTestCase()
{
    QString error;
    // A presence server too, for the busy lamp's lines.
    m_Kamailio.setPresence(true);
    QVERIFY2(startWithUsers(m_Kamailio, &error), qPrintable(error));
    QVERIFY2(m_Xmpp.createAccount(Alice, AlicePassword, &error), qPrintable(error));
    QVERIFY2(m_Xmpp.createAccount(Carol, CarolsXmppPassword, &error), qPrintable(error));
    QVERIFY2(m_Xmpp.start(&error), qPrintable(error));
}

void TestPairedSignIn::init()
{
    m_Xmpp.trustCaCertificate();
    m_Chat = std::make_unique<Vorn::Xmpp::Service>();
    m_Calls = std::make_unique<Vorn::Sip::Service>();
    Vorn::Sip::Service::Options options;
    options.core.bindAddress = QLatin1String(PrivateKamailio::Host);
    options.core.mediaFiles = true;
    options.registration.expiry = 4;
    options.registration.retryDelay = 200;
    options.registration.maxRetryDelay = 1000;
    m_Calls->setOptions(options);
    m_Service = std::make_unique<PairedService>(m_Chat.get(), m_Calls.get());
    m_Service->setCallsRetry(CallsRetry);
}

void TestPairedSignIn::cleanup()
{
    m_Service.reset();
    m_Calls.reset();
    m_Chat.reset();
    m_Kamailio.printLogIfFailed();
    m_Xmpp.printLogIfFailed();
    QString error;
    if (!m_Kamailio.isRunning())
        QVERIFY2(m_Kamailio.start(&error), qPrintable(error));
}

void TestPairedSignIn::oneSignInOpensChatAndCalls()
{
    const qint64 mark = m_Kamailio.logMark();
    Signing signing(*m_Service, watchingAddress(), QStringLiteral("XMPP and SIP"));
    QVERIFY(signing.signIn(alice(), AlicePassword));
    QCOMPARE(signing.failure(), 0);
    const SignInResult result = signing.result();
    QVERIFY(result.hasService(QStringLiteral("xmpp")));
    QVERIFY(result.hasService(QStringLiteral("sip")));
    QCOMPARE(result.subSessionsDown, QList<int>());
    QCOMPARE(result.subSessionHosts.value(SubSessionType::Sip), QStringLiteral("localhost"));
    QVERIFY(!result.subSessionHosts.value(SubSessionType::Xmpp).isEmpty());
    QCOMPARE(
        result.own.properties.value(Vorn::Contacts::Properties::Uri).toString(), QStringLiteral("sip:alice@localhost"));
    QCOMPARE(PairedService::splitTicket(result.ticket).size(), 2);
    // One registration, which may have been renewed already.
    QCOMPARE(m_Kamailio.newRegistrationsOf(Alice, mark), 1);
    // The busy lamp is the calls service's.
    QVERIFY(result.busyLamp);
    QCOMPARE(result.busyLampLines.size(), 1);
    QCOMPARE(result.busyLampLines.value(0).toMap().value(QStringLiteral("number")).toString(), Bob);

    // A call goes over SIP: Bob's phone rings with Alice's call.
    const auto bob = registeredPeer(m_Kamailio, Bob, BobPassword, Transport::Udp);
    QVERIFY(bob);
    QSignalSpy calls(signing.connection.get(), &Connection::callChanged);
    QVariant session;
    int error = -1;
    QVERIFY(signing.ask(Request::StartCall,
        {{QStringLiteral("addresses"), QStringList {Bob}}, {QStringLiteral("media"), QStringLiteral("audio")}},
        &session, &error));
    QCOMPARE(error, 0);
    QTRY_COMPARE_WITH_TIMEOUT(bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QVERIFY(!calls.isEmpty());
    QVERIFY(bob->hangUp());
    // The status text goes over XMPP and is answered there.
    QVariant text;
    QVERIFY(signing.ask(
        Request::PublishStatusText, {{QStringLiteral("text"), QStringLiteral("in the lab")}}, &text, &error));
    QCOMPARE(error, 0);
    QCOMPARE(text.toString(), QStringLiteral("in the lab"));

    // Signed out of both: the registrar knows Alice no more.
    QTRY_COMPARE_WITH_TIMEOUT(bob->callState(), SipPeer::CallState::Released, Timeout);
    QSignalSpy signedOut(signing.connection.get(), &Connection::signedOut);
    signing.connection->signOut();
    QTRY_COMPARE_WITH_TIMEOUT(signedOut.size(), 1, Timeout);
    QVERIFY(bob->call(m_Kamailio.addressOf(Alice)));
    QTRY_VERIFY_WITH_TIMEOUT(bob->callStates().contains(SipPeer::CallState::Error), Timeout);
    QCOMPARE(bob->callEndStatus(), 404);
}

void TestPairedSignIn::refusalByEitherRefusesTheSignIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("refused by both") << Alice << OtherPassword;
    // Carol's XMPP password is not her SIP one: the registrar refuses it.
    QTest::newRow("refused by the registrar") << Carol << CarolsXmppPassword;
    // Dave has no XMPP account: the chat server refuses his SIP password.
    QTest::newRow("refused by the chat server") << Dave << DavePassword;
}

void TestPairedSignIn::refusalByEitherRefusesTheSignIn()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    Signing signing(*m_Service, address(), QStringLiteral("XMPP and SIP"));
    QVERIFY(signing.signIn(m_Xmpp.jid(user), password));
    QCOMPARE(signing.failure(), int(RequestError::AuthenticationFailed));
    QVERIFY(signing.signedIn.isEmpty());
}

void TestPairedSignIn::registrarUnreachableLeavesCallsDown()
{
    Signing signing(*m_Service, address(closedPort()), QStringLiteral("XMPP and SIP"));
    QVERIFY(signing.signIn(alice(), AlicePassword));
    QCOMPARE(signing.failure(), 0);
    const SignInResult result = signing.result();
    QVERIFY(result.hasService(QStringLiteral("xmpp")));
    QVERIFY(result.hasService(QStringLiteral("sip")));
    QCOMPARE(result.subSessionsDown, QList<int> {SubSessionType::Sip});
    // A call has nothing to go over.
    QCOMPARE(
        signing.connection->send(Request::StartCall,
            {{QStringLiteral("addresses"), QStringList {Bob}}, {QStringLiteral("media"), QStringLiteral("audio")}}),
        0);
    QVERIFY(chatAnswers(signing, QStringLiteral("chat only")));
}

void TestPairedSignIn::registrarAwayIsOnlyTheCallsSubSession()
{
    Signing signing(*m_Service, address(), QStringLiteral("XMPP and SIP"));
    QSignalSpy subSessions(signing.connection.get(), &Connection::subSessionChanged);
    QVERIFY(signing.signIn(alice(), AlicePassword));
    QCOMPARE(signing.failure(), 0);
    m_Kamailio.stop();
    QTRY_COMPARE_WITH_TIMEOUT(subSessions.size(), 1, Timeout);
    QCOMPARE(subSessions.last(), (QList<QVariant> {int(SubSessionType::Sip), false}));
    // Chat goes on meanwhile.
    QVERIFY(chatAnswers(signing, QStringLiteral("calls away")));
    QString failure;
    QVERIFY2(m_Kamailio.start(&failure), qPrintable(failure));
    QTRY_COMPARE_WITH_TIMEOUT(subSessions.size(), 2, Timeout);
    QCOMPARE(subSessions.last(), (QList<QVariant> {int(SubSessionType::Sip), true}));
    QCOMPARE(signing.connection->phase(), Connection::SignedIn);
    QCOMPARE(signing.dropped.size(), 0);
}

// Calls that sign in late come up, and tell first what their sign-in carries, as the sign-in result
// would have: the user's SIP address, the calls' host and the busy lamp's lines, whose states follow
// from then on.
void TestPairedSignIn::registrarAppearingAfterSignInBringsCallsUp()
{
    m_Kamailio.stop();
    Signing signing(*m_Service, watchingAddress(), QStringLiteral("XMPP and SIP"));
    QSignalSpy subSessions(signing.connection.get(), &Connection::subSessionChanged);
    QSignalSpy details(signing.connection.get(), &Connection::subSessionSignedIn);
    QSignalSpy lines(signing.connection.get(), &Connection::busyLampLineChanged);
    // How many details had come when calls came up.
    int detailsWhenUp = -1;
    connect(signing.connection.get(), &Connection::subSessionChanged, this, [&](int, bool up) {
        if (up)
            detailsWhenUp = details.size();
    });
    QVERIFY(signing.signIn(alice(), AlicePassword));
    QCOMPARE(signing.failure(), 0);
    QCOMPARE(signing.result().subSessionsDown, QList<int> {SubSessionType::Sip});
    QVERIFY(!signing.result().busyLamp);
    QVERIFY(!signing.result().own.properties.contains(Vorn::Contacts::Properties::Uri));
    // Told as a lost registration is, for the banner.
    QTRY_COMPARE_WITH_TIMEOUT(subSessions.size(), 1, Timeout);
    QCOMPARE(subSessions.last(), (QList<QVariant> {int(SubSessionType::Sip), false}));

    QString failure;
    QVERIFY2(m_Kamailio.start(&failure), qPrintable(failure));
    QTRY_COMPARE_WITH_TIMEOUT(subSessions.size(), 2, Timeout);
    QCOMPARE(subSessions.last(), (QList<QVariant> {int(SubSessionType::Sip), true}));
    QCOMPARE(signing.connection->phase(), Connection::SignedIn);
    QCOMPARE(signing.dropped.size(), 0);
    QCOMPARE(details.size(), 1);
    QCOMPARE(detailsWhenUp, 1);
    QCOMPARE(details.first().at(0).toInt(), int(SubSessionType::Sip));
    const auto late = details.first().at(1).value<SignInResult>();
    QVERIFY(late.hasService(QStringLiteral("sip")));
    QCOMPARE(late.subSessionHosts.value(SubSessionType::Sip), QStringLiteral("localhost"));
    QCOMPARE(
        late.own.properties.value(Vorn::Contacts::Properties::Uri).toString(), QStringLiteral("sip:alice@localhost"));
    QVERIFY(late.ticket.isEmpty());
    QVERIFY(late.busyLamp);
    QCOMPARE(late.busyLampLines.size(), 1);
    const QVariantMap line = late.busyLampLines.value(0).toMap();
    QCOMPARE(line.value(QStringLiteral("number")).toString(), Bob);

    // Calls go now, and chat still does; Bob's line follows Alice's call to him.
    const auto lineState
        = [&] { return (lines.isEmpty() ? line : lines.last().at(0).toMap()).value(QStringLiteral("state")).toInt(); };
    QTRY_COMPARE_WITH_TIMEOUT(lineState(), int(LineState::Available), Timeout);
    const auto bob = registeredPeer(m_Kamailio, Bob, BobPassword, Transport::Udp);
    QVERIFY(bob);
    QVariant session;
    int error = -1;
    QVERIFY(signing.ask(Request::StartCall,
        {{QStringLiteral("addresses"), QStringList {Bob}}, {QStringLiteral("media"), QStringLiteral("audio")}},
        &session, &error));
    QCOMPARE(error, 0);
    QTRY_COMPARE_WITH_TIMEOUT(bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(lineState(), int(LineState::Ringing), Timeout);
    QVERIFY(bob->answer());
    QTRY_COMPARE_WITH_TIMEOUT(lineState(), int(LineState::Busy), Timeout);
    QVERIFY(bob->hangUp());
    QTRY_COMPARE_WITH_TIMEOUT(lineState(), int(LineState::Available), Timeout);
    QVERIFY(chatAnswers(signing, QStringLiteral("calls back")));
    QCOMPARE(details.size(), 1);

    // The session's ticket is still the sign-in's: a reconnection with it signs in to calls too.
    const QString ticket = signing.result().ticket;
    QVERIFY(!ticket.contains(AlicePassword));
    Signing again(*m_Service, watchingAddress(), QStringLiteral("XMPP and SIP"));
    QVERIFY(again.signIn(alice(), ticket, true));
    QCOMPARE(again.failure(), 0);
    QCOMPARE(again.result().subSessionsDown, QList<int>());
    QVERIFY(!again.result().own.properties.value(Vorn::Contacts::Properties::Uri).toString().isEmpty());
    QVERIFY(again.result().busyLamp);
}

void TestPairedSignIn::unreachableRegistrarIsTriedAfterGrowingWaits_data()
{
    QTest::addColumn<QString>("transport");
    // The connections that come before the waits have stopped growing for certain, and those seen
    // in all.
    QTest::addColumn<int>("whileGrowing");
    QTest::addColumn<int>("connections");
    // Whether each try is one connection, so that the waits show between them.
    QTest::addColumn<bool>("oneATry");
    // The handshake of the registrar's certificate fails.
    QTest::newRow("tls") << QStringLiteral("tls") << 5 << 8 << true;
    // The registration's connection closes before an answer; the library may connect again within
    // a try.
    QTest::newRow("tcp") << QStringLiteral("tcp") << 7 << 9 << false;
}

void TestPairedSignIn::unreachableRegistrarIsTriedAfterGrowingWaits()
{
    QFETCH(QString, transport);
    QFETCH(int, whileGrowing);
    QFETCH(int, connections);
    QFETCH(bool, oneATry);
    ClosingServer registrar;
    const QString address = QStringLiteral("xmpp://%1:%2 sip://localhost:%3;transport=%4")
                                .arg(m_Xmpp.host())
                                .arg(m_Xmpp.port())
                                .arg(registrar.serverPort())
                                .arg(transport);
    LogCapture log;
    Signing signing(*m_Service, address, QStringLiteral("XMPP and SIP"));
    QSignalSpy subSessions(signing.connection.get(), &Connection::subSessionChanged);
    QVERIFY(signing.signIn(alice(), AlicePassword));
    QCOMPARE(signing.failure(), 0);
    QCOMPARE(signing.result().subSessionsDown, QList<int> {SubSessionType::Sip});

    // Tries after the waits stopped growing leave the log as it was.
    QTRY_VERIFY_WITH_TIMEOUT(registrar.arrivals.size() >= whileGrowing, Timeout);
    const int logged = log.records().size();
    QTRY_VERIFY_WITH_TIMEOUT(registrar.arrivals.size() >= connections, Timeout);
    const QStringList later = log.messages().mid(logged);
    QVERIFY2(later.isEmpty(), qPrintable(later.join(QLatin1Char('\n'))));
    // The waits between the tries double up to the longest, each shortened by at most the jitter's
    // share, never less.
    Vorn::Sessions::ReconnectBackoff undisturbed({CallsRetry.firstDelay, CallsRetry.longestDelay, 0.0});
    for (int i = 1; oneATry && i < connections; ++i) {
        const qint64 gap = registrar.arrivals.at(i) - registrar.arrivals.at(i - 1);
        const qint64 shortest = qint64(undisturbed.nextDelay() * (1.0 - CallsRetry.jitter));
        QVERIFY2(gap >= shortest,
            qPrintable(
                QStringLiteral("try %1 came %2 ms after the one before, not %3").arg(i + 1).arg(gap).arg(shortest)));
    }
    QCOMPARE(subSessions.size(), 1);
    QCOMPARE(signing.connection->phase(), Connection::SignedIn);
    QVERIFY(chatAnswers(signing, QStringLiteral("still chatting")));
}

void TestPairedSignIn::reconnectionSignsInBothWithTheTicket()
{
    Signing first(*m_Service, address(), QStringLiteral("XMPP and SIP"));
    QVERIFY(first.signIn(alice(), AlicePassword));
    QCOMPARE(first.failure(), 0);
    const QString ticket = first.result().ticket;

    const qint64 mark = m_Kamailio.logMark();
    Signing again(*m_Service, address(), QStringLiteral("XMPP and SIP"));
    QVERIFY(again.signIn(alice(), ticket, true));
    QCOMPARE(again.failure(), 0);
    QCOMPARE(again.result().subSessionsDown, QList<int>());
    // A registration of its own: the first sign-in's renewals do not count.
    QTRY_COMPARE_WITH_TIMEOUT(m_Kamailio.newRegistrationsOf(Alice, mark), 1, Timeout);

    // Forgotten with the session: no reconnection signs in with it any more.
    QSignalSpy signedOut(first.connection.get(), &Connection::signedOut);
    first.connection->signOut();
    QTRY_COMPARE_WITH_TIMEOUT(signedOut.size(), 1, Timeout);
    m_Service->forgetTicket(ticket);
    Signing later(*m_Service, address(), QStringLiteral("XMPP and SIP"));
    QVERIFY(later.signIn(alice(), ticket, true));
    QCOMPARE(later.failure(), int(RequestError::AuthenticationFailed));
}

QTEST_GUILESS_MAIN(TestPairedSignIn)
#include "tst_paired_sign_in.moc"
