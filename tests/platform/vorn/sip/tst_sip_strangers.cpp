#include "sip_calls_fixture.h"
#include "support/sip_sender.h"
#include "vorn/sip/udp_socket.h"

#include <QRegularExpression>
#include <QTcpSocket>

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// A loopback address that is not the registrar's: a host elsewhere on the network.
const QString StrangerHost = QStringLiteral("127.0.0.2");

struct Contact
{
    QString host;
    quint16 port = 0;
};

// Host and port of a registered contact ("<sip:alice@127.0.0.1:5070;transport=udp>;expires=600").
Contact contactAddress(const QString& contact)
{
    static const QRegularExpression address(QStringLiteral("sip:[^@>]*@([0-9.]+):(\\d+)"));
    const QRegularExpressionMatch match = address.match(contact);
    return match.hasMatch() ? Contact {match.captured(1), quint16(match.captured(2).toUInt())} : Contact {};
}

const QByteArray IsComposing = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                               "<isComposing xmlns=\"urn:ietf:params:xml:ns:im-iscomposing\">"
                               "<state>active</state><contenttype>text/plain</contenttype></isComposing>";

} // namespace

// What reaches the SIP back end from others than the user's own calls: requests the program does not
// carry, through the registrar or sent straight to its port, are refused with an error before the
// library handles them, and requests from a host that is not the registrar are not taken at all; the
// program goes on taking calls after each.
class TestSipStrangers : public SipCallsFixture
{
    Q_OBJECT
private slots:
    void refusesWhatItDoesNotCarry_data();
    void refusesWhatItDoesNotCarry();
    void takesNothingFromAnotherHost_data();
    void takesNothingFromAnotherHost();
    void listensWhereTheRegistrarIsReached();
    void takesNoConnectionOverTcp();

private:
    // Dave signed in through a service of the program's defaults (no address to listen on given).
    std::unique_ptr<Signing> signDaveIn(Vorn::Sip::Service& service, Transport transport);
    // Alice's SIP address and port as the registrar knows them.
    Contact aliceContact() const { return contactAddress(m_Server.contactOf(Alice)); }
    // Bob's call rings in at Alice and is hung up again.
    bool stillTakesACall();
};

bool TestSipStrangers::stillTakesACall()
{
    const int before = m_Changed->size();
    if (!m_Bob->call(m_Server.addressOf(Alice)))
        return false;
    const bool rang = QTest::qWaitFor(
        [&] {
            for (int i = before; i < m_Changed->size(); ++i) {
                if (m_Changed->at(i).first().value<CallRecord>().state == Incoming)
                    return true;
            }
            return false;
        },
        Timeout);
    m_Bob->hangUp();
    return rang && QTest::qWaitFor([&] { return !m_Ended->isEmpty(); }, Timeout);
}

void TestSipStrangers::refusesWhatItDoesNotCarry_data()
{
    QTest::addColumn<bool>("throughRegistrar");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QList<QByteArray>>("headers");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    for (const bool registrar : {true, false}) {
        const char* way = registrar ? "through the registrar" : "straight to the port";
        QTest::addRow("a chat message, %s", way) << registrar << QByteArray("MESSAGE") << QList<QByteArray>()
                                                 << QByteArray("text/plain") << QByteArray("hello") << 405;
        QTest::addRow("a typing notice, %s", way) << registrar << QByteArray("MESSAGE") << QList<QByteArray>()
                                                  << QByteArray("application/im-iscomposing+xml") << IsComposing << 405;
        QTest::addRow("a presence subscription, %s", way)
            << registrar << QByteArray("SUBSCRIBE") << QList<QByteArray> {"Event: presence", "Expires: 600"}
            << QByteArray() << QByteArray() << 489;
        QTest::addRow("a presence publication, %s", way)
            << registrar << QByteArray("PUBLISH") << QList<QByteArray> {"Event: presence", "Expires: 600"}
            << QByteArray("application/pidf+xml") << QByteArray("<presence/>") << 405;
        QTest::addRow("an INFO outside any call, %s", way)
            << registrar << QByteArray("INFO") << QList<QByteArray>() << QByteArray("application/dtmf-relay")
            << QByteArray("Signal=5\r\nDuration=160") << 405;
        QTest::addRow("a transfer outside any call, %s", way)
            << registrar << QByteArray("REFER") << QList<QByteArray> {"Refer-To: <sip:carol@localhost>"} << QByteArray()
            << QByteArray() << 405;
        QTest::addRow("a method the program does not know, %s", way)
            << registrar << QByteArray("FROBNICATE") << QList<QByteArray>() << QByteArray() << QByteArray() << 405;
    }
}

void TestSipStrangers::refusesWhatItDoesNotCarry()
{
    QFETCH(bool, throughRegistrar);
    QFETCH(QByteArray, method);
    QFETCH(QList<QByteArray>, headers);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    // Carol through the registrar; straight to the port from the registrar's own host.
    SipSender carol {QLatin1String(PrivateKamailio::Host)};
    QVERIFY(carol.isBound());
    carol.setAccount(Carol, CarolPassword, QLatin1String(PrivateKamailio::Domain));
    const Contact alice = aliceContact();
    QVERIFY(alice.port > 0);
    if (throughRegistrar)
        carol.setTarget(QLatin1String(PrivateKamailio::Host), quint16(m_Server.port(Transport::Udp)));
    else
        carol.setTarget(alice.host, alice.port);
    const QByteArray to = throughRegistrar
        ? m_Server.addressOf(Alice).toUtf8()
        : QStringLiteral("sip:%1@%2:%3").arg(Alice, alice.host).arg(alice.port).toUtf8();

    const QByteArray callId = carol.send(method, to, headers, contentType, body);
    const std::optional<SipSender::Message> answer = carol.finalResponse(callId, Timeout);
    QVERIFY(answer);
    QCOMPARE(answer->status, status);
    QVERIFY(m_Changed->isEmpty());

    QVERIFY(stillTakesACall());
}

