// What the server sends reaches QXmpp's parser a whole unit at a time, however the reads cut it,
// and a unit too large, too deep, of too many elements or attributes, declaring a document type or
// that QXmpp's parser cannot read ends the stream with a stream error.
// A loopback socket plays the server where the client's own reading of its socket matters.
// Payload of namespaces nothing reads never reaches the client's extensions or handlers.
#include "vorn/xmpp/client.h"
#include "vorn/xmpp/stanza_gate.h"
#include "vorn/xmpp/stanza_scanner.h"
#include "vorn/xmpp/unread_payload.h"

#include <QDomElement>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QXmppClientExtension.h>
#include <QXmppConfiguration.h>
#include <QXmppElement.h>
#include <QXmppIq.h>
#include <QXmppMessage.h>
#include <QtTest>

using Vorn::Xmpp::Client;
using Vorn::Xmpp::StanzaGate;
using Vorn::Xmpp::StanzaScanner;
using Vorn::Xmpp::UnreadPayload;

namespace {

const QByteArray StreamOpening = "<?xml version='1.0'?>\n<stream:stream xmlns='jabber:client' "
                                 "xmlns:stream='http://etherx.jabber.org/streams' id='s1' from='example.test' "
                                 "version='1.0'>";

QByteArray message(const QByteArray& id, const QByteArray& body)
{
    return "<message from='bob@example.test/desk' type='chat' id='" + id + "'><body>" + body + "</body></message>";
}

// The ids and bodies of the messages a client reports.
class Messages
{
public:
    explicit Messages(QXmppClient& client)
    {
        QObject::connect(&client, &QXmppClient::messageReceived, &client,
            [this](const QXmppMessage& message) { received << message.id() + QLatin1Char('=') + message.body(); });
    }
    QStringList received;
};

// A server on loopback that answers the client's stream header with its own and then writes
// what a test gives it, each piece flushed on its own.
class LoopbackServer : public QObject
{
public:
    LoopbackServer()
    {
        m_Server.listen(QHostAddress::LocalHost);
        connect(&m_Server, &QTcpServer::newConnection, this, [this] {
            m_Socket = m_Server.nextPendingConnection();
            m_Opened = false;
            ++m_Connections;
            connect(m_Socket, &QTcpSocket::readyRead, this, [this] {
                m_Received += m_Socket->readAll();
                if (!m_Opened && m_Received.contains("<stream:stream")) {
                    m_Opened = true;
                    write(StreamOpening);
                }
            });
        });
    }

    quint16 port() const { return m_Server.serverPort(); }
    // The client opened its stream on the latest connection.
    bool opened() const { return m_Opened; }
    int connections() const { return m_Connections; }
    const QByteArray& received() const { return m_Received; }
    void write(const QByteArray& data)
    {
        m_Socket->write(data);
        m_Socket->flush();
    }

private:
    QTcpServer m_Server;
    QPointer<QTcpSocket> m_Socket;
    QByteArray m_Received;
    bool m_Opened = false;
    int m_Connections = 0;
};

QXmppConfiguration loopbackConfiguration(quint16 port)
{
    QXmppConfiguration configuration;
    configuration.setHost(QStringLiteral("127.0.0.1"));
    configuration.setPort(port);
    configuration.setDomain(QStringLiteral("example.test"));
    configuration.setUser(QStringLiteral("alice"));
    configuration.setPassword(QStringLiteral("secret"));
    configuration.setStreamSecurityMode(QXmppConfiguration::TLSDisabled);
    configuration.setAutoReconnectionEnabled(false);
    return configuration;
}

// A message from bob of the given weight (or up to the depth less), its text inside elements as
// deep as allowed.
QByteArray heavy(qint64 weight)
{
    const int levels = StanzaGate::MaxDepth - 2;
    const QByteArray open = "<message from='bob@example.test/desk' type='chat' id='big'><x xmlns='urn:zarn:test'>"
        + QByteArray("<x>").repeated(levels - 1);
    const QByteArray close = QByteArray("</x>").repeated(levels) + "<body>deep</body></message>";
    // The tags' weight, from the scanner, so that the text's makes up the rest.
    StanzaScanner scanner(StanzaGate::limits());
    qint64 boundary = -1;
    const QByteArray tags = StreamOpening + open + close;
    scanner.scan(tags.constData(), tags.size() - 1, &boundary);
    const qint64 textWeight = weight - scanner.unitWeight() - 1;
    // Each byte of the text sits inside the message and all its x elements.
    const int perByte = levels + 1;
    return open + QByteArray(int(textWeight / perByte), 'Q') + close;
}

// Every stanza as the client's extensions see it, written out, and every message's and
// presence's extensions as QXmpp reports them (their names and namespaces).
class Seen : public QXmppClientExtension
{
public:
    explicit Seen(QXmppClient& client)
    {
        client.addExtension(this);
        QObject::connect(&client, &QXmppClient::messageReceived, &client,
            [this](const QXmppMessage& message) { noteExtensions(message.extensions()); });
        QObject::connect(&client, &QXmppClient::presenceReceived, &client,
            [this](const QXmppPresence& presence) { noteExtensions(presence.extensions()); });
    }

