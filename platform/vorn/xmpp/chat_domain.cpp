/*
 * Serves the client's requests about one-to-one chats and turns incoming messages into events of
 * the connection. Requests enter through handle; their handlers answer or refuse, and events they
 * cause are put off with later so that they follow the answer. Live messages and received carbon
 * copies go through onMessage, archived ones come from the catch-up, and both meet in
 * onChatMessage, which drops repeats, opens the chat and reports the message. The account's
 * session table is the shared state: chatOf reads it, chatWith adds to it, endChat removes from
 * it. Service discovery must come before onSignedIn, which asks whether an archive was found.
 */
#include "vorn/xmpp/chat_domain.h"

#include "vorn/backend/chat_record.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/carbons.h"
#include "vorn/xmpp/chat_archive.h"
#include "vorn/xmpp/chat_catch_up.h"
#include "vorn/xmpp/chat_sending.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/element_iq.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/message_times.h"
#include "vorn/xmpp/receipts.h"
#include "vorn/xmpp/service_discovery.h"
#include "vorn/xmpp/stream_gap.h"
#include "zu/core/logging/logging.h"

#include <QUuid>
#include <QXmppClient.h>
#include <QXmppMamManager.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

#include <algorithm>

namespace Vorn {
namespace Xmpp {

namespace {

using Backend::ChatMessageRecord;
using Backend::ChatRecord;
using Backend::Request;
using Backend::RequestError;
using Message = Backend::ChatMessageRecord;

const QString SessionKey = QStringLiteral("session");
// isForeignArchiveResult compares against this; a result element under another namespace is not
// taken for an archive's.
const QString ArchiveNs = QStringLiteral("urn:xmpp:mam:2");
// The reason endChat gives with chatEnded, the same whether one chat was closed or all of them
// were.
const int ClosedByUser = 0;
// An incoming message is kept apart from the user's own ids in the same chat: a party cannot
// overwrite the user's message by reusing its id.
const QString IncomingPrefix = QStringLiteral("in-");

RequestError noChat()
{
    return RequestError(RequestError::NotFound, QStringLiteral("no such chat"));
}

} // namespace

int ChatDomain::receiptTimeoutMs()
{
    return ChatSending::receiptTimeoutMs();
}

// The two claims are set up before the parts their callbacks use. That holds because the callbacks
// reach m_History and m_CatchUp only when a stanza arrives, and the body has made both by then.
ChatDomain::ChatDomain(DomainHost& connection)
    : Domain(connection)
    , m_ForeignArchiveResults(client(), [this](const QDomElement& stanza) { return isForeignArchiveResult(stanza); })
    , m_CarbonCopies(client(), [this](const QDomElement& stanza) { return onCarbon(stanza); })
{
    QXmppClient& xmpp = client();
    // An extension the client already has is shared rather than added twice. One added here
    // belongs to the client from then on, which is why the members are QPointers and nothing here
    // deletes them.
    m_Receipts = xmpp.findExtension<Receipts>();
    if (!m_Receipts) {
        m_Receipts = new Receipts;
        xmpp.addExtension(m_Receipts);
    }
    m_Archive = xmpp.findExtension<QXmppMamManager>();
    if (!m_Archive) {
        m_Archive = new QXmppMamManager;
        xmpp.addExtension(m_Archive);
    }
    // Reads the stanzas from the first one on.
    MessageTimes::of(xmpp);
    // Must exist before the connection to its onDelivered and before ChatCatchUp, which keeps a
    // reference to it.
    m_Sending = std::make_unique<ChatSending>(connection, [this](int session) { return chatOf(session); });
    connect(&xmpp, &QXmppClient::messageReceived, this, &ChatDomain::onMessage);
    connect(m_Receipts, &Receipts::messageDelivered, m_Sending.get(), &ChatSending::onDelivered);
    m_History = std::make_unique<ChatArchive>(
        connection, *m_Archive, [this](const QXmppMessage& message, int session, const QString& chat) {
            return toRecord(message, session, chat);
        });
    // Archived messages enter at onChatMessage, past onMessage: the catch-up has already sorted
    // out the user's own messages, rooms and invitations, and it sets the gap's mark itself.
    m_CatchUp = std::make_unique<ChatCatchUp>(connection, *m_Archive, *m_Sending,
        [this](const QXmppMessage& message, const QString& from, const QDateTime& archivedAt) {
            onChatMessage(message, from, archivedAt);
        });
}

ChatDomain::~ChatDomain() = default;

QList<Request::Kind> ChatDomain::kinds() const
{
    return {Request::StartChat, Request::CloseChat, Request::EndCommunications, Request::SendChatMessage,
        Request::SetChatTyping, Request::FetchChatHistory, Request::DeleteChatMessage, Request::DeleteChatHistory,
        Request::SetHistoryUnread};
}

void ChatDomain::handle(int id, Request::Kind kind, const QVariantMap& payload, const QString& secret)
{
    Q_UNUSED(secret)
    switch (kind) {
    case Request::StartChat:
        startChat(id, payload);
        break;
    case Request::CloseChat:
        closeChat(id, payload);
        break;
    case Request::EndCommunications:
        endChats(id, payload);
        break;
    case Request::SendChatMessage:
        sendMessage(id, payload);
        break;
    case Request::SetChatTyping:
        setTyping(id, payload);
        break;
    case Request::FetchChatHistory:
        m_History->fetchHistory(id, payload);
        break;
    case Request::DeleteChatMessage:
    case Request::DeleteChatHistory:
        m_History->forget(id, kind, payload);
        break;
    case Request::SetHistoryUnread:
        setHistoryUnread(id, payload);
        break;
    default:
        // Even a kind that kinds() does not list gets a refusal, so its request is not left
        // without an answer.
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("not a chat request")));
    }
}

