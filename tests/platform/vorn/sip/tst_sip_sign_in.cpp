#include "kamailio_users.h"
#include "support/backend_signing.h"
#include "support/log_capture.h"
#include "support/test_certificates.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/sip/service.h"

#include <QTcpServer>
#include <QtTest>

#include <memory>

using Transport = PrivateKamailio::Transport;
using Vorn::Backend::Connection;
using Vorn::Backend::RequestError;
using Vorn::Backend::SignInResult;
using namespace kamailio_users;
using BackendTest::Signing;

namespace {

// The session's number of the SIP sub-session.
constexpr int SipSubSession = 0;

// A loopback port nothing listens on.
int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

// Signing in to one's own SIP registrar through the back end: digest registration over each transport,
// the errors a sign-in reports, renewals, a registrar that goes away and comes back, sign-out.
class TestSipSignIn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void registersWithDigest_data();
    void registersWithDigest();
    void signInFailures_data();
    void signInFailures();
    void registrationIsRenewedBeforeItExpires();
    void registrarAwayIsTheSubSessionDown();
    void signOutUnregistersAndForgetsTheTicket();

private:
    QString address(Transport transport) const;
    // Options with a short registration, renewed and retried within seconds.
    static Vorn::Sip::Service::Options quickOptions();

    PrivateKamailio m_Server;
    std::unique_ptr<Vorn::Sip::Service> m_Service;
};

void TestSipSignIn::initTestCase()
{
    QString error;
    QVERIFY2(startWithUsers(m_Server, &error), qPrintable(error));
}

void TestSipSignIn::init()
{
    trustTestAuthority(m_Server.caCertificateFile());
    m_Service = std::make_unique<Vorn::Sip::Service>();
    Vorn::Sip::Service::Options options;
    options.core.bindAddress = QLatin1String(PrivateKamailio::Host);
    options.core.mediaFiles = true;
    m_Service->setOptions(options);
}

void TestSipSignIn::cleanup()
{
    m_Service.reset();
    m_Server.printLogIfFailed();
    if (!m_Server.isRunning()) {
        QString error;
        QVERIFY2(m_Server.start(&error), qPrintable(error));
    }
}

QString TestSipSignIn::address(Transport transport) const
{
    static const char* const names[] = {"udp", "tcp", "tls"};
    return QStringLiteral("sip://%1:%2;transport=%3")
        .arg(QLatin1String(PrivateKamailio::Domain))
        .arg(m_Server.port(transport))
        .arg(QLatin1String(names[int(transport)]));
}

Vorn::Sip::Service::Options TestSipSignIn::quickOptions()
{
    Vorn::Sip::Service::Options options;
    options.core.bindAddress = QLatin1String(PrivateKamailio::Host);
    options.core.mediaFiles = true;
    options.registration.expiry = 4;
    options.registration.retryDelay = 200;
    options.registration.maxRetryDelay = 1000;
    return options;
}

void TestSipSignIn::registersWithDigest_data()
{
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<QString>("user");
    QTest::newRow("udp") << Transport::Udp << Alice;
    QTest::newRow("tcp, with the domain") << Transport::Tcp << QStringLiteral("alice@localhost");
    QTest::newRow("tls, as a SIP address") << Transport::Tls << QStringLiteral("sip:alice@localhost");
}

