#include "vorn/xmpp/chat_domain.h"

#include "vorn/backend/chat_record.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/archive_catch_up.h"
#include "vorn/xmpp/carbons.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/element_iq.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/message_times.h"
#include "vorn/xmpp/receipts.h"
#include "vorn/xmpp/service_discovery.h"
#include "vorn/xmpp/stream_gap.h"
#include "zu/core/logging/logging.h"

#include <QTimer>
#include <QUuid>
#include <QXmppClient.h>
#include <QXmppMamIq.h>
#include <QXmppMamManager.h>
#include <QXmppResultSet.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

#include <algorithm>
#include <utility>

namespace Vorn {
namespace Xmpp {

namespace {

using Backend::ChatMessageRecord;
using Backend::ChatRecord;
using Backend::Request;
using Backend::RequestError;
using Message = Backend::ChatMessageRecord;

const QString SessionKey = QStringLiteral("session");
const QString AddressKey = QStringLiteral("address");
const QString IdKey = QStringLiteral("id");
const QString ArchiveNs = QStringLiteral("urn:xmpp:mam:2");
const QString PingNs = QStringLiteral("urn:xmpp:ping");
const int DefaultReceiptTimeoutMs = 30000;
// A history request reads one page of the archive, of at most this many messages (a server may
// give fewer).
const int ArchivePageSize = 100;
const int ClosedByUser = 0;
// An incoming message is kept apart from the user's own ids in the same chat: a party cannot
// overwrite the user's message by reusing its id.
const QString IncomingPrefix = QStringLiteral("in-");

int s_ReceiptTimeoutMs = DefaultReceiptTimeoutMs;

RequestError noChat()
{
    return RequestError(RequestError::NotFound, QStringLiteral("no such chat"));
}

} // namespace

int ChatDomain::receiptTimeoutMs()
{
    return s_ReceiptTimeoutMs;
}

void ChatDomain::setReceiptTimeoutMs(int ms)
{
    s_ReceiptTimeoutMs = ms > 0 ? ms : DefaultReceiptTimeoutMs;
}

ChatDomain::ChatDomain(DomainHost& connection)
    : Domain(connection)
    , m_ForeignArchiveResults(client(), [this](const QDomElement& stanza) { return isForeignArchiveResult(stanza); })
    , m_CarbonCopies(client(), [this](const QDomElement& stanza) { return onCarbon(stanza); })
{
    QXmppClient& xmpp = client();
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
    connect(&xmpp, &QXmppClient::messageReceived, this, &ChatDomain::onMessage);
    connect(m_Receipts, &Receipts::messageDelivered, this, &ChatDomain::onDelivered);
    connect(m_Archive, &QXmppMamManager::archivedMessageReceived, this, &ChatDomain::onArchived);
}

ChatDomain::~ChatDomain() = default;

QList<Request::Kind> ChatDomain::kinds() const
{
    return {Request::StartChat, Request::CloseChat, Request::EndCommunications, Request::SendChatMessage,
        Request::SetChatTyping, Request::FetchChatHistory, Request::DeleteChatMessage, Request::DeleteChatHistory};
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
        fetchHistory(id, payload);
        break;
    case Request::DeleteChatMessage:
    case Request::DeleteChatHistory:
        forget(id, kind, payload);
        break;
    default:
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("not a chat request")));
    }
}

void ChatDomain::later(const std::function<void()>& event)
{
    QMetaObject::invokeMethod(this, event, Qt::QueuedConnection);
}

QString ChatDomain::nameOf(const QString& bareJid) const
{
    auto* roster = client().findExtension<QXmppRosterManager>();
    return roster ? roster->getRosterEntry(bareJid).name() : QString();
}

ChatRecord ChatDomain::chatOf(int session) const
{
    ChatRecord chat;
    const QString address = account().sessionAddress(session);
    if (session <= 0 || address.isEmpty())
        return chat;
    chat.session = session;
    chat.address = address;
    chat.group = account().isGroupSession(session);
    if (!chat.group)
        chat.name = nameOf(address);
    return chat;
}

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
    std::sort(sessions.begin(), sessions.end());
    for (int session : qAsConst(sessions)) {
        if (!account().isGroupSession(session))
            result.chats.append(chatOf(session));
    }
    result.history += account().chatHistory.entries();
}