// Queued, the event runs after the current handler has returned, hence after the answer the
// handler gives. With this as the context, Qt discards events still waiting when the domain is
// destroyed, so they may use this; everything else must be captured by value.
void ChatDomain::later(const std::function<void()>& event)
{
    QMetaObject::invokeMethod(this, event, Qt::QueuedConnection);
}

// Gives an empty name when there is no roster manager or the party is not in the roster.
QString ChatDomain::nameOf(const QString& bareJid) const
{
    auto* roster = client().findExtension<QXmppRosterManager>();
    return roster ? roster->getRosterEntry(bareJid).name() : QString();
}

ChatRecord ChatDomain::chatOf(int session) const
{
    ChatRecord chat;
    const QString address = account().sessionAddress(session);
    // The record goes back with session 0, which closeChat, setTyping and sendMessage test to
    // refuse the request.
    if (session <= 0 || address.isEmpty())
        return chat;
    chat.session = session;
    chat.address = address;
    chat.group = account().isGroupSession(session);
    if (!chat.group)
        chat.name = nameOf(address);
    return chat;
}

// Finds the chat under way with the address or opens one; created tells the caller which, so that
// it can call tellChatBegun for a new chat. chatOf cannot know who began the chat, so incoming is
// set here from the caller's word.
ChatRecord ChatDomain::chatWith(const QString& address, bool incoming, bool* created)
{
    ChatRecord chat = chatOf(account().sessionFor(address, false, created));
    chat.incoming = incoming;
    return chat;
}

void ChatDomain::fillSignIn(Backend::SignInResult& result)
{
    // The one-to-one chats under way before a reconnection go on; the rooms domain adds the rooms'.
    QList<int> sessions = account().sessions();
    // Lists the chats by ascending session number, whatever order the table gives them in.
    std::sort(sessions.begin(), sessions.end());
    for (int session : qAsConst(sessions)) {
        if (!account().isGroupSession(session))
            result.chats.append(chatOf(session));
    }
    // Appended, so entries already in the result stay.
    result.history += account().chatHistory.entries();
}

void ChatDomain::onStreamReady()
{
    m_Sending->carryOver();
}

void ChatDomain::onSignedIn()
{
    // isOffered is false as long as discovery has not found an archive. The catch-up then reads
    // nothing and just sends the unconfirmed messages again.
    m_CatchUp->onSignedIn(m_History->isOffered());
}

void ChatDomain::onFeaturesDiscovered()
{
    // Comes before the test for carbon copies, because the early return there must not keep the
    // archive from learning what was discovered.
    m_History->onFeaturesDiscovered();
    if (!connection().discovery().serverOffers(QLatin1String(Carbons::Namespace)))
        return;
    // Asked before the sign-in ends; a server busy with the first presence answers it only later.
    ElementIq enable(QXmppIq::Set, QString(), QStringLiteral("enable"), QLatin1String(Carbons::Namespace));
    // Nothing waits for this answer: a refusal is logged and the chats go on without copies from
    // the user's other clients.
    connection().iqRequests().send(enable, [](const QDomElement& answer) {
        if (!IqRequests::isResult(answer))
            ZU_LOG_INFO << "The server refused carbon copies";
    });
}

