// The program's XMPP client: its log never carries the SASL exchange or a password, whoever
// hears it, and its debug stream sends typed XML on the real connection, hands received XML to
// the client's handlers and plays scripts in order. A loopback socket plays the server.
#include "vorn/xmpp/client.h"
#include "vorn/xmpp/debug_stream.h"
#include "vorn/xmpp/log_redaction.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QXmppClientExtension.h>
#include <QXmppConfiguration.h>
#include <QXmppMessage.h>
#include <QXmppOutgoingClient.h>
#include <QtTest>

#include <memory>

using Vorn::Xmpp::Client;
using Vorn::Xmpp::DebugStream;
using Vorn::Xmpp::LogRedaction;

namespace {

// Inserted by arg into the test stanzas below. The redaction rows need this namespace, because a
// same-named element in another one must pass through unchanged.
const QString Sasl = QStringLiteral("urn:ietf:params:xml:ns:xmpp-sasl");
// "\0alice\0secret" and a server's final SCRAM message, as they travel.
const QString PlainResponse = QStringLiteral("AGFsaWNlAHNlY3JldA==");
// Goes out as the content of <success>, so the received half of the exchange also holds text that
// the log checks can look for.
const QString ServerFinal = QStringLiteral("dj1ybUY5cHFWOFM3c3VBb1pXamE0ZEpSa0ZzS1E9");

// A server on loopback that records what the client writes. With sasl it answers the stream
// header with a PLAIN offer and the <auth> with a <success> carrying data.
class LoopbackServer : public QObject
{
public:
    explicit LoopbackServer(bool sasl)
        : m_Sasl(sasl)
    {
        // No port is given, so the system picks a free one. A test must read port() after
        // construction to learn where the client should connect.
        m_Server.listen(QHostAddress::LocalHost);
        connect(&m_Server, &QTcpServer::newConnection, this, [this] {
            // Only the latest connection is kept; an earlier socket would still be connected to
            // onRead, but onRead reads from m_Socket. The tests here make one connection per
            // server.
            m_Socket = m_Server.nextPendingConnection();
            // The pointer-to-member form works with a plain method, so this class needs neither
            // Q_OBJECT nor a slots section.
            connect(m_Socket, &QTcpSocket::readyRead, this, &LoopbackServer::onRead);
        });
    }