void ChatDomain::onStreamReady()
{
    // A receipt for a message a lost stream carried may come with what the server kept.
    const QHash<QString, StreamGap::Unconfirmed>& waiting = account().gap.unconfirmed();
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        Outgoing outgoing;
        outgoing.session = it->session;
        outgoing.address = it->address;
        // Refused with the stream: the chat shows it timed out.
        outgoing.timedOut = true;
        m_Outgoing.insert(it.key(), outgoing);
        m_CarriedOver.append(it.key());
    }
}

void ChatDomain::onSignedIn()
{
    if (m_ArchiveSupport != ArchiveOffered) {
        // Nothing tells whether the server took them: sent again, the party's client sees the id
        // twice. After what the server kept is handed over: a receipt among it spares the message.
        m_CaughtUp = true;
        later([this] { sendUnconfirmed(); });
        return;
    }
    if (!m_CatchUp)
        m_CatchUp = new ArchiveCatchUp(*m_Archive, connection().iqRequests(), this);
    const QPointer<ChatDomain> guarded(this);
    StreamGap& gap = account().gap;
    if (gap.takeFirstConnection()) {
        // What the archive holds now is the user's history, not a gap.
        m_CatchUp->findLast([guarded](bool ok, const QList<QXmppMessage>& messages, const QString& last) {
            Q_UNUSED(messages)
            if (!guarded || !guarded->client().isConnected())
                return;
            if (ok)
                guarded->account().gap.setMark(last);
            guarded->m_CaughtUp = true;
        });
        return;
    }
    // Without a mark (lost before the archive told it), from the sign-in on; the server's clock
    // decides, so a clock far ahead of it misses what came first.
    m_CatchUp->readAfter(gap.mark(), gap.hasMark() ? QDateTime() : gap.signedInAt(),
        [guarded](bool ok, const QList<QXmppMessage>& messages, const QString& last) {
            if (guarded)
                guarded->onCaughtUp(ok, messages, last);
        });
}

void ChatDomain::onCaughtUp(bool ok, const QList<QXmppMessage>& messages, const QString& last)
{
    if (!client().isConnected())
        return;
    StreamGap& gap = account().gap;
    for (const QXmppMessage& message : messages) {
        const QString from = bareJidKey(message.from());
        if (from == connection().bareJid()) {
            // The server took the user's message before the stream went: it is not sent again.
            const auto found = m_Outgoing.constFind(message.id());
            if (gap.confirm(message.id()) && found != m_Outgoing.constEnd()) {
                const Outgoing outgoing = *found;
                emit connection().chatMessageStatusChanged(outgoing.session, message.id(), Message::Sent);
                awaitReceipt(message.id(), outgoing);
            }
            continue;
        }
        const bool chatMessage = message.type() == QXmppMessage::Chat || message.type() == QXmppMessage::Normal;
        if (!chatMessage || message.body().trimmed().isEmpty() || !from.contains(QLatin1Char('@'))
            || !message.mucInvitationJid().isEmpty() || account().isGroupSession(account().findSession(from)))
            continue;
        onChatMessage(
            message, from, message.stamp().isValid() ? message.stamp().toUTC() : QDateTime::currentDateTimeUtc());
    }
    if (ok) {
        gap.setMark(last);
    } else {
        // A refused reading (an archive that no longer knows the mark): the next reconnection
        // reads from the sign-in on.
        gap.forgetMark();
    }
    m_CaughtUp = true;
    sendUnconfirmed();
}

void ChatDomain::sendUnconfirmed()
{
    // Only what earlier streams left: what this one sent waits for its own ping.
    const QStringList carriedOver = std::exchange(m_CarriedOver, {});
    for (const QString& messageId : carriedOver) {
        const auto it = account().gap.unconfirmed().constFind(messageId);
        if (it == account().gap.unconfirmed().constEnd())
            continue;
        const ChatRecord chat = chatOf(it->session);
        // A chat the user ended meanwhile is not written to again.
        if (chat.session == 0 || chat.group || chat.address != it->address) {
            account().gap.confirm(messageId);
            continue;
        }
        if (!sendText(chat, messageId, it->text))
            return;
        Outgoing outgoing;
        outgoing.session = chat.session;
        outgoing.address = chat.address;
        awaitReceipt(messageId, outgoing);
        const int session = chat.session;
        afterServerTook(messageId, [this, session, messageId] {
            emit connection().chatMessageStatusChanged(session, messageId, Message::Sent);
        });
    }
}