void TestSipStrangers::takesNothingFromAnotherHost_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QList<QByteArray>>("headers");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("withOffer");

    QTest::newRow("a call claiming to be Bob")
        << QByteArray("INVITE") << QList<QByteArray>() << QByteArray("application/sdp") << true;
    QTest::newRow("a question for its capabilities")
        << QByteArray("OPTIONS") << QList<QByteArray>() << QByteArray() << false;
    QTest::newRow("a presence subscription")
        << QByteArray("SUBSCRIBE") << QList<QByteArray> {"Event: presence", "Expires: 600"} << QByteArray() << false;
    QTest::newRow("a chat message") << QByteArray("MESSAGE") << QList<QByteArray>() << QByteArray("text/plain")
                                    << false;
}

void TestSipStrangers::takesNothingFromAnotherHost()
{
    QFETCH(QByteArray, method);
    QFETCH(QList<QByteArray>, headers);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, withOffer);

    const Contact alice = aliceContact();
    QVERIFY(alice.port > 0);
    SipSender stranger(StrangerHost);
    QVERIFY2(stranger.isBound(), "the second loopback address is not there");
    stranger.setAccount(Bob, QString(), QLatin1String(PrivateKamailio::Domain));
    stranger.setTarget(alice.host, alice.port);
    const QByteArray body = withOffer ? stranger.sdp() : QByteArray(contentType.isEmpty() ? "" : "hello");
    const QByteArray to = QStringLiteral("sip:%1@%2:%3").arg(Alice, alice.host).arg(alice.port).toUtf8();
    const QByteArray strangers = stranger.send(method, to, headers, contentType, body);

    // Carol's question through the registrar reaches the same port after it: once its answer is back,
    // the stranger's request has had its turn.
    SipSender carol {QLatin1String(PrivateKamailio::Host)};
    carol.setAccount(Carol, CarolPassword, QLatin1String(PrivateKamailio::Domain));
    carol.setTarget(QLatin1String(PrivateKamailio::Host), quint16(m_Server.port(Transport::Udp)));
    const std::optional<SipSender::Message> carols
        = carol.finalResponse(carol.send("OPTIONS", m_Server.addressOf(Alice).toUtf8()), Timeout);
    QVERIFY(carols);
    QCOMPARE(carols->status, 200);

    QVERIFY2(!stranger.answered(strangers, 0), stranger.requests().isEmpty() ? "" : stranger.requests().first().raw);
    QVERIFY(m_Changed->isEmpty());
    QVERIFY(m_Logged->isEmpty());
    QVERIFY(stillTakesACall());
}

std::unique_ptr<Signing> TestSipStrangers::signDaveIn(Vorn::Sip::Service& service, Transport transport)
{
    Vorn::Sip::Service::Options options;
    options.core.mediaFiles = true;
    service.setOptions(options);
    const QString address = QStringLiteral("sip://localhost:%1%2")
                                .arg(m_Server.port(transport))
                                .arg(transport == Transport::Tcp ? QStringLiteral(";transport=tcp") : QString());
    auto dave = std::make_unique<Signing>(service, address, QStringLiteral("SIP"));
    if (!dave->signIn(Dave, DavePassword) || dave->failure() != 0)
        return nullptr;
    return dave;
}

// Without an address given, the port listens on the address the registrar is reached from (loopback
// here), not on every interface of the machine.
void TestSipStrangers::listensWhereTheRegistrarIsReached()
{
    Vorn::Sip::Service service;
    const std::unique_ptr<Signing> dave = signDaveIn(service, Transport::Udp);
    QVERIFY(dave);
    const Contact contact = contactAddress(m_Server.contactOf(Dave));
    QCOMPARE(contact.host, QLatin1String(PrivateKamailio::Host));
    const int fd = Vorn::Sip::UdpSocket::descriptorOn(contact.port);
    QVERIFY(fd >= 0);
    sockaddr_in bound {};
    socklen_t size = sizeof bound;
    QCOMPARE(getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size), 0);
    QCOMPARE(QHostAddress(reinterpret_cast<const sockaddr*>(&bound)), QHostAddress(QHostAddress::LocalHost));
}

// Over TCP the registrar's requests come over the connection the program opened: no port of the
// program's takes a connection from anyone else.
void TestSipStrangers::takesNoConnectionOverTcp()
{
    Vorn::Sip::Service service;
    const std::unique_ptr<Signing> dave = signDaveIn(service, Transport::Tcp);
    QVERIFY(dave);
    const Contact contact = contactAddress(m_Server.contactOf(Dave));
    QVERIFY(contact.port > 0);
    QTcpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(StrangerHost)));
    stranger.connectToHost(contact.host, contact.port);
    QVERIFY2(!stranger.waitForConnected(Timeout), qPrintable(m_Server.contactOf(Dave)));
    QCOMPARE(stranger.error(), QAbstractSocket::ConnectionRefusedError);

    // Calls still reach it over its own connection.
    QSignalSpy changed(dave->connection.get(), &Connection::callChanged);
    QVERIFY(m_Bob->call(m_Server.addressOf(Dave)));
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), Timeout);
    QCOMPARE(changed.first().first().value<CallRecord>().state, int(Incoming));
    QVERIFY(m_Bob->hangUp());
}

QTEST_GUILESS_MAIN(TestSipStrangers)
#include "tst_sip_strangers.moc"