// Returning true keeps the stanza from going further, and that holds for a forged copy too: it is
// logged and dropped here instead of being read as an ordinary message.
bool ChatDomain::onCarbon(const QDomElement& stanza)
{
    const Carbons::Copy copy = Carbons::read(stanza, connection().bareJid());
    switch (copy.kind) {
    case Carbons::Copy::None:
        return false;
    case Carbons::Copy::Forged:
        ZU_LOG_WARNING << "Dropped a carbon copy that does not come from the user's account";
        break;
    case Carbons::Copy::Sent:
        onSentCopy(copy.message);
        break;
    case Carbons::Copy::Received:
        // A received copy takes the same way as a live message, so it meets the same checks for
        // rooms, repeats and strangers.
        onMessage(copy.message);
        break;
    }
    return true;
}

// Taken by value because the sender is rewritten. With the user's bare address as the sender,
// toRecord makes the record outgoing: the id "a1" stays "a1", where a party's "a1" would become
// "in-a1". The chat is found by the addressee, since the sender is the user.
void ChatDomain::onSentCopy(QXmppMessage message)
{
    const QString party = bareJidKey(message.to());
    const bool chatMessage = message.type() == QXmppMessage::Chat || message.type() == QXmppMessage::Normal;
    if (!chatMessage || message.body().trimmed().isEmpty() || !party.contains(QLatin1Char('@'))
        || party == connection().bareJid() || account().isGroupSession(account().findSession(party)))
        return;
    // The user's, whichever client wrote it.
    message.setFrom(connection().bareJid());
    bool created = false;
    const ChatRecord chat = chatWith(party, false, &created);
    // The chat is announced before its first message, so the history entry exists when the message
    // arrives.
    if (created)
        tellChatBegun(chat);
    emit connection().chatMessageReceived(chat, toRecord(message, chat.session, party));
}

// Chats

void ChatDomain::startChat(int id, const QVariantMap& payload)
{
    QStringList addresses = payload.value(QStringLiteral("addresses")).toStringList();
    addresses.removeAll(QString());
    if (addresses.isEmpty())
        return connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no party")));
    if (addresses.size() > 1 || payload.value(QStringLiteral("group")).toBool())
        return connection().refuse(
            id, RequestError(RequestError::Refused, QStringLiteral("a group chat over XMPP is a room's")));
    const QString address = bareJidKey(addresses.first());
    const bool valid = address.contains(QLatin1Char('@')) && QXmppUtils::jidToResource(addresses.first()).isEmpty();
    if (!valid || address == connection().bareJid() || account().isGroupSession(account().findSession(address)))
        return connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("not a party's address")));
    // The chat under way with the party, or a new one: the client shows it.
    bool created = false;
    const ChatRecord chat = chatWith(address, false, &created);
    // chatChanged is sent for a chat already under way as well, which is how asking again brings
    // it back into view; only a new one gets a history entry.
    later([this, chat, created] {
        emit connection().chatChanged(chat);
        if (created)
            tellChatBegun(chat);
    });
    connection().answer(id, chat.session);
}

void ChatDomain::endChat(const ChatRecord& chat)
{
    // The party is told before the session ends. A room gets no such notice, as closing its window
    // is not leaving it.
    if (!chat.group)
        sendState(chat, QXmppMessage::Gone);
    account().endSession(chat.session);
    const int session = chat.session;
    // The session is gone from the table by now, but the client hears of it only when this event
    // runs. A second close in between is what closeChat answers through hadSession.
    later([this, session] { emit connection().chatEnded(session, ClosedByUser); });
}