void TestSipSignIn::registersWithDigest()
{
    QFETCH(Transport, transport);
    QFETCH(QString, user);
    const qint64 mark = m_Server.logMark();
    LogCapture log;
    Signing signing(*m_Service, address(transport), QStringLiteral("SIP"));
    QVERIFY(signing.signIn(user, AlicePassword));
    QCOMPARE(signing.failure(), 0);
    const SignInResult result = signing.result();
    QCOMPARE(result.user, QStringLiteral("alice@localhost"));
    QCOMPARE(result.displayName, Alice);
    QCOMPARE(result.services, QStringList {QStringLiteral("sip")});
    QCOMPARE(result.subSessionHosts, (QMap<int, QString> {{SipSubSession, QStringLiteral("localhost")}}));
    QCOMPARE(result.own.properties.value(Vorn::Contacts::Properties::Uri).toString(), m_Server.addressOf(Alice));
    QVERIFY(!result.ticket.isEmpty());
    QVERIFY(!result.ticket.contains(AlicePassword));
    QCOMPARE(signing.connection->phase(), Connection::SignedIn);
    QCOMPARE(m_Server.registrationsOf(Alice, mark), 1);
    // Bob's call finds Alice where she registered.
    const auto bob = registeredPeer(m_Server, Bob, BobPassword, Transport::Udp);
    QVERIFY(bob);
    QVERIFY(bob->call(m_Server.addressOf(Alice)));
    QTRY_COMPARE_WITH_TIMEOUT(bob->callState(), SipPeer::CallState::OutgoingRinging, Timeout);
    QVERIFY(bob->hangUp());
    // Over before either side goes: a core stopped in mid-transaction keeps it for good.
    QTRY_VERIFY_WITH_TIMEOUT(bob->callStates().contains(SipPeer::CallState::Released), Timeout);
    for (const QString& message : log.messages())
        QVERIFY2(!message.contains(AlicePassword), qPrintable(message));
}

void TestSipSignIn::signInFailures_data()
{
    QTest::addColumn<QString>("address"); // %1 the transport's port; "closed" one nothing listens on
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<int>("error");

    const QString server = QStringLiteral("sip://localhost:%1;transport=");
    QTest::newRow("wrong password, udp") << server + "udp" << Transport::Udp << "wrong" << true
                                         << int(RequestError::AuthenticationFailed);
    QTest::newRow("wrong password, tls") << server + "tls" << Transport::Tls << "wrong" << true
                                         << int(RequestError::AuthenticationFailed);
    QTest::newRow("certificate not trusted")
        << server + "tls" << Transport::Tls << AlicePassword << false << int(RequestError::CertificateNotTrusted);
    QTest::newRow("unknown host") << QStringLiteral("sip://no-such-host.invalid:%1;transport=tcp") << Transport::Tcp
                                  << AlicePassword << true << int(RequestError::NetworkUnreachable);
    QTest::newRow("connection refused") << QStringLiteral("sip://127.0.0.1:closed;transport=tcp") << Transport::Tcp
                                        << AlicePassword << true << int(RequestError::ServerConnectionFailed);
    QTest::newRow("not a registrar's address") << QStringLiteral("sip://alice@localhost:%1") << Transport::Udp
                                               << AlicePassword << true << int(RequestError::ConfigurationError);
    QTest::newRow("no password") << server + "udp" << Transport::Udp << QString() << true
                                 << int(RequestError::AuthenticationFailed);
}

void TestSipSignIn::signInFailures()
{
    QFETCH(QString, address);
    QFETCH(Transport, transport);
    QFETCH(QString, password);
    QFETCH(bool, trusted);
    QFETCH(int, error);

    if (!trusted)
        distrustTestAuthority(m_Server.caCertificateFile());
    address = address.contains(QLatin1String("closed"))
        ? address.replace(QStringLiteral("closed"), QString::number(closedPort()))
        : address.arg(m_Server.port(transport));
    const qint64 mark = m_Server.logMark();
    LogCapture log;
    Signing signing(*m_Service, address, QStringLiteral("SIP"));
    if (error == int(RequestError::ConfigurationError)) {
        // Refused before anyone asks it to sign in.
        QTRY_COMPARE_WITH_TIMEOUT(signing.failed.size(), 1, Timeout);
        QCOMPARE(signing.connected.size(), 0);
    } else {
        QVERIFY(signing.signIn(Alice, password));
    }
    QCOMPARE(signing.signedIn.size(), 0);
    QCOMPARE(signing.failure(), error);
    QCOMPARE(signing.connection->phase(), Connection::Closed);
    QCOMPARE(m_Server.registrationsOf(Alice, mark), 0);
    for (const QString& message : log.messages())
        QVERIFY2(password.isEmpty() || !message.contains(password), qPrintable(message));
}