    bool handleStanza(const QDomElement& stanza) override
    {
        QString text;
        QTextStream out(&text);
        stanza.save(out, 0);
        out.flush();
        stanzas << text;
        return false;
    }

    QStringList stanzas;
    QStringList extensions;

private:
    void noteExtensions(const QXmppElementList& list)
    {
        for (const QXmppElement& element : list)
            extensions << element.tagName() + QLatin1Char(' ') + element.attribute(QStringLiteral("xmlns"));
    }
};

// The weight limit of the scanner's table.
const int Weight = 450;

} // namespace

class TestStanzaGate : public QObject
{
    Q_OBJECT
private slots:
    void scannerFindsUnitEnds_data();
    void scannerFindsUnitEnds();
    void scannerRefuses_data();
    void scannerRefuses();
    void unitsArriveWholeWhateverTheReads_data();
    void unitsArriveWholeWhateverTheReads();
    void gateLimitsAgree_data();
    void gateLimitsAgree();
    void rosterAsLargeAsAllowedPasses();
    void theLargestStanzasAllowedArrive_data();
    void theLargestStanzasAllowedArrive();
    void refusedUnitEndsTheStream_data();
    void refusedUnitEndsTheStream();
    void unreadableUnitEndsTheStream_data();
    void unreadableUnitEndsTheStream();
    void everyUnitQxmppReadsPasses();
    void unreadableReadOfSeveralUnitsNamesNone();
    void unreadPayloadReachesNobody_data();
    void unreadPayloadReachesNobody();
    void unclaimedIqKeepsWhatQxmppReads_data();
    void unclaimedIqKeepsWhatQxmppReads();
    void pingWithPayloadIsAnswered();
};

void TestStanzaGate::scannerFindsUnitEnds_data()
{
    QTest::addColumn<QByteArray>("stream");
    // The offsets after which every unit is complete, as one scan of the whole stream finds the last.
    QTest::addColumn<QList<int>>("ends");

    const QByteArray open = "<stream:stream a='1'>";
    QTest::newRow("stream opening alone") << open << QList<int> {open.size()};
    QTest::newRow("declaration goes with the opening")
        << QByteArray("<?xml version='1.0'?> ") + open << QList<int> {22 + open.size()};
    QTest::newRow("a stanza, blanks, an empty element, the end")
        << open + "<a><b/>t</a> \n<c x='/>'/></stream:stream>" << QList<int> {21, 33, 34, 35, 46, 62};
    QTest::newRow("'>' and quotes inside values") << open + "<a x=\"'>\" y='\">'><b>\"</b></a>" << QList<int> {21, 50};
    QTest::newRow("nested elements of one name") << open + "<a><a><a/></a></a>" << QList<int> {21, 39};
    QTest::newRow("markup inside comments and character data")
        << open + "<a><!-- </a> --><![CDATA[</a>]]]></a>" << QList<int> {21, 58};
    QTest::newRow("a stanza under way") << open + "<message><body>hel" << QList<int> {21};
    QTest::newRow("a second opening restarts the stream")
        << open + "<success/><?xml version='1.0'?>" + open + "<x/>" << QList<int> {21, 31, 73, 77};
    QTest::newRow("an element named like the stream inside a stanza is an element")
        << open + "<a><stream:stream/><stream:stream></stream:stream></a>" << QList<int> {21, 75};
}

void TestStanzaGate::scannerFindsUnitEnds()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<int>, ends);
    // Byte by byte, every end is found where it is.
    StanzaScanner scanner({1 << 20, 64, 1000, 1 << 24, 64, 2000});
    QList<int> found;
    for (int at = 0; at < stream.size(); ++at) {
        qint64 boundary = -1;
        QCOMPARE(scanner.scan(stream.constData() + at, 1, &boundary), StanzaScanner::Fine);
        if (boundary >= 0)
            found << at + int(boundary);
    }
    QCOMPARE(found, ends);
    // At once, the last one.
    scanner.reset();
    qint64 boundary = -1;
    QCOMPARE(scanner.scan(stream.constData(), stream.size(), &boundary), StanzaScanner::Fine);
    QCOMPARE(boundary, qint64(ends.last()));
}