    quint16 port() const { return m_Server.serverPort(); }
    QString received() const { return QString::fromUtf8(m_Received); }
    bool connected() const { return m_Socket && m_Socket->state() == QAbstractSocket::ConnectedState; }

private:
    // Records everything, then answers on the strength of the newly arrived bytes alone. Matching
    // against the whole of m_Received would find the old <auth> again on each later read and send
    // another <success>.
    void onRead()
    {
        const int before = m_Received.size();
        m_Received += m_Socket->readAll();
        const QByteArray fresh = m_Received.mid(before);
        // Without SASL the server stays silent after recording. The TCP connection is up and the
        // client has written its stream header, but no features ever come back, which is enough
        // for tests that only need a socket to write to.
        if (!m_Sasl)
            return;
        // A client opens a second stream after a successful login. The flag keeps that second
        // header from being answered with another PLAIN offer.
        if (fresh.contains("<stream:stream") && !m_Offered) {
            m_Offered = true;
            m_Socket->write("<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                            "xmlns:stream='http://etherx.jabber.org/streams' id='s1' from='example.test' "
                            "version='1.0'><stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                            "<mechanism>PLAIN</mechanism></mechanisms></stream:features>");
        }
        // The content of the <auth> is not checked; any attempt is accepted. The test itself
        // compares the received bytes with PlainResponse.
        if (fresh.contains("<auth")) {
            m_Socket->write(QStringLiteral("<success xmlns='%1'>%2</success>").arg(Sasl, ServerFinal).toUtf8());
        }
    }

    QTcpServer m_Server;
    // The socket belongs to m_Server, and the QPointer turns null if it is deleted.
    QPointer<QTcpSocket> m_Socket;
    QByteArray m_Received;
    bool m_Sasl;
    bool m_Offered = false;
};

// Settings shared by the tests that really connect. The explicit host and port lead to the
// loopback server, while example.test serves only as the XMPP domain.
QXmppConfiguration loopbackConfiguration(quint16 port)
{
    QXmppConfiguration configuration;
    configuration.setHost(QStringLiteral("127.0.0.1"));
    configuration.setPort(port);
    configuration.setDomain(QStringLiteral("example.test"));
    // User and password must stay in step with PlainResponse, which is the base64 form of this
    // very pair. Changing either one here makes the wait for PlainResponse in the SASL test time
    // out.
    configuration.setUser(QStringLiteral("alice"));
    configuration.setPassword(QStringLiteral("secret"));
    configuration.setResource(QStringLiteral("desk"));
    // The loopback server speaks plain text only, and the tests compare the bytes it received, so
    // the stream must not be encrypted.
    configuration.setStreamSecurityMode(QXmppConfiguration::TLSDisabled);
    configuration.setSaslAuthMechanism(QStringLiteral("PLAIN"));
    return configuration;
}

// Finds the client's stream among its direct children, so that a test can emit the stream's
// logMessage signal itself, with no connection. The result is null if the client holds no such
// child.
QXmppOutgoingClient* streamOf(Client& client)
{
    return client.findChild<QXmppOutgoingClient*>(QString(), Qt::FindDirectChildrenOnly);
}

// Every text the client's log carried, in order, with its type.
struct LogLine
{
    QXmppLogger::MessageType type;
    QString text;
};

class LogRecorder
{
public:
    // Listens to the client's signal rather than the stream's, so it sees what the client passes
    // on. Client and recorder live in one thread, so the slot runs during the emit and lines can
    // be checked on the very next statement.
    explicit LogRecorder(QXmppClient& client)
    {
        QObject::connect(
            &client, &QXmppClient::logMessage, &client, [this](QXmppLogger::MessageType type, const QString& text) {
                lines.append({type, text});
            });
    }
    // Keeps the order of arrival and any duplicates, so comparing with a one-element list also
    // proves that a message was not reported twice.
    QStringList texts(QXmppLogger::MessageType type) const
    {
        QStringList result;
        for (const LogLine& line : lines)
            if (line.type == type)
                result << line.text;
        return result;
    }
    // Joins the texts of all message types, so a search for a secret also covers warnings and
    // other entries that texts() would leave out for a given type.
    QString all() const
    {
        QString result;
        for (const LogLine& line : lines)
            result += line.text + QLatin1Char('\n');
        return result;
    }
    QList<LogLine> lines;
};

// An extension that logs what it is told to, as QXmpp's own managers do.
class TalkingExtension : public QXmppClientExtension
{
public:
    // Returning false leaves every stanza to the other handlers; this extension exists only to
    // log.
    bool handleStanza(const QDomElement&) override { return false; }
    // Opens the protected logSent to the test; the text arrives as a SentMessage.
    void say(const QString& text) { logSent(text); }
};

// A loggable whose constructor names the client as its parent.
class TalkingChild : public QXmppLoggable
{
public:
    using QXmppLoggable::QXmppLoggable;
    void say(const QString& text) { logSent(text); }
};

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Tests that emit or emulate data work without a server; those that check
// bytes on the wire pair a Client with a LoopbackServer in the same thread, so the event loop must
// run, through the QTRY macros, before either side sees the other's data.
class TestXmppClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void streamLogIsRedacted_data();
    void streamLogIsRedacted();
    void saslExchangeOnTheWireIsRedacted();
    void everyLoggableAndSinkIsCovered();
    void aWritingLoggerAloneHearsTheLog_data();
    void aWritingLoggerAloneHearsTheLog();
    void receivedDataReachesTheHandlers();
    void scriptPlaysItsBlocksInOrder();
    void malformedXmlIsNotSent();
    void nothingIsSentWithoutAConnection();
};

void TestXmppClient::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, so the type must be known to the meta-object
    // system before a test spies on messageReceived and reads the message back.
    qRegisterMetaType<QXmppMessage>();
}

