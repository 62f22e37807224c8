/*
 * Places one call for each pair of transports and follows it on both sides from ringing to
 * release. The server is started once and shared by all rows, while each row registers its own two
 * peers and drops them when it returns. Every step waits until the other side shows that the one
 * before has arrived, so a message lost on the way fails at the step it belongs to.
 */
#include "kamailio_users.h"

#include <QtTest>

using Transport = PrivateKamailio::Transport;
using namespace kamailio_users;

// Calls between two agents registered at the private Kamailio, over each transport: the proxy routes
// the INVITE to the callee's registration, its answers back, and the BYE along the recorded route.
class TestSipCallRouting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void callIsRoutedBetweenRegisteredUsers_data();
    void callIsRoutedBetweenRegisteredUsers();

private:
    PrivateKamailio m_Server;
};

void TestSipCallRouting::initTestCase()
{
    // If the server does not start, Qt Test runs none of the test functions, and error tells why.
    QString error;
    QVERIFY2(startWithUsers(m_Server, &error), qPrintable(error));
}

void TestSipCallRouting::cleanup()
{
    // Qt Test calls this after each row, also a failed one, so the log is printed next to the row
    // it explains.
    m_Server.printLogIfFailed();
}

void TestSipCallRouting::callIsRoutedBetweenRegisteredUsers_data()
{
    QTest::addColumn<Transport>("callerTransport");
    QTest::addColumn<Transport>("calleeTransport");
    QTest::newRow("udp to udp") << Transport::Udp << Transport::Udp;
    QTest::newRow("tcp to udp") << Transport::Tcp << Transport::Udp;
    // With unlike transports the proxy must receive on one and send on the other, in both
    // directions.
    QTest::newRow("tls to tcp") << Transport::Tls << Transport::Tcp;
    QTest::newRow("udp to tls") << Transport::Udp << Transport::Tls;
}

void TestSipCallRouting::callIsRoutedBetweenRegisteredUsers()
{
    QFETCH(Transport, callerTransport);
    QFETCH(Transport, calleeTransport);
    const auto alice = registeredPeer(m_Server, Alice, AlicePassword, callerTransport);
    QVERIFY(alice);
    const auto bob = registeredPeer(m_Server, Bob, BobPassword, calleeTransport);
    QVERIFY(bob);

    QVERIFY(alice->call(m_Server.addressOf(Bob)));
    QTRY_COMPARE_WITH_TIMEOUT(bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QCOMPARE(bob->remoteAddress(), m_Server.addressOf(Alice));
    // The callee's 180 reached the caller through the proxy.
    QTRY_COMPARE_WITH_TIMEOUT(alice->callState(), SipPeer::CallState::OutgoingRinging, Timeout);

    QVERIFY(bob->answer());
    QTRY_COMPARE_WITH_TIMEOUT(alice->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    // Connected is passed on the way to StreamsRunning, so it is looked up among the states gone
    // through and not in the current one.
    QVERIFY(alice->callStates().contains(SipPeer::CallState::Connected));
    QTRY_COMPARE_WITH_TIMEOUT(bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);

    // The BYE follows the recorded route.
    QVERIFY(alice->hangUp());
    QTRY_VERIFY_WITH_TIMEOUT(bob->callStates().contains(SipPeer::CallState::End), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(alice->callState(), SipPeer::CallState::Released, Timeout);
    // Checked last, so that it covers the whole call, hanging up included.
    QVERIFY(!bob->callStates().contains(SipPeer::CallState::Error));
}

QTEST_GUILESS_MAIN(TestSipCallRouting)
#include "tst_sip_call_routing.moc"