void TestStanzaGate::scannerRefuses_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("verdict");

    const QByteArray open = "<stream:stream>";
    // Limits of 100 bytes, a depth of 3, 5 elements, a weight of 450, 3 attributes to an element
    // and 8 elements and attributes below.
    QTest::newRow("a unit of exactly the limit")
        << open + "<a>" + QByteArray(100 - 7, 'x') + "</a>" << int(StanzaScanner::Fine);
    QTest::newRow("one byte over, complete")
        << open + "<a>" + QByteArray(101 - 7, 'x') + "</a><b/>" << int(StanzaScanner::TooLarge);
    QTest::newRow("over, never ending") << open + "<a>" + QByteArray(200, 'x') << int(StanzaScanner::TooLarge);
    QTest::newRow("a long attribute") << open + "<a v='" + QByteArray(200, 'x') << int(StanzaScanner::TooLarge);
    QTest::newRow("an endless comment at the top")
        << open + "<!--" + QByteArray(200, '-') << int(StanzaScanner::TooLarge);
    QTest::newRow("text at the top that is no blank") << open + QByteArray(200, 'x') << int(StanzaScanner::TooLarge);
    QTest::newRow("three deep") << open + "<a><b><c/></b></a>" << int(StanzaScanner::Fine);
    QTest::newRow("four deep") << open + "<a><b><c><d>" << int(StanzaScanner::TooDeep);
    QTest::newRow("a document type") << "<!DOCTYPE stream [<!ENTITY a 'aaaa'>]>" + open
                                     << int(StanzaScanner::Malformed);
    QTest::newRow("a document type inside a stanza")
        << open + "<a><!ENTITY a 'b'></a>" << int(StanzaScanner::Malformed);
    QTest::newRow("many blanks between stanzas") << open + QByteArray(500, ' ') + "<a/>" << int(StanzaScanner::Fine);
    QTest::newRow("five elements") << open + "<a><b/><c></c><d/><e x='1'/></a>" << int(StanzaScanner::Fine);
    QTest::newRow("six elements") << open + "<a><b/><c></c><d/><e/><f/></a>" << int(StanzaScanner::TooMany);
    QTest::newRow("six elements, never ending")
        << open + "<a><b></b><c></c><d></d><e></e><f>" << int(StanzaScanner::TooMany);
    QTest::newRow("three attributes") << open + "<a x='1' y=\"2\" z=''/>" << int(StanzaScanner::Fine);
    QTest::newRow("four attributes") << open + "<a x='1' y=\"2\" z='' w='4'/>" << int(StanzaScanner::TooMany);
    QTest::newRow("four attributes, never ending") << open + "<a x='1' y='2' z='3' w='4" << int(StanzaScanner::TooMany);
    QTest::newRow("each element counts its own attributes")
        << open + "<a x='1' y='2' z='3'><b x='1' y='2' z='3'/></a>" << int(StanzaScanner::Fine);
    QTest::newRow("'=' and quotes inside a value are no attributes")
        << open + "<a x=\"'a'='b' 'c'\" y='2' z='3'/>" << int(StanzaScanner::Fine);
    QTest::newRow("eight elements and attributes")
        << open + "<a x='1' y='2'><b x='1' y='2'/><c x='1'/></a>" << int(StanzaScanner::Fine);
    QTest::newRow("nine elements and attributes")
        << open + "<a x='1' y='2'><b x='1' y='2'/><c x='1' y='2'/></a>" << int(StanzaScanner::TooMany);
    QTest::newRow("the stream's own attributes count for no unit")
        << QByteArray("<stream:stream x='1' y='2' z='3'><a x='1' y='2'><b x='1' y='2'/><c x='1'/></a>")
        << int(StanzaScanner::Fine);
    QTest::newRow("each unit counts its own")
        << open + "<a><b/><c/><d/><e/></a><a><b/><c/><d/><e/></a>" + "<a/>" + "<a/>" + "<a/>" + "<a/>" + "<a/>" + "<a/>"
            + "<a x='1' y='2'><b x='1' y='2'/><c x='1'/></a><a x='1' y='2'><b x='1' y='2'/><c x='1'/></a>"
        << int(StanzaScanner::Fine);
    // Three deep around n bytes of text: the start tags weigh 1, 1 and 2 a byte, the text and
    // the first end tag 3, the others 2 and 1, the elements E (ElementWeight) times 1, 2 and 3:
    // 36 + 6E + 3n.
    const int e = StanzaScanner::ElementWeight;
    const auto threeDeep = [&open](int n) { return open + "<a><b><c>" + QByteArray(n, 'x') + "</c></b></a>"; };
    const int threeDeepAtLimit = (Weight - 36 - 6 * e) / 3;
    QTest::newRow("weighing exactly the limit") << threeDeep(threeDeepAtLimit) << int(StanzaScanner::Fine);
    QTest::newRow("one byte too heavy") << threeDeep(threeDeepAtLimit + 1) << int(StanzaScanner::TooHeavy);
    QTest::newRow("too heavy, never ending")
        << open + "<a><b><c>" + QByteArray(threeDeepAtLimit + 9, 'x') << int(StanzaScanner::TooHeavy);
    // With three empty elements inside b: their bytes and n more weigh 2 each, the tags of a and
    // b 14, the elements E times 1, 2 and three times 3: 42 + 12E + 2n.
    const auto emptyInside = [&open](int n) { return open + "<a><b><c/><c/><c/>" + QByteArray(n, 'x') + "</b></a>"; };
    const int emptyInsideAtLimit = (Weight - 42 - 12 * e) / 2;
    QTest::newRow("empty elements, exactly the limit") << emptyInside(emptyInsideAtLimit) << int(StanzaScanner::Fine);
    QTest::newRow("empty elements, one byte too heavy")
        << emptyInside(emptyInsideAtLimit + 1) << int(StanzaScanner::TooHeavy);
    QTest::newRow("the same bytes less deep are light")
        << open + "<a>" + QByteArray(93, 'x') + "</a>" << int(StanzaScanner::Fine);
    const QByteArray overHalf = threeDeep(threeDeepAtLimit - 20);
    QTest::newRow("each unit weighs its own") << overHalf + overHalf.mid(open.size()) << int(StanzaScanner::Fine);
    QTest::newRow("blanks between units weigh nothing")
        << overHalf + QByteArray(300, ' ') + overHalf.mid(open.size()) << int(StanzaScanner::Fine);
    QTest::newRow("markup in comments and character data is no element")
        << open + "<a><!--<b/><b/>--><![CDATA[<c/><c/><c/><c/>]]><d/></a>" << int(StanzaScanner::Fine);
}