void ChatDomain::onFeaturesDiscovered()
{
    m_ArchiveSupport = connection().discovery().accountOffers(ArchiveNs) ? ArchiveOffered : ArchiveAbsent;
    if (!connection().discovery().serverOffers(QLatin1String(Carbons::Namespace)))
        return;
    // Asked before the sign-in ends; a server busy with the first presence answers it only later.
    ElementIq enable(QXmppIq::Set, QString(), QStringLiteral("enable"), QLatin1String(Carbons::Namespace));
    connection().iqRequests().send(enable, [](const QDomElement& answer) {
        if (!IqRequests::isResult(answer))
            ZU_LOG_INFO << "The server refused carbon copies";
    });
}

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
        onMessage(copy.message);
        break;
    }
    return true;
}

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
    later([this, chat, created] {
        emit connection().chatChanged(chat);
        if (created)
            tellChatBegun(chat);
    });
    connection().answer(id, chat.session);
}

void ChatDomain::endChat(const ChatRecord& chat)
{
    if (!chat.group)
        sendState(chat, QXmppMessage::Gone);
    account().endSession(chat.session);
    const int session = chat.session;
    later([this, session] { emit connection().chatEnded(session, ClosedByUser); });
}

void ChatDomain::closeChat(int id, const QVariantMap& payload)
{
    const ChatRecord chat = chatOf(payload.value(SessionKey).toInt());
    if (chat.session == 0)
        return connection().refuse(id, noChat());
    endChat(chat);
    connection().answer(id, chat.session);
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
    sendState(chat, typing ? QXmppMessage::Composing : QXmppMessage::Active);
    connection().answer(id, chat.session);
}

// Messages

void ChatDomain::sendMessage(int id, const QVariantMap& payload)
{
    const ChatRecord chat = chatOf(payload.value(SessionKey).toInt());
    if (chat.session == 0)
        return connection().refuse(id, noChat());
    const QString text = payload.value(QStringLiteral("text")).toString();
    const QString messageId = payload.value(IdKey).toString();
    if (text.trimmed().isEmpty() || messageId.isEmpty() || m_Outgoing.contains(messageId))
        return connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no text or no new id")));
    if (!sendText(chat, messageId, text))
        return connection().refuse(id, RequestError(RequestError::Unavailable, QStringLiteral("the stream is down")));
    Outgoing outgoing;
    outgoing.session = chat.session;
    outgoing.address = chat.address;
    outgoing.group = chat.group;
    awaitReceipt(messageId, outgoing);
    // A room's echo tells that it got there.
    if (chat.group)
        return connection().answer(id, messageId);
    // Sent once the server has it; a stream lost before leaves it to the next connection.
    account().gap.addUnconfirmed(messageId, {chat.session, chat.address, text});
    afterServerTook(messageId, [this, id, messageId] { connection().answer(id, messageId); });
}

bool ChatDomain::sendText(const ChatRecord& chat, const QString& messageId, const QString& text)
{
    QXmppMessage message;
    message.setId(messageId);
    message.setTo(chat.address);
    message.setType(chat.group ? QXmppMessage::GroupChat : QXmppMessage::Chat);
    message.setBody(text);
    message.setState(QXmppMessage::Active);
    // A receipt is one party's; a room echoes the message instead.
    message.setReceiptRequested(!chat.group);
    return client().sendPacket(message);
}

void ChatDomain::awaitReceipt(const QString& messageId, const Outgoing& outgoing)
{
    m_Outgoing.insert(messageId, outgoing);
    QTimer::singleShot(receiptTimeoutMs(), this, [this, messageId] {
        const auto found = m_Outgoing.find(messageId);
        if (found == m_Outgoing.end() || found->timedOut)
            return;
        // Kept: a late receipt still tells that the message arrived.
        found->timedOut = true;
        emit connection().chatMessageStatusChanged(found->session, messageId, Message::TimedOut);
    });
}

void ChatDomain::afterServerTook(const QString& messageId, const std::function<void()>& then)
{
    ElementIq ping(QXmppIq::Get, QXmppUtils::jidToDomain(connection().bareJid()), QStringLiteral("ping"), PingNs);
    const QPointer<ChatDomain> guarded(this);
    connection().iqRequests().send(ping, [guarded, messageId, then](const QDomElement& answer) {
        // An error answers too: the server got that far.
        if (!guarded || answer.isNull())
            return;
        guarded->account().gap.confirm(messageId);
        then();
    });
}