void TestXmppClient::streamLogIsRedacted_data()
{
    // The column names must match the QFETCH names in streamLogIsRedacted. The first holds the
    // text as the stream reports it, the second the exact text the client's log must show.
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("shown");

    const QString r = LogRedaction::RedactedText;
    // Only the element's text is replaced. The tag, its namespace and the mechanism stay readable
    // in the log.
    QTest::newRow("auth") << QStringLiteral("<auth xmlns='%1' mechanism='PLAIN'>%2</auth>").arg(Sasl, PlainResponse)
                          << QStringLiteral("<auth xmlns='%1' mechanism='PLAIN'>%2</auth>").arg(Sasl, r);
    // Two secrets in one log entry, with double-quoted attributes: both must be replaced, not just
    // the first. arg fills every occurrence of %1 and %2, so each marker appears in both elements.
    QTest::newRow("challenge and response in one piece")
        << QStringLiteral("<challenge xmlns=\"%1\">cj1meWtv</challenge><response xmlns=\"%1\">Yz1iaXdz</response>")
               .arg(Sasl)
        << QStringLiteral("<challenge xmlns=\"%1\">%2</challenge><response xmlns=\"%1\">%2</response>").arg(Sasl, r);
    QTest::newRow("success") << QStringLiteral("<success xmlns='%1'>%2</success>").arg(Sasl, ServerFinal)
                             << QStringLiteral("<success xmlns='%1'>%2</success>").arg(Sasl, r);
    // The namespace is bound to a prefix here, so the element must be recognised as s:auth as well
    // as auth.
    QTest::newRow("prefixed")
        << QStringLiteral("<s:auth xmlns:s='%1' mechanism='PLAIN'>%2</s:auth>").arg(Sasl, PlainResponse)
        << QStringLiteral("<s:auth xmlns:s='%1' mechanism='PLAIN'>%2</s:auth>").arg(Sasl, r);
    // With no closing tag the secret runs to the end of the text. It is still replaced, and no
    // closing tag is added.
    QTest::newRow("left open") << QStringLiteral("<auth xmlns='%1' mechanism='PLAIN'>%2").arg(Sasl, PlainResponse)
                               << QStringLiteral("<auth xmlns='%1' mechanism='PLAIN'>%2").arg(Sasl, r);
    // An element without content has nothing to hide, so no marker is put in.
    QTest::newRow("empty success") << QStringLiteral("<success xmlns='%1'/>").arg(Sasl)
                                   << QStringLiteral("<success xmlns='%1'/>").arg(Sasl);
    QTest::newRow("register") << QStringLiteral("<iq type='set' id='r1'><query xmlns='jabber:iq:register'>"
                                                "<username>alice</username><password>s3cr3t</password></query></iq>")
                              << QStringLiteral("<iq type='set' id='r1'><query xmlns='jabber:iq:register'>"
                                                "<username>alice</username><password>%1</password></query></iq>")
                                     .arg(r);
    // A digest counts as a secret just like a password, while the username and resource beside it
    // stay visible.
    QTest::newRow("iq:auth") << QStringLiteral("<iq type='set'><query xmlns='jabber:iq:auth'><username>alice</username>"
                                               "<digest>48fc78be9ec8f86d8ce1c39c320c97c21d62334d</digest>"
                                               "<resource>desk</resource></query></iq>")
                             << QStringLiteral("<iq type='set'><query xmlns='jabber:iq:auth'><username>alice</username>"
                                               "<digest>%1</digest><resource>desk</resource></query></iq>")
                                    .arg(r);
    QTest::newRow("room join") << QStringLiteral("<presence to='room@muc.example.test/alice'><x "
                                                 "xmlns='http://jabber.org/protocol/muc'><password>open sesame"
                                                 "</password></x></presence>")
                               << QStringLiteral("<presence to='room@muc.example.test/alice'><x "
                                                 "xmlns='http://jabber.org/protocol/muc'><password>%1</password></x>"
                                                 "</presence>")
                                      .arg(r);
    // In a data form the secret sits in a plain <value>, so the enclosing field's var decides. The
    // room name's value, Lobby, stays, and the room secret's value is replaced.
    QTest::newRow("room secret field")
        << QStringLiteral(
               "<x xmlns='jabber:x:data' type='submit'><field var='muc#roomconfig_roomname'>"
               "<value>Lobby</value></field><field var='muc#roomconfig_roomsecret'><value>open sesame</value>"
               "</field></x>")
        << QStringLiteral("<x xmlns='jabber:x:data' type='submit'><field var='muc#roomconfig_roomname'>"
                          "<value>Lobby</value></field><field var='muc#roomconfig_roomsecret'><value>%1</value>"
                          "</field></x>")
               .arg(r);
    // Here the field's type marks the value as private; the var, pin, differs from the room
    // secret's name above.
    QTest::newRow("private field")
        << QStringLiteral("<field type=\"text-private\" var=\"pin\"><value>1234</value></field>")
        << QStringLiteral("<field type=\"text-private\" var=\"pin\"><value>%1</value></field>").arg(r);
    // A template filled twice, once with the secrets and once with the marker. Authorization and
    // the lower-case, double-quoted cookie header are replaced, while Expires keeps its value.
    const QString slot = QStringLiteral(
        "<iq type='result' id='u1'><slot xmlns='urn:xmpp:http:upload:0'><put url='https://up.example.test/a'>"
        "<header name='Authorization'>%1</header><header name=\"cookie\">%2</header>"
        "<header name='Expires'>Tue, 15 Dec 2026 10:00:00 GMT</header></put></slot></iq>");
    QTest::newRow("upload slot headers") << slot.arg(QStringLiteral("Basic Ym9iOnNlY3JldA=="),
        QStringLiteral("session=8f1c2e")) << slot.arg(r, r);
    // A line cut inside a surrogate pair is still read, its broken half shown as a replacement.
    const QChar highHalf(0xd83d);
    QTest::newRow("lone surrogate")
        << QStringLiteral("%1<password>s3cr3t</password>").arg(QString(highHalf))
        << QStringLiteral("%1<password>%2</password>").arg(QString(QChar::ReplacementCharacter), r);
    // The word response stands in the body text, not as an element name, so the message must come
    // through untouched.
    const QString chat
        = QStringLiteral("<message to='bob@example.test' type='chat'><body>my response</body></message>");
    QTest::newRow("nothing secret") << chat << chat;
    // Has the element name of a SASL response but a foreign namespace, so the 42 must stay.
    // Matching by name alone would fail this row.
    const QString otherAuth = QStringLiteral("<response xmlns='urn:example:quiz'>42</response>");
    QTest::newRow("not the SASL namespace") << otherAuth << otherAuth;
}