void TestStanzaGate::scannerRefuses()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, verdict);
    for (const int read : {1, 7, int(stream.size())}) {
        StanzaScanner scanner({100, 3, 5, Weight, 3, 8});
        StanzaScanner::Verdict last = StanzaScanner::Fine;
        for (int at = 0; at < stream.size(); at += read) {
            qint64 boundary = -1;
            last = scanner.scan(stream.constData() + at, qMin(read, int(stream.size()) - at), &boundary);
        }
        QCOMPARE(int(last), verdict);
    }
}

void TestStanzaGate::unitsArriveWholeWhateverTheReads_data()
{
    QTest::addColumn<int>("read");
    for (const int read : {1, 2, 3, 5, 64, 4096, 1 << 20})
        QTest::addRow("reads of %d bytes", read) << read;
}

void TestStanzaGate::unitsArriveWholeWhateverTheReads()
{
    QFETCH(int, read);
    Client client;
    Messages messages(client);
    // Characters of several bytes cut by the reads, markup inside values, comments and character
    // data, blanks that keep a stream alive, a stanza the parser reads only once the next has come.
    const QByteArray stream = StreamOpening + message("m1", "h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80") + "\n \n"
        + "<message from='bob@example.test/desk' type='chat' id='m2' x='a>b/c'><body>x &lt; y</body>"
          "<!-- <body>no</body> --></message>"
        + message("m3", "<![CDATA[</body></message>]]>") + "   " + message("m4", QByteArray(70000, 'a'));
    for (int at = 0; at < stream.size(); at += read)
        client.stanzaGate()->receive(stream.mid(at, read));
    QCOMPARE(messages.received,
        QStringList({QStringLiteral("m1=h\u00e9llo \u20ac \U0001F600"), QStringLiteral("m2=x < y"),
            QStringLiteral("m3=</body></message>"), QStringLiteral("m4=") + QString(70000, QLatin1Char('a'))}));
}

void TestStanzaGate::gateLimitsAgree_data()
{
    QTest::addColumn<int>("elements");
    // Attributes of each element after the message, and of the last one.
    QTest::addColumn<int>("attributes");
    QTest::addColumn<int>("lastAttributes");
    QTest::addColumn<int>("verdict");
    const int perElement = StanzaGate::MaxElementAttributes;
    QTest::newRow("as many elements as allowed") << StanzaGate::MaxStanzaElements << 0 << 0 << int(StanzaScanner::Fine);
    QTest::newRow("one more") << StanzaGate::MaxStanzaElements + 1 << 0 << 0 << int(StanzaScanner::TooMany);
    QTest::newRow("as many attributes as allowed") << 2 << 0 << perElement << int(StanzaScanner::Fine);
    QTest::newRow("one attribute more") << 2 << 0 << perElement + 1 << int(StanzaScanner::TooMany);
    // The message's three attributes, elements of two each, the last as many as are left.
    const int pairs = (StanzaGate::MaxStanzaNodes - 1 - 3) / 3;
    const int left = StanzaGate::MaxStanzaNodes - 1 - 3 - pairs * 3 - 1;
    QTest::newRow("as many elements and attributes as allowed") << pairs + 2 << 2 << left << int(StanzaScanner::Fine);
    QTest::newRow("one node more") << pairs + 2 << 2 << left + 1 << int(StanzaScanner::TooMany);
}

void TestStanzaGate::gateLimitsAgree()
{
    QFETCH(int, elements);
    QFETCH(int, attributes);
    QFETCH(int, lastAttributes);
    QFETCH(int, verdict);
    const auto element = [](int attributes) {
        QByteArray text = "<x";
        for (int n = 0; n < attributes; ++n)
            text += " a" + QByteArray::number(n) + "=''";
        return text + "/>";
    };
    // The message and the rest as small as elements come, as shallow as they can be: the weight
    // lets through as many as the counts do.
    const QByteArray stream = StreamOpening + "<message from='bob@example.test/desk' type='chat' id='m1'>"
        + element(attributes).repeated(elements - 2) + element(lastAttributes) + "</message>";
    StanzaScanner scanner(StanzaGate::limits());
    StanzaScanner::Verdict last = StanzaScanner::Fine;
    for (int at = 0; at < stream.size(); at += 16384) {
        qint64 boundary = -1;
        last = scanner.scan(stream.constData() + at, qMin(16384, int(stream.size()) - at), &boundary);
    }
    QCOMPARE(int(last), verdict);
}

