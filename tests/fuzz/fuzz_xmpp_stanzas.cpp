// What the XMPP back end makes of the stanzas a server or any peer sends: each input is XML as it
// travels on the stream (one or more stanzas), handed to a signed-in connection through the debug
// console's stream, so that QXmpp parses it into its stanza classes and the back end's handlers
// take it as they take the server's. The connection is signed in anew for every input, against a
// server played here: a silent socket, and answers to the client's IQs given through the stream.
//
// The account is me@zarn.example, with ada and bob in its roster, a chat with ada whose message
// "m1" waits for its receipt, and the room room@conference.zarn.example joined, whose configuration
// form (IQ 1) and members (IQ 2) were asked for, as was the archive's history of ada (IQ 3) and a
// slot for a file to ada of the server's upload service upload.zarn.example (IQ 4). An attribute
// "?1" of an input stands for the id of IQ 1 and so on, "?" for the last IQ the client sent, so
// that inputs can answer them.
//
// Properties: no sanitizer report, and no event the sender has no say over: a roster push changes
// the contacts only from the user's own account; a chat, a message, a receipt, a presence, a
// picture and a room's changes come only from the party or room they are about, a chat also from a
// carbon copy of the user's own bare address, which may name the other party, or from a direct
// invitation, about the room it names; the answers to the IQs only from whom they went to (the
// history from the user's own account or server, the file's upload only on the upload service's
// slot). A stranger (none of these) gets nothing from the client but errors.
#include "fuzz_support.h"
#include "support/xmpp_test_tuning.h"
#include "vorn/backend/connection.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/chat_domain.h"
#include "vorn/xmpp/client.h"
#include "vorn/xmpp/debug_stream.h"
#include "vorn/xmpp/service.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QXmppIq.h>
#include <QXmppOutgoingClient.h>
#include <QXmppUtils.h>

#include <functional>
#include <memory>

using Vorn::Backend::Connection;
using Vorn::Backend::Request;

namespace {

const QString Own = QStringLiteral("me@zarn.example");
const QString Ada = QStringLiteral("ada@zarn.example");
const QString Bob = QStringLiteral("bob@zarn.example");
const QString OwnServer = QStringLiteral("zarn.example");
const QString UploadService = QStringLiteral("upload.zarn.example");
const QString RoomService = QStringLiteral("conference.zarn.example");
const QString Room = QStringLiteral("room@conference.zarn.example");
const QString SentMessageId = QStringLiteral("m1");
const QString StreamOpening
    = QStringLiteral("<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>");
const QString StreamClosing = QStringLiteral("</stream:stream>");
const QString ArchiveNs = QStringLiteral("urn:xmpp:mam:2");
const QString CarbonsNs = QStringLiteral("urn:xmpp:carbons:2");
const QString ForwardNs = QStringLiteral("urn:xmpp:forward:0");
const QString DiscoInfoNs = QStringLiteral("http://jabber.org/protocol/disco#info");
const QString DiscoItemsNs = QStringLiteral("http://jabber.org/protocol/disco#items");

bool waitFor(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.hasExpired(ms))
            return false;
        QCoreApplication::processEvents();
        QThread::usleep(50);
    }
    return true;
}

// The elements of stream text, in the stream's namespaces; none when it is not well-formed.
QList<QDomElement> streamElements(const QString& text, QDomDocument* document)
{
    QList<QDomElement> elements;
    if (!document->setContent(StreamOpening + text + StreamClosing, true))
        return elements;
    for (QDomElement e = document->documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        elements.append(e);
    return elements;
}

QString toText(const QDomElement& element)
{
    QString text;
    QTextStream stream(&text);
    element.save(stream, -1);
    return text;
}

// "?" is the last IQ's id, "?1" to "?9" those of the IQs sent since the set-up, in order.
void replaceWildcards(QDomElement element, const QString& last, const QStringList& pending)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        QDomAttr attribute = attributes.item(i).toAttr();
        const QString value = attribute.value();
        if (value == QLatin1String("?"))
            attribute.setValue(last);
        else if (value.size() == 2 && value.startsWith(QLatin1Char('?')) && value.at(1).isDigit())
            attribute.setValue(pending.value(value.at(1).digitValue() - 1));
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        replaceWildcards(child, last, pending);
}