void ChatDomain::setStatus(const QString& messageId, int status)
{
    const auto found = m_Outgoing.constFind(messageId);
    if (found == m_Outgoing.constEnd())
        return;
    const int session = found->session;
    const bool told = found->timedOut;
    m_Outgoing.erase(found);
    if (status != Message::TimedOut || !told)
        emit connection().chatMessageStatusChanged(session, messageId, status);
}

void ChatDomain::onDelivered(const QString& jid, const QString& messageId)
{
    const auto found = m_Outgoing.constFind(messageId);
    // Only the party the message went to confirms it.
    if (found != m_Outgoing.constEnd() && !found->group && found->address == bareJidKey(jid)) {
        account().gap.confirm(messageId);
        setStatus(messageId, Message::Sent | Message::Delivered);
    }
}

void ChatDomain::onErrorMessage(const QXmppMessage& message)
{
    const auto found = m_Outgoing.constFind(message.id());
    if (found == m_Outgoing.constEnd() || found->address != bareJidKey(message.from()))
        return;
    ZU_LOG_INFO << "The server returned a chat message with error condition " << int(message.error().condition());
    setStatus(message.id(), Message::TimedOut);
}

void ChatDomain::onMessage(const QXmppMessage& message)
{
    // The archive's id of what this stream received: a later reconnection reads on from there.
    if (m_CaughtUp && !message.stanzaId().isEmpty() && bareJidKey(message.stanzaIdBy()) == connection().bareJid())
        account().gap.setMark(message.stanzaId());
    const QString from = bareJidKey(message.from());
    // The server's own notices (no user part) are nobody's chat.
    if (!from.contains(QLatin1Char('@')) || from == connection().bareJid())
        return;
    switch (message.type()) {
    case QXmppMessage::Error:
        onErrorMessage(message);
        return;
    case QXmppMessage::GroupChat: {
        // The room's echo of the user's own message: it reached the room.
        const auto found = m_Outgoing.constFind(message.id());
        if (found != m_Outgoing.constEnd() && found->group && found->address == from)
            setStatus(message.id(), Message::Sent | Message::Delivered);
        return;
    }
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

void ChatDomain::onChatMessage(const QXmppMessage& message, const QString& from, const QDateTime& archivedAt)
{
    const bool hasText = !message.body().trimmed().isEmpty();
    if (!hasText) {
        // Typing in a chat under way; a party who is not in one is not typing to the user.
        const int session = account().findSession(from);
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
    received.time = archivedAt.isValid() ? archivedAt : MessageTimes::of(client()).sentAt(message);
    emit connection().chatTypersChanged(chat.session, {});
    emit connection().chatMessageReceived(chat, received);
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
    const QString id = message.id().isEmpty() ? message.stanzaId() : message.id();
    if (id.isEmpty())
        record.id = IncomingPrefix + QUuid::createUuid().toString(QUuid::Id128);
    else
        record.id = record.incoming ? IncomingPrefix + id : id;
    record.fromName = record.incoming ? nameOf(record.from) : QString();
    record.text = message.body();
    // The archive's copy carries the time it was sent; a live one's is MessageTimes'.
    record.time = message.stamp().isValid() ? message.stamp().toUTC() : QDateTime::currentDateTimeUtc();
    record.status = record.incoming ? 0 : Message::Sent | Message::Delivered;
    return record;
}

// History

void ChatDomain::fetchHistory(int id, const QVariantMap& payload)
{
    const QString address = bareJidKey(payload.value(AddressKey).toString());
    if (address.isEmpty())
        return connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no chat named")));
    // Without an archive, or for a room (whose archive is the room's), the server holds no history.
    if (m_ArchiveSupport == ArchiveAbsent || account().isGroupSession(account().findSession(address)))
        return connection().answer(id, QVariant::fromValue(Backend::ChatHistoryPage()));
    HistoryQuery query;
    query.request = id;
    query.address = address;
    QDateTime since = payload.value(QStringLiteral("since")).toDateTime();
    const QDateTime deleted = account().historyDeletedAt.value(address);
    if (deleted.isValid() && (!since.isValid() || since < deleted))
        since = deleted;
    queryArchive(query, since, payload.value(QStringLiteral("before")).toString());
}

void ChatDomain::queryArchive(const HistoryQuery& query, const QDateTime& since, const QString& before)
{
    // From the end backwards, so that the newest part comes first. An empty "before" asks for the
    // last page.
    QXmppResultSetQuery page;
    page.setMax(ArchivePageSize);
    page.setBefore(before.isNull() ? QStringLiteral("") : before);
    const QDateTime start = since.isValid() ? since.toUTC() : QDateTime();
    const QString queryId
        = m_Archive->retrieveArchivedMessages(QString(), QString(), query.address, start, QDateTime(), page);
    m_Queries.insert(queryId, query);
    // Its end comes from the user's own account, as its messages do.
    connection().iqRequests().expect(
        queryId, QString(), [this, queryId](const QDomElement& answer) { onArchiveDone(queryId, answer); });
}

// Only the user's own archive is asked, and only it answers: anyone else could put words in a
// party's mouth by guessing a query's id (the ids of the user's stanzas, which every room the user
// is in sees, tell the next ones).
bool ChatDomain::isForeignArchiveResult(const QDomElement& stanza) const
{
    const QString from = stanza.attribute(QStringLiteral("from"));
    if (stanza.tagName() != QLatin1String("message") || from.isEmpty() || bareJidKey(from) == connection().bareJid())
        return false;
    const bool room = account().isGroupSession(account().findSession(bareJidKey(from)));
    for (QDomElement result = stanza.firstChildElement(QStringLiteral("result")); !result.isNull();
         result = result.nextSiblingElement(QStringLiteral("result"))) {
        if (result.namespaceURI() != ArchiveNs)
            continue;
        // A room's archive answers the rooms domain, which asked it, never a query of the user's own.
        const QString queryId = result.attribute(QStringLiteral("queryid"));
        if (!room || m_Queries.contains(queryId) || (m_CatchUp && m_CatchUp->isAsking(queryId)))
            return true;
    }
    return false;
}

void ChatDomain::onArchived(const QString& queryId, const QXmppMessage& message)
{
    const auto found = m_Queries.find(queryId);
    if (found == m_Queries.end() || message.body().trimmed().isEmpty())
        return;
    const ChatMessageRecord record = toRecord(message, account().findSession(found->address), found->address);
    // The archive's times are whole seconds: what it has of the second the history went, went too.
    const QDateTime deleted = account().historyDeletedAt.value(found->address);
    if (deleted.isValid() && record.time <= deleted)
        return;
    if (!account().deletedMessages.contains(qMakePair(found->address, record.id)))
        found->found.append(record);
}

void ChatDomain::onArchiveDone(const QString& queryId, const QDomElement& answer)
{
    const auto found = m_Queries.find(queryId);
    if (found == m_Queries.end())
        return;
    Backend::ChatHistoryPage page;
    const int request = found->request;
    if (IqRequests::isResult(answer)) {
        page.messages = found->found;
        std::stable_sort(page.messages.begin(), page.messages.end(),
            [](const ChatMessageRecord& a, const ChatMessageRecord& b) { return a.time < b.time; });
        QXmppMamResultIq end;
        end.parse(answer);
        if (!end.complete())
            page.before = end.resultSetReply().first();
    } else {
        // The server refused the query: the history ends here.
        ZU_LOG_INFO << "The server refused a query of its message archive";
    }
    m_Queries.erase(found);
    connection().answer(request, QVariant::fromValue(page));
}

void ChatDomain::forget(int id, Request::Kind kind, const QVariantMap& payload)
{
    const QString address = bareJidKey(payload.value(AddressKey).toString());
    if (address.isEmpty())
        return connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no chat named")));
    if (kind == Request::DeleteChatHistory) {
        account().historyDeletedAt.insert(address, QDateTime::currentDateTimeUtc());
        // How many went is not known: the archive keeps them.
        return connection().answer(id, 0);
    }
    const QString messageId = payload.value(IdKey).toString();
    if (messageId.isEmpty())
        return connection().refuse(id, RequestError(RequestError::NotFound, QStringLiteral("no such message")));
    account().deletedMessages.insert(qMakePair(address, messageId));
    connection().answer(id, messageId);
}

} // namespace Xmpp
} // namespace Vorn