// The server's roster answer is the largest stanza many users get: one that fills the size limit
// must not be refused for its weight, or the user could never sign in.
void TestStanzaGate::rosterAsLargeAsAllowedPasses()
{
    const QByteArray open = "<iq type='result' id='roster1'><query xmlns='jabber:iq:roster' ver='v1'>";
    const QByteArray close = "</query></iq>";
    QByteArray items;
    for (int n = 0; open.size() + items.size() + close.size() + 160 < StanzaGate::MaxStanzaBytes; ++n)
        items += "<item jid='contact" + QByteArray::number(n) + "@directory.example.test' name='Contact "
            + QByteArray::number(n) + "' subscription='both'><group>Department " + QByteArray::number(n % 40)
            + "</group></item>";
    const QByteArray stream = StreamOpening + open + items + close;
    StanzaScanner scanner(StanzaGate::limits());
    StanzaScanner::Verdict last = StanzaScanner::Fine;
    qint64 boundary = -1;
    for (int at = 0; at < stream.size() && last == StanzaScanner::Fine; at += 16384)
        last = scanner.scan(stream.constData() + at, qMin(16384, int(stream.size()) - at), &boundary);
    QCOMPARE(int(last), int(StanzaScanner::Fine));
    // The whole answer was scanned and ended: nothing is left under way.
    QCOMPARE(scanner.unitBytes(), qint64(0));
}

void TestStanzaGate::theLargestStanzasAllowedArrive_data()
{
    QTest::addColumn<QByteArray>("stanza");
    QTest::addColumn<QString>("received");

    QTest::newRow("as deep as allowed") << "<message from='bob@example.test/desk' type='chat' id='m1'><body>deep</body>"
            + QByteArray("<x xmlns='urn:zarn:test'>") + QByteArray("<x>").repeated(StanzaGate::MaxDepth - 2)
            + QByteArray("</x>").repeated(StanzaGate::MaxDepth - 1)
            + "</message>" << QStringLiteral("m1=deep");
}

void TestStanzaGate::theLargestStanzasAllowedArrive()
{
    QFETCH(QByteArray, stanza);
    QFETCH(QString, received);
    Client client;
    Messages messages(client);
    QSignalSpy refusals(client.stanzaGate(), &StanzaGate::refused);
    const QByteArray stream = StreamOpening + stanza + message("m2", "after");
    for (int at = 0; at < stream.size(); at += 16384)
        client.stanzaGate()->receive(stream.mid(at, 16384));
    QCOMPARE(messages.received, QStringList({received, QStringLiteral("m2=after")}));
    QVERIFY(refusals.isEmpty());
}

void TestStanzaGate::refusedUnitEndsTheStream_data()
{
    QTest::addColumn<QByteArray>("refused");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QByteArray>("condition");

    QTest::newRow("over 1 MiB") << message("big", QByteArray(StanzaGate::MaxStanzaBytes, 'Q'))
                                << int(StanzaScanner::TooLarge) << QByteArray("policy-violation");
    QTest::newRow("too deep") << QByteArray("<message from='bob@example.test/desk' id='big'>")
            + QByteArray("<x>").repeated(StanzaGate::MaxDepth + 1)
                              << int(StanzaScanner::TooDeep) << QByteArray("policy-violation");
    QTest::newRow("too many elements") << QByteArray("<message from='bob@example.test/desk' id='big'>")
            + QByteArray("<x/>").repeated(StanzaGate::MaxStanzaElements)
                                       << int(StanzaScanner::TooMany) << QByteArray("policy-violation");
    QByteArray crowded = "<message from='bob@example.test/desk' id='big'><x";
    for (int n = 0; n <= StanzaGate::MaxElementAttributes; ++n)
        crowded += " a" + QByteArray::number(n) + "=''";
    QTest::newRow("too many attributes") << crowded + "/></message>" << int(StanzaScanner::TooMany)
                                         << QByteArray("policy-violation");
    QTest::newRow("too heavy") << heavy(StanzaGate::MaxStanzaWeight + StanzaGate::MaxDepth)
                               << int(StanzaScanner::TooHeavy) << QByteArray("policy-violation");
    QTest::newRow("a document type") << QByteArray("<message from='bob@example.test/desk' id='big'><!DOCTYPE x>")
                                     << int(StanzaScanner::Malformed) << QByteArray("restricted-xml");
}