void TestXmppClient::streamLogIsRedacted()
{
    QFETCH(QString, logged);
    QFETCH(QString, shown);
    Client client;
    LogRecorder log(client);
    // As the stream reports what it wrote or read.
    emit streamOf(client)->logMessage(QXmppLogger::SentMessage, logged);
    // Exactly one entry may arrive. A raw copy beside the redacted one would make the list longer
    // and fail the comparison.
    QCOMPARE(log.texts(QXmppLogger::SentMessage), QStringList {shown});
}

void TestXmppClient::saslExchangeOnTheWireIsRedacted()
{
    LoopbackServer server(true);
    Client client;
    LogRecorder log(client);
    QXmppLogger sink;
    sink.setLoggingType(QXmppLogger::SignalLogging);
    QSignalSpy sinkSpy(&sink, &QXmppLogger::message);
    // Set before connecting, so the sink hears the exchange from its first message.
    client.setLogger(&sink);

    client.connectToServer(loopbackConfiguration(server.port()));
    // The client's <auth> went out, and the server's <success> came in.
    QTRY_VERIFY(server.received().contains(PlainResponse));
    // Both waits come before the negative checks below, which would pass on a log that is still
    // empty. The first wait also shows that the real response reached the server, so redaction
    // changes the log and not the wire.
    QTRY_VERIFY(log.all().contains(QStringLiteral("<success")));

    QVERIFY(!log.all().contains(PlainResponse));
    QVERIFY(!log.all().contains(ServerFinal));
    // Either quote style is accepted, since the stanza is written by the library. The marker must
    // stand directly between the tags.
    QVERIFY(log.all().contains(QStringLiteral("mechanism=\"PLAIN\">%1</auth>").arg(LogRedaction::RedactedText))
        || log.all().contains(QStringLiteral("mechanism='PLAIN'>%1</auth>").arg(LogRedaction::RedactedText)));
    // Without this check the loop below would pass on an empty spy.
    QVERIFY(!sinkSpy.isEmpty());
    for (const QList<QVariant>& message : qAsConst(sinkSpy)) {
        // Argument 0 of the signal is the message type, argument 1 the text.
        QVERIFY(!message.at(1).toString().contains(PlainResponse));
        QVERIFY(!message.at(1).toString().contains(ServerFinal));
    }
    client.disconnectFromServer();
}