// A message of the user's own archive (from the account or from nobody) with results.
bool isFromOwnArchive(const QDomElement& element)
{
    const QString from = element.attribute(QStringLiteral("from"));
    return element.tagName() == QLatin1String("message") && (from.isEmpty() || Vorn::Xmpp::bareJidKey(from) == Own)
        && !element.elementsByTagNameNS(ArchiveNs, QStringLiteral("result")).isEmpty();
}

QSet<QString> archivedTexts(const QDomElement& element)
{
    QSet<QString> texts;
    const QDomNodeList bodies = element.elementsByTagName(QStringLiteral("body"));
    for (int i = 0; i < bodies.count(); ++i)
        texts.insert(bodies.at(i).toElement().text());
    return texts;
}

// A server that takes the connection and never says a word: the stream's data reaches the client
// through the debug console instead.
class SilentServer : public QTcpServer
{
public:
    SilentServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

// One event of the connection: what it is about, for the checks.
struct Event
{
    QString kind;
    QString about; // a bare JID or a room's, lower case
    QString detail;
};

class SignedInConnection
{
public:
    SignedInConnection(quint16 port, const QString& file)
        : m_Connection(m_Service.connectTo(QStringLiteral("xmpp://127.0.0.1:%1").arg(port), nullptr))
        , m_Client(qobject_cast<Vorn::Xmpp::Client*>(m_Connection->xmppClient()))
        , m_File(file)
    {
        QObject::connect(
            m_Client, &QXmppLoggable::logMessage, [this](QXmppLogger::MessageType type, const QString& text) {
                if (type == QXmppLogger::SentMessage)
                    onSent(text);
            });
    }