void TestStanzaGate::refusedUnitEndsTheStream()
{
    QFETCH(QByteArray, refused);
    QFETCH(int, verdict);
    QFETCH(QByteArray, condition);
    LoopbackServer server;
    Client client;
    Messages messages(client);
    QSignalSpy refusals(client.stanzaGate(), &StanzaGate::refused);
    QSignalSpy disconnected(&client, &QXmppClient::disconnected);
    client.connectToServer(loopbackConfiguration(server.port()));
    QTRY_VERIFY(server.opened());

    // A stanza before it in the same write still arrives; what follows is never read.
    server.write(message("first", "fine") + refused.left(100));
    for (int at = 100; at < refused.size(); at += 16384)
        server.write(refused.mid(at, 16384));
    server.write(message("after", "never"));
    QTRY_COMPARE(refusals.size(), 1);
    QCOMPARE(refusals.first().at(0).toInt(), verdict);
    QCOMPARE(refusals.first().at(1).toString(), QStringLiteral("bob@example.test/desk"));
    QCOMPARE(refusals.first().at(2).toString(), QStringLiteral("big"));
    QTRY_VERIFY(!disconnected.isEmpty());
    QTRY_VERIFY(server.received().contains("<stream:error><" + condition));
    QCOMPARE(messages.received, QStringList {QStringLiteral("first=fine")});
}

void TestStanzaGate::unreadableUnitEndsTheStream_data()
{
    QTest::addColumn<QByteArray>("stanza");
    // QXmpp's parser cannot read it: the stream ends; otherwise the message arrives.
    QTest::addColumn<bool>("unreadable");
    // The refusal names the stanza's sender and id: the gate saw one unit.
    QTest::addColumn<bool>("named");

    const QByteArray start = "<message from='mallory@example.test/x' type='chat' id='broken'>";
    const auto withBody = [&start](const QByteArray& body) { return start + "<body>" + body + "</body></message>"; };
    QTest::newRow("a mismatched end tag") << start + "<body>a</bod></message>" << true << true;
    // The gate counts elements, not names: the extra end tag ends a unit of its own.
    QTest::newRow("an end tag too many") << withBody("a</bod>") << true << false;
    QTest::newRow("a NUL byte") << withBody(QByteArray("a\0b", 3)) << true << true;
    QTest::newRow("the noncharacter U+FFFE") << withBody("a\xef\xbf\xbe") << true << true;
    QTest::newRow("a bare ampersand") << withBody("a & b") << true << true;
    QTest::newRow("'<' inside an attribute value")
        << QByteArray("<message from='mallory@example.test/x' type='chat' id='broken' x='<'><body>a</body></message>")
        << true << true;
    // QtXml reads these, against XML's rules; QXmpp handles them and parses on.
    QTest::newRow("an undeclared prefix") << withBody("a<p:x/>") << false << false;
    QTest::newRow("a control character's reference") << withBody("a&#1;") << false << false;
}

// QXmpp keeps a unit its parser cannot read and parses it again with every later read, so nothing
// after it would ever be handled: the stream ends, and the next stream reads as new.
void TestStanzaGate::unreadableUnitEndsTheStream()
{
    QFETCH(QByteArray, stanza);
    QFETCH(bool, unreadable);
    QFETCH(bool, named);
    LoopbackServer server;
    Client client;
    Messages messages(client);
    QSignalSpy refusals(client.stanzaGate(), &StanzaGate::refused);
    QSignalSpy disconnected(&client, &QXmppClient::disconnected);
    client.connectToServer(loopbackConfiguration(server.port()));
    QTRY_VERIFY(server.opened());
    server.write(message("first", "fine"));
    QTRY_COMPARE(messages.received, QStringList {QStringLiteral("first=fine")});

    // Alone in its read, so that the refusal can name it.
    server.write("\n" + stanza);
    if (!unreadable) {
        QTRY_COMPARE(messages.received.size(), 2);
        server.write(message("after", "fine"));
        QTRY_COMPARE(messages.received.size(), 3);
        QCOMPARE(messages.received.last(), QStringLiteral("after=fine"));
        QVERIFY(refusals.isEmpty());
        return;
    }
    QTRY_COMPARE(refusals.size(), 1);
    QCOMPARE(refusals.first().at(0).toInt(), int(StanzaScanner::NotWellFormed));
    QCOMPARE(refusals.first().at(1).toString(), named ? QStringLiteral("mallory@example.test/x") : QString());
    QCOMPARE(refusals.first().at(2).toString(), named ? QStringLiteral("broken") : QString());
    QTRY_VERIFY(server.received().contains("<stream:error><not-well-formed"));
    QTRY_VERIFY(!disconnected.isEmpty());
    QCOMPARE(messages.received, QStringList {QStringLiteral("first=fine")});

    // What the broken stream left is not parsed together with the next stream.
    client.connectToServer(loopbackConfiguration(server.port()));
    QTRY_COMPARE(server.connections(), 2);
    QTRY_VERIFY(server.opened());
    server.write(message("next", "fine"));
    QTRY_COMPARE(messages.received, QStringList({QStringLiteral("first=fine"), QStringLiteral("next=fine")}));
    QCOMPARE(refusals.size(), 1);
}