void TestXmppClient::everyLoggableAndSinkIsCovered()
{
    Client client;
    LogRecorder log(client);
    const QString secret = QStringLiteral("<password>hunter2</password>");
    const QString redacted = QStringLiteral("<password>%1</password>").arg(LogRedaction::RedactedText);

    auto* extension = new TalkingExtension;
    // The client takes ownership of the extension, so the test does not delete it.
    QVERIFY(client.addExtension(extension));
    extension->say(secret);
    QCOMPARE(log.texts(QXmppLogger::SentMessage), QStringList {redacted});

    // Made with the client as parent: taken over once the event loop has run.
    auto* child = new TalkingChild(&client);
    QCoreApplication::processEvents();
    child->say(secret);
    // The recorder's list grows over the whole test: one entry from the extension and one from the
    // child.
    QCOMPARE(log.texts(QXmppLogger::SentMessage), (QStringList {redacted, redacted}));

    // Once it leaves the client, its messages are no longer the client's.
    child->setParent(nullptr);
    child->say(secret);
    QCOMPARE(log.texts(QXmppLogger::SentMessage).size(), 2);
    // The child has had no parent since setParent(nullptr), so nothing else would delete it.
    delete child;

    // The debug stream's own messages go the same way.
    client.xmppStreamForDebugConsole()->emulateReceivedData(QStringLiteral(
        "<iq type='get' id='x'><query xmlns='jabber:iq:auth'><password>hunter2</password></query></iq>"));
    // Searches everything recorded since the start of the test, whatever its type, so it covers
    // the extension and the child as well.
    QVERIFY(!log.all().contains(QStringLiteral("hunter2")));
}

void TestXmppClient::aWritingLoggerAloneHearsTheLog_data()
{
    QTest::addColumn<bool>("ownLogger");
    QTest::newRow("a logger of its own") << true;
    // QXmpp's shared logger, which drops everything until it is told to write.
    QTest::newRow("the default logger, told to write") << false;
}

// The logger starts to write only after the client exists, so the client has to follow the change
// of logging type and not just the state it found when it was made.
void TestXmppClient::aWritingLoggerAloneHearsTheLog()
{
    QFETCH(bool, ownLogger);
    Client client;
    QXmppLogger own;
    if (ownLogger)
        client.setLogger(&own);
    QXmppLogger* logger = client.logger();
    QVERIFY(logger);
    // The default logger is shared by the whole process, so its type must be put back or later
    // tests would run with a writing logger.
    const QXmppLogger::LoggingType before = logger->loggingType();
    // The client was made while the logger dropped everything.
    logger->setLoggingType(QXmppLogger::SignalLogging);
    QSignalSpy written(logger, &QXmppLogger::message);
    emit streamOf(client)->logMessage(QXmppLogger::SentMessage, QStringLiteral("<password>hunter2</password>"));
    // Restored before the checks, because a failing QCOMPARE returns from the function at once and
    // would skip it.
    logger->setLoggingType(before);
    // One emit must give one written message: neither lost nor delivered twice.
    QCOMPARE(written.size(), 1);
    QCOMPARE(
        written.first().at(1).toString(), QStringLiteral("<password>%1</password>").arg(LogRedaction::RedactedText));
}

void TestXmppClient::receivedDataReachesTheHandlers()
{
    Client client;
    LogRecorder log(client);
    QSignalSpy messages(&client, &QXmppClient::messageReceived);
    const QString xml = QStringLiteral(
        "<message from='bob@example.test/phone' to='alice@example.test/desk' type='chat'><body>Hello</body></message>");
    client.xmppStreamForDebugConsole()->emulateReceivedData(xml);

    // Checked with no event loop in between, so the emulated data must pass through the handlers
    // before emulateReceivedData returns.
    QCOMPARE(messages.count(), 1);
    const auto message = messages.at(0).at(0).value<QXmppMessage>();
    QCOMPARE(message.body(), QStringLiteral("Hello"));
    QCOMPARE(message.from(), QStringLiteral("bob@example.test/phone"));
    QCOMPARE(log.texts(QXmppLogger::ReceivedMessage), QStringList {xml});

    // Malformed text reaches nothing.
    client.xmppStreamForDebugConsole()->emulateReceivedData(QStringLiteral("<message><body>Hi</message>"));
    QCOMPARE(messages.count(), 1);
    // The refused text leaves a single warning, and the message count above stays at the one from
    // the valid stanza.
    QCOMPARE(log.texts(QXmppLogger::WarningMessage).size(), 1);
}