    ~SignedInConnection()
    {
        m_Connection.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool signIn()
    {
        if (!waitFor([this] { return m_Connection->phase() == Connection::Open; }))
            return false;
        m_Connection->signIn(Own, QStringLiteral("secret"), QString(), false);
        auto* stream = m_Client->findChild<QXmppOutgoingClient*>();
        if (!waitFor([stream] { return stream->QXmppStream::isConnected(); }))
            return false;
        // The server's part of the negotiation is not played: the stream counts as up.
        m_Answering = true;
        const int before = stanzaNumber();
        emit stream->connected();
        answerRosterRequest(before, stanzaNumber());
        const bool signedIn = waitFor([this] { return m_Connection->phase() == Connection::SignedIn; });
        m_Answering = false;
        if (!signedIn)
            return false;
        return openChatAndRoom();
    }

    // Hands one element to the client as the server would, and what the connection tells
    // meanwhile to events. Returns the element as the client read it: written out and read again,
    // an attribute may lose its prefix.
    QDomElement receive(QDomElement element, QList<Event>* events)
    {
        replaceWildcards(element, m_LastIqId, m_Pending);
        const QString text = toText(element);
        QDomDocument document;
        const QDomElement delivered = streamElements(text, &document).value(0, element);
        if (isFromOwnArchive(delivered))
            m_ArchivedTexts += archivedTexts(delivered);
        m_Events = events;
        m_Client->xmppStreamForDebugConsole()->emulateReceivedData(text);
        // What the domains tell from the event loop.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        m_Events = nullptr;
        return delivered;
    }

private:
    bool openChatAndRoom()
    {
        const QVariant session = ask(Request::StartChat, {{QStringLiteral("addresses"), QStringList {Ada}}});
        if (!session.isValid())
            return false;
        // A message counts as sent once the server answers the ping that follows it.
        m_Answering = true;
        const bool sent = ask(Request::SendChatMessage,
            {{QStringLiteral("session"), session}, {QStringLiteral("id"), SentMessageId},
                {QStringLiteral("text"), QStringLiteral("Hello")}})
                              .isValid();
        m_Answering = false;
        if (!sent)
            return false;
        const int join = m_Connection->send(Request::JoinRoom, {{QStringLiteral("jid"), Room}});
        feed(QStringLiteral("<presence from='%1/me'><x xmlns='http://jabber.org/protocol/muc#user'>"
                            "<item affiliation='member' role='participant'/><status code='110'/></x></presence>")
                 .arg(Room));
        feed(QStringLiteral("<presence from='%1/ada'><x xmlns='http://jabber.org/protocol/muc#user'>"
                            "<item affiliation='owner' role='moderator' jid='%2/desk'/></x></presence>")
                 .arg(Room, Ada));
        if (!wait(join).isValid())
            return false;
        // Left waiting for the inputs to answer.
        m_Pending.clear();
        m_RoomRequests.insert(m_Connection->send(Request::RequestRoomConfiguration, {{QStringLiteral("jid"), Room}}));
        m_RoomRequests.insert(m_Connection->send(Request::FetchRoomMembers, {{QStringLiteral("jid"), Room}}));
        m_HistoryRequest = m_Connection->send(Request::FetchChatHistory, {{QStringLiteral("address"), Ada}});
        if (!ask(Request::OfferFile,
                {{QStringLiteral("session"), session}, {QStringLiteral("name"), QStringLiteral("notes.txt")},
                    {QStringLiteral("path"), m_File}})
                 .isValid())
            return false;
        installRecorders();
        return waitFor([this] { return m_Pending.size() == 4; });
    }

    // QXmpp numbers its stanzas in order ("qxmpp7").
    static int stanzaNumber() { return QXmppIq().id().mid(5).toInt(); }

    // QXmpp asks for the roster when the stream goes up but sends the request only on a stream it
    // authenticated itself, which this one is not: one of the IQs made meanwhile and not sent is
    // that request, and each of them is answered with the roster.
    void answerRosterRequest(int after, int before)
    {
        for (int number = after + 1; number < before; ++number) {
            const QString id = QStringLiteral("qxmpp%1").arg(number);
            if (!m_SentIds.contains(id))
                feed(QStringLiteral("<iq type='result' id='%1'>%2</iq>").arg(id, rosterContent()));
        }
    }

    static QString rosterContent()
    {
        return QStringLiteral("<query xmlns='jabber:iq:roster'>"
                              "<item jid='%1' name='Ada' subscription='both'><group>Friends</group></item>"
                              "<item jid='bob@zarn.example' subscription='to'/></query>")
            .arg(Ada);
    }

    void feed(const QString& text) { m_Client->xmppStreamForDebugConsole()->emulateReceivedData(text); }

    QVariant ask(Request::Kind kind, const QVariantMap& payload) { return wait(m_Connection->send(kind, payload)); }

    QVariant wait(int request)
    {
        QVariant result;
        bool done = false;
        QObject context;
        QObject::connect(m_Connection.get(), &Connection::answered, &context, [&](int id, const QVariant& answer) {
            if (id == request) {
                result = answer.isValid() ? answer : QVariant(true);
                done = true;
            }
        });
        QObject::connect(
            m_Connection.get(), &Connection::refused, &context, [&](int id) { done = done || id == request; });
        waitFor([&done] { return done; });
        return result;
    }

    // The client's IQs: the last one's id for the inputs; while signing in, each answered with an
    // empty result.
    void onSent(const QString& text)
    {
        QDomDocument document;
        for (const QDomElement& iq : streamElements(text, &document)) {
            record(QStringLiteral("sent"), Vorn::Xmpp::bareJidKey(iq.attribute(QStringLiteral("to"))),
                iq.attribute(QStringLiteral("type")));
            if (iq.tagName() != QLatin1String("iq"))
                continue;
            const QString type = iq.attribute(QStringLiteral("type"));
            if (type != QLatin1String("get") && type != QLatin1String("set"))
                continue;
            m_LastIqId = iq.attribute(QStringLiteral("id"));
            m_SentIds.insert(m_LastIqId);
            m_Pending.append(m_LastIqId);
            if (m_Answering)
                answer(iq);
        }
    }

    void answer(const QDomElement& iq)
    {
        const QString id = iq.attribute(QStringLiteral("id")).toHtmlEscaped();
        const QString to = iq.attribute(QStringLiteral("to")).toHtmlEscaped();
        const QString from = to.isEmpty() ? QString() : QStringLiteral(" from='%1'").arg(to);
        const QDomElement query = iq.firstChildElement();
        // The account's server keeps an archive and lists its upload service.
        QString content;
        if (query.namespaceURI() == DiscoItemsNs && to == OwnServer)
            content = QStringLiteral("<item jid='%1'/>").arg(UploadService);
        else if (query.namespaceURI() == DiscoInfoNs && to == UploadService)
            content = QStringLiteral("<identity category='store' type='file'/><feature var='urn:xmpp:http:upload:0'/>"
                                     "<x xmlns='jabber:x:data' type='result'><field var='FORM_TYPE' type='hidden'>"
                                     "<value>urn:xmpp:http:upload:0</value></field><field var='max-file-size'>"
                                     "<value>1000000</value></field></x>");
        else if (query.namespaceURI() == DiscoInfoNs)
            content = QStringLiteral("<feature var='urn:xmpp:mam:2'/>");
        const QString reply = QStringLiteral("<iq type='result' id='%1'%2><%3 xmlns='%4'>%5</%3></iq>")
                                  .arg(id, from, query.tagName(), query.namespaceURI().toHtmlEscaped(), content);
        // Not from inside the client's sending.
        QMetaObject::invokeMethod(
            m_Client, [this, reply] { feed(reply); }, Qt::QueuedConnection);
    }

    void onAnswered(int id)
    {
        if (id == m_HistoryRequest)
            record(QStringLiteral("history"), Own);
        else if (m_RoomRequests.contains(id))
            record(QStringLiteral("room"), Room);
    }

    void record(const QString& kind, const QString& about, const QString& detail = QString())
    {
        if (m_Events)
            m_Events->append({kind, about.toLower(), detail});
    }

    void installRecorders()
    {
        Connection* c = m_Connection.get();
        // The history the archive query answers holds only what the user's own archive sent.
        QObject::connect(c, &Connection::answered, [this](int id, const QVariant& result) {
            for (const Vorn::Backend::ChatMessageRecord& message :
                result.value<Vorn::Backend::ChatHistoryPage>().messages)
                FUZZ_CHECK(m_ArchivedTexts.contains(message.text), QStringLiteral("history: ") + message.text);
            onAnswered(id);
        });
        QObject::connect(c, &Connection::refused, [this](int id) { onAnswered(id); });
        // The file goes up only once the upload service gave its slot.
        QObject::connect(c, &Connection::fileTransferChanged, [this](const Vorn::Backend::FileTransferRecord& file) {
            if (!file.incoming && file.state == Vorn::Data::FTAdapter::Transferring)
                record(QStringLiteral("file"), UploadService);
        });
        const auto jidOf = [this](int contactId) { return m_Service.account(Own).jidOf(contactId); };
        QObject::connect(c, &Connection::contactUpdated, [this](const Vorn::Contacts::ContactRecord& contact) {
            record(QStringLiteral("contact"), contact.imAddress());
        });
        QObject::connect(
            c, &Connection::contactRemoved, [this, jidOf](int id) { record(QStringLiteral("contact"), jidOf(id)); });
        QObject::connect(
            c, &Connection::groupAdded, [this](const QString& name) { record(QStringLiteral("contact"), name); });
        QObject::connect(
            c, &Connection::groupRemoved, [this](const QString& name) { record(QStringLiteral("contact"), name); });
        QObject::connect(c, &Connection::presenceChanged, [this, jidOf](int id, int, const QString&) {
            record(QStringLiteral("presence"), id == 0 ? Own : jidOf(id), QString::number(id));
        });
        QObject::connect(c, &Connection::avatarChanged, [this, jidOf](int id, const QByteArray&) {
            record(QStringLiteral("presence"), id == 0 ? Own : jidOf(id), QString::number(id));
        });
        QObject::connect(c, &Connection::presenceRequestAdded,
            [this](const QVariantMap& request) { record(QStringLiteral("request"), request.value("jid").toString()); });
        QObject::connect(c, &Connection::chatChanged,
            [this](const Vorn::Backend::ChatRecord& chat) { record(QStringLiteral("chat"), chat.address); });
        QObject::connect(c, &Connection::chatMessageReceived,
            [this](const Vorn::Backend::ChatRecord& chat, const Vorn::Backend::ChatMessageRecord& message) {
                record(QStringLiteral("chat"), chat.address);
                if (!chat.group)
                    record(QStringLiteral("chat"), message.from);
            });
        QObject::connect(c, &Connection::chatMessageStatusChanged, [this](int, const QString& id, int status) {
            record(QStringLiteral("receipt"), Ada, id + QLatin1Char(' ') + QString::number(status));
        });
        QObject::connect(
            c, &Connection::roomRemoved, [this](const QString& jid) { record(QStringLiteral("room"), jid); });
        QObject::connect(c, &Connection::roomOccupantsChanged,
            [this](const QString& jid, const QList<Vorn::Backend::OccupantRecord>&) {
                record(QStringLiteral("room"), jid);
            });
        QObject::connect(
            c, &Connection::roomJoinRefused, [this](const QString& jid, int) { record(QStringLiteral("room"), jid); });
        QObject::connect(c, &Connection::kickedFromRoom,
            [this](const QString& jid, const QString&) { record(QStringLiteral("room"), jid); });
        QObject::connect(c, &Connection::roomOccupantKicked,
            [this](const QString& jid, const QString&) { record(QStringLiteral("room"), jid); });
    }

    Vorn::Xmpp::Service m_Service; // the account's state starts anew with each input
    std::unique_ptr<Vorn::Xmpp::Connection> m_Connection;
    Vorn::Xmpp::Client* m_Client;
    const QString m_File; // the user's file offered to ada
    int m_HistoryRequest = 0;
    QSet<int> m_RoomRequests;
    bool m_Answering = false;
    QString m_LastIqId;
    QSet<QString> m_SentIds;
    QStringList m_Pending; // the IQs sent since the set-up
    QSet<QString> m_ArchivedTexts; // the bodies of the messages the user's archive sent
    QList<Event>* m_Events = nullptr;
};

bool isRosterPush(const QDomElement& element)
{
    return element.tagName() == QLatin1String("iq") && element.attribute(QStringLiteral("type")) == QLatin1String("set")
        && !element.elementsByTagNameNS(QStringLiteral("jabber:iq:roster"), QStringLiteral("query")).isEmpty();
}

// The parties a carbon copy may tell of: the sender and addressee of the message it forwards, when
// the copy comes from the user's own bare address (where the server sends copies from); none else.
QSet<QString> carbonParties(const QDomElement& element)
{
    QSet<QString> parties;
    const QString from = element.attribute(QStringLiteral("from"));
    if (element.tagName() != QLatin1String("message") || Vorn::Xmpp::bareJidKey(from) != Own
        || !QXmppUtils::jidToResource(from).isEmpty())
        return parties;
    for (QDomElement wrapper = element.firstChildElement(); !wrapper.isNull(); wrapper = wrapper.nextSiblingElement()) {
        if (wrapper.namespaceURI() != CarbonsNs)
            continue;
        for (QDomElement forwarded = wrapper.firstChildElement(QStringLiteral("forwarded")); !forwarded.isNull();
             forwarded = forwarded.nextSiblingElement(QStringLiteral("forwarded"))) {
            if (forwarded.namespaceURI() != ForwardNs)
                continue;
            const QDomElement message = forwarded.firstChildElement(QStringLiteral("message"));
            parties.insert(Vorn::Xmpp::bareJidKey(message.attribute(QStringLiteral("from"))));
            parties.insert(Vorn::Xmpp::bareJidKey(message.attribute(QStringLiteral("to"))));
        }
    }
    return parties;
}

// The rooms a direct invitation names: the chat it opens is about the room, not its sender.
QSet<QString> invitedRooms(const QDomElement& element)
{
    QSet<QString> rooms;
    if (element.tagName() != QLatin1String("message"))
        return rooms;
    for (QDomElement x = element.firstChildElement(QStringLiteral("x")); !x.isNull();
         x = x.nextSiblingElement(QStringLiteral("x"))) {
        if (x.namespaceURI() == QLatin1String("jabber:x:conference"))
            rooms.insert(Vorn::Xmpp::bareJidKey(x.attribute(QStringLiteral("jid"))));
    }
    return rooms;
}

// Neither the user's own account or server, nor a contact, nor a room of the user's server.
bool isStranger(const QString& sender)
{
    return !sender.isEmpty() && sender != Own && sender != OwnServer && sender != Ada && sender != Bob
        && Vorn::Xmpp::bareJidKey(QXmppUtils::jidToDomain(sender)) != RoomService;
}

void check(const QDomElement& element, const QList<Event>& events)
{
    const QString from = element.attribute(QStringLiteral("from"));
    const QString sender = Vorn::Xmpp::bareJidKey(from);
    const bool ownAccount = from.isEmpty() || sender == Own;
    const QString detail = toText(element);
    const QSet<QString> carbon = carbonParties(element);
    const QSet<QString> invited = invitedRooms(element);
    for (const Event& event : events) {
        if (event.kind == QLatin1String("sent")) {
            FUZZ_CHECK(event.about != sender || !isStranger(sender) || event.detail == QLatin1String("error"),
                QStringLiteral("%1 sent to the stranger %2: %3").arg(event.detail, from, detail));
            continue;
        }
        if (event.kind == QLatin1String("history")) {
            FUZZ_CHECK(
                ownAccount || sender == OwnServer, QStringLiteral("history answered by %1: %2").arg(from, detail));
            continue;
        }
        if (event.kind == QLatin1String("contact") && isRosterPush(element)) {
            FUZZ_CHECK(ownAccount, QStringLiteral("roster push from %1: %2").arg(from, detail));
            continue;
        }
        if (event.kind == QLatin1String("receipt")) {
            FUZZ_CHECK(sender == Ada, QStringLiteral("receipt %1 from %2: %3").arg(event.detail, from, detail));
            continue;
        }
        if (event.kind == QLatin1String("chat") && (carbon.contains(event.about) || invited.contains(event.about)))
            continue;
        FUZZ_CHECK(event.about == sender,
            QStringLiteral("%1 of %2 (%3) from %4: %5").arg(event.kind, event.about, event.detail, from, detail));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    FuzzSupport::ensureApplication();
    // A file offered in a chat is looked at over HTTP: through a proxy nobody listens on, so that
    // no input reaches the network.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 nobody = closed.serverPort();
    closed.close();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), nobody));
    Vorn::Xmpp::TestTuning::setReceiptTimeoutMs(600000);
    return 0;
}

namespace {

// The user's file a chat offers, for the run.
QString offeredFile()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write("Notes of the day\n");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentServer server;
    QDomDocument document;
    const QList<QDomElement> elements = streamElements(FuzzSupport::text(data, size), &document);
    if (elements.isEmpty())
        return 0;
    SignedInConnection connection(server.serverPort(), offeredFile());
    FUZZ_CHECK(connection.signIn(), QStringLiteral("the set-up did not sign in"));
    for (const QDomElement& element : elements) {
        QList<Event> events;
        check(connection.receive(element, &events), events);
    }
    return 0;
}