// QXmpp reports nothing of many units it reads (the stream's opening, stream management's
// requests and answers, blanks, comments), nor of those its stream handles itself (SASL): none is
// taken for unreadable.
void TestStanzaGate::everyUnitQxmppReadsPasses()
{
    Client client;
    Messages messages(client);
    QSignalSpy refusals(client.stanzaGate(), &StanzaGate::refused);
    const QList<QByteArray> units = {StreamOpening,
        "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism>"
        "</mechanisms></stream:features>",
        " \n ", "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>", StreamOpening,
        "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/><sm "
        "xmlns='urn:xmpp:sm:3'/></stream:features>",
        "<enabled xmlns='urn:xmpp:sm:3'/>", "<r xmlns='urn:xmpp:sm:3'/>", "<a xmlns='urn:xmpp:sm:3' h='0'/>",
        "<!-- a comment -->", "<?target instruction?>", message("m1", "read")};
    for (const QByteArray& unit : units) {
        client.stanzaGate()->receive(unit);
        QVERIFY2(refusals.isEmpty(), unit.constData());
    }
    QCOMPARE(messages.received, QStringList {QStringLiteral("m1=read")});
}

// Which unit of a read QXmpp could not read is not known: naming the first would blame a sender
// (a contact whose vCard answer came first) for another's stanza.
void TestStanzaGate::unreadableReadOfSeveralUnitsNamesNone()
{
    Client client;
    Messages messages(client);
    QSignalSpy refusals(client.stanzaGate(), &StanzaGate::refused);
    client.stanzaGate()->receive(StreamOpening);
    client.stanzaGate()->receive(message("first", "fine") + message("broken", "a</bod>"));
    QCOMPARE(refusals.size(), 1);
    QCOMPARE(refusals.first().at(0).toInt(), int(StanzaScanner::NotWellFormed));
    QCOMPARE(refusals.first().at(1).toString(), QString());
    QCOMPARE(refusals.first().at(2).toString(), QString());
    // Nothing more of the stream reaches QXmpp.
    client.stanzaGate()->receive(message("after", "fine"));
    QVERIFY(messages.received.isEmpty());
    QCOMPARE(refusals.size(), 1);
}

void TestStanzaGate::unreadPayloadReachesNobody_data()
{
    QTest::addColumn<QByteArray>("stanza");
    // What the extensions must see of it, and must not.
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("dropped");
    // The extensions QXmpp reports of the message or presence.
    QTest::addColumn<QStringList>("extensions");

    const QByteArray deep = QByteArray("<x>").repeated(20) + "QUJD" + QByteArray("</x>").repeated(20);
    const QByteArray sharing = "<file-sharing xmlns='urn:xmpp:sfs:0'><file xmlns='urn:xmpp:file:metadata:0'>"
                               "<size>42</size></file><sources><url-data "
                               "xmlns='http://jabber.org/protocol/url-data' target='https://files.example.test/a'/>"
                               "</sources></file-sharing>";
    QTest::newRow("a message's unknown payload, the body and a file offer's metadata stay")
        << "<message from='bob@example.test/desk' type='chat' id='m1'><body>hi</body><x xmlns='urn:zarn:test'>" + deep
            + "</x><p:y xmlns:p='urn:zarn:test'/>" + sharing + "</message>"
        << QStringList({QStringLiteral(">hi</body>"), QStringLiteral("urn:xmpp:sfs:0"), QStringLiteral(">42</size>")})
        << QStringList({QStringLiteral("urn:zarn:test"), QStringLiteral("QUJD")})
        << QStringList({QStringLiteral("file-sharing urn:xmpp:sfs:0")});
    QTest::newRow("inside a carbon copy's message too")
        << QByteArray("<message from='alice@example.test' to='alice@example.test/zarn' id='c1'>"
                      "<received xmlns='urn:xmpp:carbons:2'><forwarded xmlns='urn:xmpp:forward:0'>"
                      "<message xmlns='jabber:client' from='bob@example.test/desk' type='chat' id='m2'>"
                      "<body>copied</body><active xmlns='http://jabber.org/protocol/chatstates'/>"
                      "<x xmlns='urn:zarn:test'>")
            + deep + "</x></message></forwarded></received></message>"
        << QStringList({QStringLiteral(">copied</body>"), QStringLiteral("http://jabber.org/protocol/chatstates"),
               QStringLiteral("urn:xmpp:forward:0")})
        << QStringList({QStringLiteral("urn:zarn:test")}) << QStringList();
    // Elements of a namespace something reads reach the extensions; what QXmpp would keep whole of
    // a stanza none of them took is dropped, but for a small file offer's metadata.
    QTest::newRow("a read namespace's payload nobody took")
        << "<message from='mallory@example.test/desk' type='chat' id='m3'><body>hi</body>"
           "<received xmlns='urn:xmpp:carbons:2'>"
            + deep + "</received>" + sharing + "</message>"
        << QStringList({QStringLiteral("urn:xmpp:carbons:2"), QStringLiteral("QUJD")}) << QStringList()
        << QStringList({QStringLiteral("file-sharing urn:xmpp:sfs:0")});
    QTest::newRow("a file offer's metadata too large to be one")
        << "<message from='mallory@example.test/desk' type='chat' id='m4'><body>hi</body>"
           "<file-sharing xmlns='urn:xmpp:sfs:0'><file xmlns='urn:xmpp:file:metadata:0'><desc>"
            + QByteArray(UnreadPayload::KeptBytesAtMost, 'Q') + "</desc></file></file-sharing></message>"
        << QStringList({QStringLiteral("urn:xmpp:sfs:0")}) << QStringList() << QStringList();
    QTest::newRow("a presence's unknown payload; its nickname and capabilities stay")
        << QByteArray("<presence from='bob@example.test/desk' type='subscribe'>"
                      "<nick xmlns='http://jabber.org/protocol/nick'>Bob</nick>"
                      "<c xmlns='http://jabber.org/protocol/caps' hash='sha-1' node='n' ver='v'/>"
                      "<x xmlns='urn:zarn:test'>")
            + deep + "</x></presence>"
        << QStringList({QStringLiteral("Bob</nick>"), QStringLiteral("http://jabber.org/protocol/caps")})
        << QStringList({QStringLiteral("urn:zarn:test")})
        << QStringList({QStringLiteral("nick http://jabber.org/protocol/nick")});
    QTest::newRow("an answer's payload is what the program asked for")
        << QByteArray("<iq from='example.test' type='result' id='q1'><query xmlns='urn:zarn:test'><x/></query></iq>")
        << QStringList({QStringLiteral("urn:zarn:test")}) << QStringList() << QStringList();
}

