/*
 * Runs one PrivateKamailio for the whole class and signs SIP peers in to it, to check which
 * registrations it accepts, how it answers a call to an unknown user and how it reports a failed
 * start. The server is started once in initTestCase and shared through m_Server, so the tests
 * after it depend on that start. Qt Test runs the slots in the order they are declared, and the
 * restart test, which stops the shared server, comes last.
 */
#include "kamailio_users.h"

#include <QTcpServer>
#include <QtTest>

using Transport = PrivateKamailio::Transport;
using namespace kamailio_users;

// The test registrar and proxy itself: what every SIP test relies on it to do.
class TestPrivateKamailio : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void registration_data();
    void registration();
    void untrustedCertificateIsRefused();
    void callToAnUnknownUserIsNotFound();
    void portTakenAtRestartIsReported();

private:
    PrivateKamailio m_Server;
};

void TestPrivateKamailio::initTestCase()
{
    // The configuration quotes nothing: a name it could not carry is refused.
    QVERIFY(!m_Server.addUser(QStringLiteral("eve\"; exit;"), QStringLiteral("x")));
    QString error;
    QVERIFY2(startWithUsers(m_Server, &error), qPrintable(error));
}

void TestPrivateKamailio::cleanup()
{
    m_Server.printLogIfFailed();
}

void TestPrivateKamailio::registration_data()
{
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<bool>("rightPassword");
    QTest::newRow("udp") << Transport::Udp << true;
    QTest::newRow("tcp") << Transport::Tcp << true;
    QTest::newRow("tls") << Transport::Tls << true;
    QTest::newRow("udp, wrong password") << Transport::Udp << false;
    QTest::newRow("tcp, wrong password") << Transport::Tcp << false;
    QTest::newRow("tls, wrong password") << Transport::Tls << false;
}

void TestPrivateKamailio::registration()
{
    QFETCH(Transport, transport);
    QFETCH(bool, rightPassword);
    SipPeer peer;
    // The wrong password is Bob's own, so those rows also show that one user's password does not
    // open another's account.
    peer.signIn(account(m_Server, Alice, rightPassword ? AlicePassword : BobPassword, transport));
    if (rightPassword) {
        QTRY_COMPARE_WITH_TIMEOUT(peer.registration(), SipPeer::Registration::Ok, Timeout);
        QCOMPARE(peer.registrationRefusal(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(peer.registration(), SipPeer::Registration::Failed, Timeout);
    // Either status counts as a refusal of the credentials.
    QVERIFY2(peer.registrationRefusal() == 401 || peer.registrationRefusal() == 403,
        qPrintable(QString::number(peer.registrationRefusal())));
}

void TestPrivateKamailio::untrustedCertificateIsRefused()
{
    // Only the system's authorities: the test CA's certificate does not verify.
    SipPeer::Account unverified = account(m_Server, Alice, AlicePassword, Transport::Tls);
    // The one change from the account of the passing TLS row, so a failure here comes down to the
    // certificate.
    unverified.caCertificateFile.clear();
    SipPeer peer;
    peer.signIn(unverified);
    QTRY_COMPARE_WITH_TIMEOUT(peer.registration(), SipPeer::Registration::Failed, Timeout);
    // Not for want of a password: no request reached the registrar.
    QVERIFY2(peer.registrationRefusal() != 401 && peer.registrationRefusal() != 403,
        qPrintable(QString::number(peer.registrationRefusal())));
}

void TestPrivateKamailio::callToAnUnknownUserIsNotFound()
{
    const auto alice = registeredPeer(m_Server, Alice, AlicePassword, Transport::Udp);
    QVERIFY(alice);
    QVERIFY(alice->call(m_Server.addressOf(QStringLiteral("nobody"))));
    // Looked for among all states the call went through, since the call may have moved past Error
    // by the time it is polled.
    QTRY_VERIFY_WITH_TIMEOUT(alice->callStates().contains(SipPeer::CallState::Error), Timeout);
    QCOMPARE(alice->callEndStatus(), 404);
}

void TestPrivateKamailio::portTakenAtRestartIsReported()
{
    m_Server.stop();
    QTcpServer squatter;
    // TLS runs over TCP, so a plain TCP listener on the same port is enough to block the restart.
    QVERIFY(squatter.listen(QHostAddress::LocalHost, quint16(m_Server.port(Transport::Tls))));
    QString error;
    QVERIFY(!m_Server.start(&error));
    QVERIFY2(error.contains(QLatin1String("taken")), qPrintable(error));
    QVERIFY(!m_Server.isRunning());
    squatter.close();
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    // No user is added again after the restart, so Bob's registration shows that the server object
    // kept its users through stop and the failed start.
    QVERIFY(registeredPeer(m_Server, Bob, BobPassword, Transport::Tls));
}

QTEST_GUILESS_MAIN(TestPrivateKamailio)
#include "tst_private_kamailio.moc"