void TestXmppClient::scriptPlaysItsBlocksInOrder()
{
    LoopbackServer server(false);
    Client client;
    client.connectToServer(loopbackConfiguration(server.port()));
    // Once the server holds the stream header, the connection is up and sending can work. The
    // recorder is created after this, so the client's opening does not show among the stanzas.
    QTRY_VERIFY(server.received().contains(QStringLiteral("<stream:stream")));
    LogRecorder log(client);
    QSignalSpy messages(&client, &QXmppClient::messageReceived);

    // Three blocks: receive, send, receive. The text also covers a comment line, a header in
    // capitals with spaces around it, an empty line between blocks and a stanza spread over
    // several lines.
    const QString script = QStringLiteral("# greets twice\n"
                                          "[receive]\n"
                                          "<message from='bob@example.test' type='chat'><body>one</body></message>\n"
                                          "  [SEND]  \n"
                                          "<presence type='probe' to='bob@example.test'/>\n"
                                          "\n"
                                          "[receive]\n"
                                          "<message from='bob@example.test' type='chat'>\n"
                                          "  <body>two</body>\n"
                                          "</message>\n");
    client.xmppStreamForDebugConsole()->emulateScriptedData(QStringLiteral("greet.xml"), script);

    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.at(0).at(0).value<QXmppMessage>().body(), QStringLiteral("one"));
    QCOMPARE(messages.at(1).at(0).value<QXmppMessage>().body(), QStringLiteral("two"));
    QStringList stanzas;
    for (const LogLine& line : qAsConst(log.lines)) {
        // Keeps only the stanzas and cuts each at its first space, so "<presence type='probe' ..."
        // becomes "<presence". The resulting list shows the order across both directions, which
        // the message count alone cannot.
        if (line.type == QXmppLogger::SentMessage || line.type == QXmppLogger::ReceivedMessage)
            stanzas << line.text.section(QLatin1Char(' '), 0, 0);
    }
    QCOMPARE(
        stanzas, (QStringList {QStringLiteral("<message"), QStringLiteral("<presence"), QStringLiteral("<message")}));
    // The log entry is there at once, but the bytes reach the server only when the event loop
    // runs, hence the wait.
    QTRY_VERIFY(server.received().contains(QStringLiteral("<presence type='probe' to='bob@example.test'/>")));

    // A failing block stops the script: the block after it does not play.
    client.xmppStreamForDebugConsole()->emulateScriptedData(QStringLiteral("broken.xml"),
        QStringLiteral("[receive]\n<message><body>three</message>\n[receive]\n<message><body>four</body></message>\n"));
    // The first block lacks its </message> and the second is valid. A count still at 2 shows that
    // neither three nor four was delivered.
    QCOMPARE(messages.count(), 2);
    client.disconnectFromServer();
}

void TestXmppClient::malformedXmlIsNotSent()
{
    LoopbackServer server(false);
    Client client;
    client.connectToServer(loopbackConfiguration(server.port()));
    QTRY_VERIFY(server.received().contains(QStringLiteral("<stream:stream")));
    LogRecorder log(client);
    DebugStream* stream = client.xmppStreamForDebugConsole();

    // An unclosed element, bare text, a comment after the element, a closing tag that would end
    // the stream on the wire, and an empty text. Each must be refused with one warning, five in
    // all.
    const QStringList refused = {QStringLiteral("<presence>"), QStringLiteral("just words"),
        QStringLiteral("<presence/><!-- note -->"), QStringLiteral("</stream:stream><presence/>"), QString()};
    for (const QString& text : refused)
        stream->emulateSentData(text);
    QCOMPARE(log.texts(QXmppLogger::WarningMessage).size(), refused.size());
    QVERIFY(log.texts(QXmppLogger::SentMessage).isEmpty());

    // What the server got after the stream's opening is only the well-formed text sent last.
    const int before = server.received().size();
    // The spaces and the newline around the element are trimmed before sending, in the log as well
    // as on the wire.
    stream->emulateSentData(QStringLiteral("  <presence type='unavailable'/>\n"));
    QTRY_COMPARE(server.received().mid(before), QStringLiteral("<presence type='unavailable'/>"));
    QCOMPARE(log.texts(QXmppLogger::SentMessage), QStringList {QStringLiteral("<presence type='unavailable'/>")});
    client.disconnectFromServer();
}

// The text is well formed, so the missing connection is the only reason to refuse it. The refusal
// must appear as one warning and not as a sent message.
void TestXmppClient::nothingIsSentWithoutAConnection()
{
    Client client;
    LogRecorder log(client);
    client.xmppStreamForDebugConsole()->emulateSentData(QStringLiteral("<presence/>"));
    QVERIFY(log.texts(QXmppLogger::SentMessage).isEmpty());
    QCOMPARE(log.texts(QXmppLogger::WarningMessage).size(), 1);
}

// Creates a QCoreApplication, which gives the sockets and the QTRY waits an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestXmppClient)
#include "tst_xmpp_client.moc"