void TestStanzaGate::unreadPayloadReachesNobody()
{
    QFETCH(QByteArray, stanza);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, extensions);
    Client client;
    Seen seen(client);
    client.stanzaGate()->receive(StreamOpening + stanza);
    QCOMPARE(seen.stanzas.size(), 1);
    for (const QString& text : kept)
        QVERIFY2(seen.stanzas.first().contains(text), qPrintable(seen.stanzas.first()));
    for (const QString& text : dropped)
        QVERIFY2(!seen.stanzas.first().contains(text), qPrintable(seen.stanzas.first()));
    QCOMPARE(seen.extensions, extensions);
}

void TestStanzaGate::unclaimedIqKeepsWhatQxmppReads_data()
{
    QTest::addColumn<QByteArray>("stanza");
    // The extensions QXmpp reports of the iq, and its error's text.
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<QString>("errorText");

    const QByteArray deep = "<query xmlns='urn:zarn:test'>" + QByteArray("<x>").repeated(20) + "QUJD"
        + QByteArray("</x>").repeated(20) + "</query>";
    const QByteArray error = "<error type='cancel'><item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
                             "<text xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'>";
    QTest::newRow("a stranger's result") << "<iq from='mallory@example.test/x' type='result' id='r1'>" + deep + "</iq>"
                                         << QStringList() << QString();
    QTest::newRow("an error keeps its error")
        << "<iq from='example.test' type='error' id='r2'>" + deep + error + "gone</text></error></iq>"
        << QStringList({QStringLiteral("error ")}) << QStringLiteral("gone");
    QTest::newRow("an error too large to be one") << "<iq from='example.test' type='error' id='r3'>" + error
            + QByteArray(UnreadPayload::KeptBytesAtMost, 'Q') + "</text></error></iq>"
                                                  << QStringList() << QString();
}

// QXmpp keeps every child of an iq no extension took as a copy, only to report it or to answer that
// it does not know it: what it does not read of it never gets there.
void TestStanzaGate::unclaimedIqKeepsWhatQxmppReads()
{
    QFETCH(QByteArray, stanza);
    QFETCH(QStringList, extensions);
    QFETCH(QString, errorText);
    Client client;
    QStringList reported;
    QString reportedError;
    int iqs = 0;
    connect(&client, &QXmppClient::iqReceived, this, [&](const QXmppIq& iq) {
        ++iqs;
        for (const QXmppElement& element : iq.extensions())
            reported << element.tagName() + QLatin1Char(' ') + element.attribute(QStringLiteral("xmlns"));
        reportedError = iq.error().text();
    });
    client.stanzaGate()->receive(StreamOpening + stanza);
    QCOMPARE(iqs, 1);
    QCOMPARE(reported, extensions);
    QCOMPARE(reportedError, errorText);
}

// A ping nobody else takes is QXmpp's to answer, payload beside it or not.
void TestStanzaGate::pingWithPayloadIsAnswered()
{
    LoopbackServer server;
    Client client;
    client.connectToServer(loopbackConfiguration(server.port()));
    QTRY_VERIFY(server.opened());
    server.write("<iq from='example.test' type='get' id='p1'><ping xmlns='urn:xmpp:ping'/><x xmlns='urn:zarn:test'>"
                 "<x>QUJD</x></x></iq>");
    QTRY_VERIFY2(server.received().contains("<iq id=\"p1\" to=\"example.test\" type=\"result\"/>"),
        server.received().constData());
}

QTEST_GUILESS_MAIN(TestStanzaGate)
#include "tst_stanza_gate.moc"