void TestSipSignIn::registrationIsRenewedBeforeItExpires()
{
    m_Service->setOptions(quickOptions());
    Signing signing(*m_Service, address(Transport::Udp), QStringLiteral("SIP"));
    QSignalSpy subSession(signing.connection.get(), &Connection::subSessionChanged);
    QVERIFY(signing.signIn(Alice, AlicePassword));
    QVERIFY(!signing.signedIn.isEmpty());
    const qint64 mark = m_Server.logMark();
    // Four-second registrations, renewed before each runs out: the registrar never misses Alice.
    QTRY_VERIFY_WITH_TIMEOUT(m_Server.registrationsOf(Alice, mark) >= 2, Timeout);
    QCOMPARE(m_Server.newRegistrationsOf(Alice, mark), 0);
    QCOMPARE(subSession.size(), 0);
    QCOMPARE(signing.connection->phase(), Connection::SignedIn);
}

void TestSipSignIn::registrarAwayIsTheSubSessionDown()
{
    m_Service->setOptions(quickOptions());
    Signing signing(*m_Service, address(Transport::Tcp), QStringLiteral("SIP"));
    QSignalSpy subSession(signing.connection.get(), &Connection::subSessionChanged);
    QSignalSpy closed(signing.connection.get(), &Connection::closedByService);
    QVERIFY(signing.signIn(Alice, AlicePassword));
    QVERIFY(!signing.signedIn.isEmpty());

    // Its registrations go with it.
    const qint64 mark = m_Server.logMark();
    m_Server.stop();
    QTRY_COMPARE_WITH_TIMEOUT(subSession.size(), 1, Timeout);
    QCOMPARE(subSession.first(), (QList<QVariant> {SipSubSession, false}));
    QString error;
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(subSession.size(), 2, Timeout);
    QCOMPARE(subSession.last(), (QList<QVariant> {SipSubSession, true}));
    QCOMPARE(signing.connection->phase(), Connection::SignedIn);
    QCOMPARE(signing.dropped.size(), 0);
    QCOMPARE(closed.size(), 0);
    // The restarted registrar, which lost every registration, holds Alice's again.
    QVERIFY(m_Server.registrationsOf(Alice, mark) > 0);
}

void TestSipSignIn::signOutUnregistersAndForgetsTheTicket()
{
    Signing signing(*m_Service, address(Transport::Udp), QStringLiteral("SIP"));
    QVERIFY(signing.signIn(Alice, AlicePassword));
    const QString ticket = signing.result().ticket;

    // A reconnection while signed in signs in with the ticket.
    Signing again(*m_Service, address(Transport::Udp), QStringLiteral("SIP"));
    QVERIFY(again.signIn(Alice, ticket, true));
    QCOMPARE(again.failure(), 0);
    QCOMPARE(again.result().ticket, ticket);
    again.connection->signOut();
    QTRY_COMPARE_WITH_TIMEOUT(again.signedOut.size(), 1, Timeout);

    // Unregistered: Bob's call finds nobody.
    const auto bob = registeredPeer(m_Server, Bob, BobPassword, Transport::Udp);
    QVERIFY(bob);
    signing.connection->signOut();
    QTRY_COMPARE_WITH_TIMEOUT(signing.signedOut.size(), 1, Timeout);
    QVERIFY(bob->call(m_Server.addressOf(Alice)));
    QTRY_VERIFY_WITH_TIMEOUT(bob->callStates().contains(SipPeer::CallState::Error), Timeout);
    QCOMPARE(bob->callEndStatus(), 404);

    Signing later(*m_Service, address(Transport::Udp), QStringLiteral("SIP"));
    QVERIFY(later.signIn(Alice, ticket, true));
    QCOMPARE(later.failure(), int(RequestError::AuthenticationFailed));
}

QTEST_GUILESS_MAIN(TestSipSignIn)
#include "tst_sip_sign_in.moc"