void ChatDomain::closeChat(int id, const QVariantMap& payload)
{
    const int session = payload.value(SessionKey).toInt();
    const ChatRecord chat = chatOf(session);
    if (chat.session == 0) {
        // Ended already (its end may still be on its way to the client): closed, as asked.
        if (account().hadSession(session))
            return connection().answer(id, session);
        return connection().refuse(id, noChat());
    }
    // What the user leaves unread stays findable in the history.
    if (payload.value(QStringLiteral("unread")).toBool()) {
        bool added = false;
        // added tells a new entry from one that was already there and has changed, which decides
        // the event. It is queued before the one from endChat, so the client learns of the unread
        // entry before the chat's end.
        const History::Record missed = account().chatHistory.markUnread(
            History::Record::Chat, chat.address, chat.name, QStringLiteral("xc"), &added);
        later([this, missed, added] {
            if (added)
                emit connection().historyAdded(missed);
            else
                emit connection().historyChanged(missed);
        });
    }
    endChat(chat);
    connection().answer(id, chat.session);
}

void ChatDomain::setHistoryUnread(int id, const QVariantMap& payload)
{
    // The history here is the chats'; other ids are not this run's.
    const QStringList ids = payload.value(QStringLiteral("ids")).toStringList();
    const QList<History::Record> changed
        = account().chatHistory.setUnread(ids, payload.value(QStringLiteral("unread")).toBool());
    later([this, changed] {
        for (const History::Record& record : changed)
            emit connection().historyChanged(record);
    });
    // Answers with all the ids asked for, while the events cover just the entries setUnread
    // returned.
    connection().answer(id, ids);
}

void ChatDomain::endChats(int id, const QVariantMap& payload)
{
    const QString media = payload.value(QStringLiteral("media")).toString();
    if (media == QLatin1String("calls"))
        return connection().answer(id, 0); // XMPP carries no calls
    if (media != QLatin1String("chats"))
        return connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("unknown media")));
    // A room's chat ends when the user leaves the room.
    int ended = 0;
    // The loop walks a local copy, since endChat takes sessions out of the table. With chats 2 and
    // 7 and a room 5, it ends 2 and 7 and answers 2, the number ended.
    QList<int> sessions = account().sessions();
    std::sort(sessions.begin(), sessions.end());
    for (int session : qAsConst(sessions)) {
        if (account().isGroupSession(session))
            continue;
        endChat(chatOf(session));
        ++ended;
    }
    connection().answer(id, ended);
}

// Sends a message with a chat state and no text, which has no confirmation or resending of the
// kind ChatSending gives.
void ChatDomain::sendState(const ChatRecord& chat, QXmppMessage::State state)
{
    QXmppMessage message;
    message.setTo(chat.address);
    message.setType(chat.group ? QXmppMessage::GroupChat : QXmppMessage::Chat);
    message.setState(state);
    client().sendPacket(message);
}

void ChatDomain::setTyping(int id, const QVariantMap& payload)
{
    const ChatRecord chat = chatOf(payload.value(SessionKey).toInt());
    if (chat.session == 0)
        return connection().refuse(id, noChat());
    const bool typing = payload.value(QStringLiteral("typing")).toBool();
    // The end of typing is sent as Active. In the other direction onChatMessage reads any state
    // but Composing as not typing.
    sendState(chat, typing ? QXmppMessage::Composing : QXmppMessage::Active);
    connection().answer(id, chat.session);
}

// Messages

void ChatDomain::sendMessage(int id, const QVariantMap& payload)
{
    const ChatRecord chat = chatOf(payload.value(SessionKey).toInt());
    if (chat.session == 0)
        return connection().refuse(id, noChat());
    // The request's id goes along, as nothing is answered here once the chat is found.
    m_Sending->send(id, chat, payload);
}

void ChatDomain::onMessage(const QXmppMessage& message)
{
    // Comes before every filter below: messages that are not shown still move the mark, or a
    // reconnection would read the archive from further back than needed.
    m_CatchUp->onReceived(message);
    const QString from = bareJidKey(message.from());
    // The server's own notices (no user part) are nobody's chat.
    if (!from.contains(QLatin1Char('@')) || from == connection().bareJid())
        return;
    switch (message.type()) {
    case QXmppMessage::Error:
        m_Sending->onErrorMessage(message);
        return;
    case QXmppMessage::GroupChat:
        m_Sending->onRoomMessage(message, from);
        return;
    case QXmppMessage::Headline:
        return;
    default:
        break;
    }
    // Invitations, and what comes from a room or its occupants, are the rooms domain's.
    if (!message.mucInvitationJid().isEmpty() || account().isGroupSession(account().findSession(from)))
        return;
    onChatMessage(message, from);
}

// A message without text can only change who is typing. One with text is checked for a repeat
// first and for the sender's allowance second, so a repeat does not use up any allowance. An
// invalid archivedAt means the message came live.
void ChatDomain::onChatMessage(const QXmppMessage& message, const QString& from, const QDateTime& archivedAt)
{
    const bool hasText = !message.body().trimmed().isEmpty();
    if (!hasText) {
        // Typing in a chat under way; a party who is not in one is not typing to the user.
        const int session = account().findSession(from);
        // A message with neither text nor state, such as a bare receipt, must not clear the typing
        // shown.
        if (session == 0 || message.state() == QXmppMessage::None)
            return;
        const QStringList typers = message.state() == QXmppMessage::Composing ? QStringList {from} : QStringList();
        emit connection().chatTypersChanged(session, typers);
        return;
    }
    // The archive and the server's offline store may both hand over what a lost stream carried.
    if (!account().gap.firstShowing(from, message.id()) || !admitFrom(from, StrangerLimits::ChatMessage))
        return;
    // A first message from a party starts a chat.
    bool created = false;
    const ChatRecord chat = chatWith(from, true, &created);
    if (created)
        tellChatBegun(chat);
    ChatMessageRecord received = toRecord(message, chat.session, from);
    // Replaces the time toRecord filled in: the archive's date if there is one, else the sending
    // time MessageTimes read from the stanza.
    received.time = archivedAt.isValid() ? archivedAt : MessageTimes::of(client()).sentAt(message);
    emit connection().chatTypersChanged(chat.session, {});
    emit connection().chatMessageReceived(chat, received);
    // Last, so that the receipt follows the report of the message. In any other phase the message
    // is reported but not confirmed here.
    if (m_Receipts && connection().phase() == Backend::Connection::SignedIn)
        m_Receipts->confirm(message);
}

ChatMessageRecord ChatDomain::toRecord(const QXmppMessage& message, int session, const QString& chat) const
{
    ChatMessageRecord record;
    record.session = session;
    record.chat = chat;
    record.from = bareJidKey(message.from());
    record.incoming = record.from != connection().bareJid();
    // The sender's own id is preferred, and the stanza id stands in when it is missing. With
    // neither, each call makes a new random id, so two readings of such a message do not share
    // one.
    const QString id = message.id().isEmpty() ? message.stanzaId() : message.id();
    if (id.isEmpty())
        record.id = IncomingPrefix + QUuid::createUuid().toString(QUuid::Id128);
    else
        record.id = record.incoming ? IncomingPrefix + id : id;
    record.fromName = record.incoming ? nameOf(record.from) : QString();
    record.text = message.body();
    // The archive's copy carries the time it was sent; a live one's is MessageTimes'.
    record.time = message.stamp().isValid() ? message.stamp().toUTC() : QDateTime::currentDateTimeUtc();
    // The conditional binds more loosely than the bitwise or: incoming gives 0, the user's own
    // gives both flags together. The user's messages read here came back from the server, so they
    // are past sending.
    record.status = record.incoming ? 0 : Message::Sent | Message::Delivered;
    return record;
}

// History

// Only the user's own archive is asked, and only it answers: anyone else could put words in a
// party's mouth by guessing a query's id (the ids of the user's stanzas, which every room the user
// is in sees, tell the next ones).
bool ChatDomain::isForeignArchiveResult(const QDomElement& stanza) const
{
    const QString from = stanza.attribute(QStringLiteral("from"));
    // No sender, or the user's own address, is the user's archive and passes untouched.
    if (stanza.tagName() != QLatin1String("message") || from.isEmpty() || bareJidKey(from) == connection().bareJid())
        return false;
    const bool room = account().isGroupSession(account().findSession(bareJidKey(from)));
    for (QDomElement result = stanza.firstChildElement(QStringLiteral("result")); !result.isNull();
         result = result.nextSiblingElement(QStringLiteral("result"))) {
        if (result.namespaceURI() != ArchiveNs)
            continue;
        // A room's archive answers the rooms domain, which asked it, never a query of the user's own.
        const QString queryId = result.attribute(QStringLiteral("queryid"));
        // From a sender that is no room, one archive result is enough to drop the stanza. From a
        // room, a result for query "q7" passes unless the history or the catch-up has a query "q7"
        // open.
        if (!room || m_History->isAsking(queryId) || m_CatchUp->isAsking(queryId))
            return true;
    }
    return false;
}

} // namespace Xmpp
} // namespace Vorn
