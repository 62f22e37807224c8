/*
 * Plays the chat service for simulated accounts, keeping chats, message history and typing flags
 * in memory per account and reporting changes to the client as signals on its connections.
 * Requests enter through handle, which changes the account's state and answers at once; delivery,
 * time-outs and echoed replies follow from timers started by later. Those timer steps carry the
 * account user and ids, not pointers, and look the account up again when they run, since a chat or
 * message may be gone by then. Session numbers come from the communications domain, and the
 * fixture's invitations start with the first sign-in.
 */
#include "vorn/sim/chat_domain.h"

#include "vorn/backend/chat_record.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/history/record.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/sim/communications_domain.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/contacts_domain.h"
#include "vorn/sim/domain_host.h"
#include "vorn/sim/history_domain.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

using Message = Backend::ChatMessageRecord;

const QString SessionKey = QStringLiteral("session");
const QString IdKey = QStringLiteral("id");
// The reason chatEnded carries: closeChat sends this one, endChat the one below.
const int ClosedByUser = 0;
const int ClosedByService = 1;

// A named room's subject is its name, as its owner last configured it; a room known only by its
// address has none.
QString roomSubject(const QString& roomJid, const QString& roomName)
{
    // Blanks at either end and letter case do not count in the comparison; an empty name gives an
    // empty subject too.
    return roomName.trimmed().compare(roomJid.trimmed(), Qt::CaseInsensitive) == 0 ? QString() : roomName;
}

} // namespace

// The callback lets m_Transfers bring in an offer through offerFile, so that a chat with the
// sender exists before the transfer does. It passes no contents, so the size must not be negative
// or offerFile refuses. It must not be called while m_Transfers is being constructed, because
// m_Accounts is declared after it and does not exist yet.
ChatDomain::ChatDomain(DomainHost& host)
    : Domain(host)
    , m_Transfers(host,
          [this](const QString& user, const QString& from, const QString& fileName, qint64 size,
              const QString& fromName) { return offerFile(user, from, fileName, size, QByteArray(), fromName); })
{
}

QList<Request::Kind> ChatDomain::kinds() const
{
    return {Request::SendChatMessage, Request::SetChatTyping, Request::FetchChatHistory, Request::DeleteChatMessage,
        Request::OfferFile, Request::AcceptFileTransfer, Request::RejectFileTransfer, Request::CancelFileTransfer,
        Request::DeleteChatHistory};
}

// Everything is read into locals first and stored at the end, so a broken section leaves what was
// stored before untouched. An account without a "chat" member is stored with the defaults.
bool ChatDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    Account data;
    ChatFileTransfers::Settings transfers;
    const QJsonValue section = account.value(QLatin1String("chat"));
    if (!section.isUndefined()) {
        if (!section.isObject()) {
            if (error)
                *error = QStringLiteral("account %1: \"chat\" is not an object").arg(user);
            return false;
        }
        if (!readSettings(user, section.toObject(), data, error)
            || !ChatFileTransfers::readSettings(user, section.toObject(), transfers, error)
            || !readHistory(user, section.toObject(), data, error))
            return false;
    }
    // Lookups go through accountUser, so user must already be that name here. Inserting replaces a
    // whole earlier entry, its open chats and history included.
    m_Accounts.insert(user, data);
    m_Transfers.setSettings(user, transfers);
    return true;
}

// A number that is missing or not a number keeps the default of its field. An "echo" or
// "invitations" entry without its required members fails the read with the reason in error, which
// may be null.
bool ChatDomain::readSettings(const QString& user, const QJsonObject& section, Account& account, QString* error) const
{
    account.deliverAfterMs = section.value(QLatin1String("deliverAfterMs")).toInt(account.deliverAfterMs);
    account.timeoutMs = section.value(QLatin1String("timeoutMs")).toInt(account.timeoutMs);
    // A negative page size becomes 0, which fetchHistory takes as no paging.
    account.historyPage = qMax(0, section.value(QLatin1String("historyPage")).toInt(account.historyPage));
    for (const QString& address : chatAddressKeys(section.value(QLatin1String("undelivered"))))
        account.delivery.insert(address, TimeOut);
    for (const QJsonValue& value : section.value(QLatin1String("echo")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString address = chatAddressKey(entry.value(QLatin1String("address")).toString());
        if (address.isEmpty()) {
            if (error)
                *error = QStringLiteral("account %1: a chat \"echo\" without an \"address\"").arg(user);
            return false;
        }
        Echo echo;
        echo.name = entry.value(QLatin1String("name")).toString();
        echo.typingMs = entry.value(QLatin1String("typingMs")).toInt(echo.typingMs);
        // The answer may not come before the typing notice: typingMs 2000 with no afterMs gives
        // 2000 rather than the default 1500.
        echo.afterMs = qMax(echo.typingMs, entry.value(QLatin1String("afterMs")).toInt(echo.afterMs));
        // A second entry for the same address replaces the first.
        account.echo.insert(address, echo);
    }
    for (const QJsonValue& value : section.value(QLatin1String("invitations")).toArray()) {
        const QJsonObject entry = value.toObject();
        // The values are matched to the members by position, so their order must stay that of the
        // Invitation struct.
        Invitation invitation {entry.value(QLatin1String("room")).toString().trimmed(),
            entry.value(QLatin1String("name")).toString(), entry.value(QLatin1String("from")).toString().trimmed(),
            entry.value(QLatin1String("reason")).toString(), entry.value(QLatin1String("afterMs")).toInt()};
        if (invitation.room.isEmpty() || invitation.from.isEmpty()) {
            if (error)
                *error
                    = QStringLiteral("account %1: a chat \"invitations\" entry needs \"room\" and \"from\"").arg(user);
            return false;
        }
        account.invitations.append(invitation);
    }
    return true;
}

// Stops at the first entry without a party or a valid ISO time. The messages get no session, as
// they belong to no chat under way; fetchHistory finds them by address.
bool ChatDomain::readHistory(const QString& user, const QJsonObject& section, Account& account, QString* error)
{
    for (const QJsonValue& value : section.value(QLatin1String("history")).toArray()) {
        const QJsonObject entry = value.toObject();
        ChatMessageRecord message;
        message.chat = chatAddressKey(entry.value(QLatin1String("with")).toString());
        message.time = QDateTime::fromString(entry.value(QLatin1String("time")).toString(), Qt::ISODate);
        if (message.chat.isEmpty() || !message.time.isValid()) {
            if (error)
                *error = QStringLiteral("account %1: a chat \"history\" entry needs \"with\" and \"time\"").arg(user);
            return false;
        }
        // The counter is shared with received messages, which take the prefix "s", so an id made
        // here differs from those in both prefix and number.
        message.id = QStringLiteral("h%1").arg(++m_LastMessage);
        message.incoming = entry.value(QLatin1String("incoming")).toBool(true);
        message.from = message.incoming ? message.chat : QString();
        message.fromName = entry.value(QLatin1String("name")).toString();
        message.text = entry.value(QLatin1String("text")).toString();
        // The status is a set of flags: a message of the user's counts as both taken and
        // delivered, an incoming one has none.
        message.status = message.incoming ? 0 : Message::Sent | Message::Delivered;
        account.history.append(message);
    }
    return true;
}

// Creates an account with default settings when the user has a name but no entry yet; null comes
// back only for an empty name. Use the const overload where a lookup must not add an entry.
ChatDomain::Account* ChatDomain::account(const QString& user)
{
    const QString name = accountUser(user);
    return name.isEmpty() ? nullptr : &m_Accounts[name];
}

// Unlike the overload above, gives null for a user without an entry and leaves m_Accounts as it
// is.
const ChatDomain::Account* ChatDomain::account(const QString& user) const
{
    const auto found = m_Accounts.constFind(accountUser(user));
    return found == m_Accounts.constEnd() ? nullptr : &found.value();
}

// Runs the step from the event loop, so even a delay of 0 does not run it before the caller
// returns. The host converts the simulated time to real time, and a negative result counts as 0.
void ChatDomain::later(int ms, const std::function<void()>& step) const
{
    // Qt drops the step if the context object is destroyed first. The steps capture this domain,
    // so the context must not outlive it.
    QTimer::singleShot(qMax(0, host().realMs(ms)), host().timerContext(), step);
}

// The display name of the first contact with that address, compared without case; empty when no
// contact has it.
QString ChatDomain::nameOf(const QString& user, const QString& address) const
{
    const ContactsDomain::UserContacts list = host().contacts().of(user);
    for (const Contacts::ContactRecord& contact : list.contacts) {
        if (contact.imAddress().compare(address, Qt::CaseInsensitive) == 0)
            return contact.properties.value(Contacts::Properties::DisplayName).toString();
    }
    return QString();
}

// Returns a pointer into data.chats, so it is good only until that hash changes. Group chats are
// passed over even when the address matches.
ChatRecord* ChatDomain::chatWith(Account& data, const QString& address)
{
    for (ChatRecord& chat : data.chats) {
        if (!chat.group && chatAddressKey(chat.address) == chatAddressKey(address))
            return &chat;
    }
    return nullptr;
}

// Uses up a session number but does not store the chat; the caller has to insert it into the
// account's chats.
ChatRecord ChatDomain::newChat(const QString& user, const QString& address, bool incoming)
{
    ChatRecord chat;
    chat.session = host().communications().nextSessionId();
    chat.address = address.trimmed();
    chat.name = nameOf(user, address);
    chat.incoming = incoming;
    return chat;
}

int ChatDomain::startChat(const QString& user, const QStringList& addresses, int askedSession, bool group)
{
    Account* data = account(user);
    if (!data || addresses.isEmpty())
        return 0;
    const QString name = accountUser(user);
    ChatRecord chat;
    if (addresses.size() == 1 && !group) {
        if (ChatRecord* current = chatWith(*data, addresses.first())) {
            // The chat under way: the client shows it again.
            current->incoming = false;
            // A copy, taken after the change above; the insert further down writes it back under
            // the same session, so no second chat arises.
            chat = *current;
        } else {
            chat = newChat(user, addresses.first(), false);
        }
    } else {
        chat.session = host().communications().nextSessionId();
        chat.group = true;
        chat.address = QStringLiteral("private-%1@rooms.zarn.example").arg(++m_LastPrivateRoom);
        chat.createdByUser = true;
        chat.roomOwner = true;
        chat.participants = addresses;
    }
    // The asked session goes to a new chat only. If the chat is new with number 15 and 12 was
    // asked for, it becomes 12; if it was already under way as 9, it stays 9, as otherwise the
    // same chat would be stored under two sessions.
    if (askedSession > 0 && !data->chats.contains(askedSession) && !data->chats.contains(chat.session))
        chat.session = askedSession;
    data->chats.insert(chat.session, chat);
    tell(name, [chat](Connection* connection) { emit connection->chatChanged(chat); });
    return chat.session;
}

// Looks for a group chat with the room's address first, so joining after an invitation goes on in
// the session inviteToRoom made. An empty room address gives 0.
int ChatDomain::joinRoom(
    const QString& user, const QString& roomJid, const QString& roomName, bool owner, bool createdByUser)
{
    Account* data = account(user);
    if (!data || roomJid.trimmed().isEmpty())
        return 0;
    for (const ChatRecord& chat : qAsConst(data->chats)) {
        if (chat.group && chatAddressKey(chat.address) == chatAddressKey(roomJid)) {
            // The chat is told again as it stands; the name and ownership passed in are used only
            // for a new one.
            tell(accountUser(user), [chat](Connection* connection) { emit connection->chatChanged(chat); });
            return chat.session;
        }
    }
    ChatRecord chat;
    chat.session = host().communications().nextSessionId();
    chat.group = true;
    chat.address = roomJid.trimmed();
    chat.name = roomName;
    chat.subject = roomSubject(roomJid, roomName);
    chat.roomOwner = owner;
    chat.createdByUser = createdByUser;
    data->chats.insert(chat.session, chat);
    tell(accountUser(user), [chat](Connection* connection) { emit connection->chatChanged(chat); });
    return chat.session;
}

// Goes through the accounts one by one, as the same room can be open in several. A chat that
// already has the name is skipped, so its client gets no needless signal.
void ChatDomain::renameRoom(const QString& roomJid, const QString& roomName)
{
    for (auto account = m_Accounts.begin(); account != m_Accounts.end(); ++account) {
        for (ChatRecord& chat : account.value().chats) {
            if (!chat.group || chatAddressKey(chat.address) != chatAddressKey(roomJid) || chat.name == roomName)
                continue;
            chat.name = roomName;
            chat.subject = roomSubject(roomJid, roomName);
            // The signal gets a copy, because chat refers to the entry inside the hash.
            const ChatRecord renamed = chat;
            tell(account.key(), [renamed](Connection* connection) { emit connection->chatChanged(renamed); });
        }
    }
}

// Does nothing for a session the user does not have, so closing twice leaves one missed record at
// most.
void ChatDomain::closeChat(const QString& user, int session, bool unread)
{
    Account* data = account(user);
    if (!data || !data->chats.contains(session))
        return;
    // Takes the chat out of the hash but keeps its data, which the missed record below still
    // needs.
    const ChatRecord chat = data->chats.take(session);
    if (unread) {
        History::Record missed;
        missed.type = History::Record::Chat;
        missed.address = chat.address;
        missed.name = chat.name;
        missed.time = QDateTime::currentDateTimeUtc();
        missed.incoming = missed.unread = true;
        host().history().addRecord(user, missed);
    }
    // The typing flags are kept apart from the chats, so they must be removed along with the chat
    // or userTyping would go on answering for a closed session.
    data->typing.remove(session);
    tell(accountUser(user), [session](Connection* connection) { emit connection->chatEnded(session, ClosedByUser); });
}

// Ends a chat from the service's side: it leaves no missed record and, unlike closeChat, reports
// whether there was a chat to end.
bool ChatDomain::endChat(const QString& user, int session)
{
    Account* data = account(user);
    if (!data || !data->chats.remove(session))
        return false;
    data->typing.remove(session);
    tell(
        accountUser(user), [session](Connection* connection) { emit connection->chatEnded(session, ClosedByService); });
    return true;
}

Domain::Answer ChatDomain::handle(const QString& user, const Request& request)
{
    switch (request.kind) {
    case Request::SendChatMessage:
        return sendMessage(user, request);
    case Request::SetChatTyping: {
        Account* data = account(user);
        const int session = request.payload.value(SessionKey).toInt();
        if (!data || !data->chats.contains(session))
            return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such chat"))};
        // The flag is just remembered for userTyping; no signal goes out, as the client itself
        // reported it.
        data->typing.insert(session, request.payload.value(QStringLiteral("typing")).toBool());
        return {session, RequestError()};
    }
    case Request::FetchChatHistory:
        return fetchHistory(user, request);
    // Both kinds share one method, which tells them apart by request.kind.
    case Request::DeleteChatMessage:
    case Request::DeleteChatHistory:
        return deleteMessage(user, request);
    case Request::OfferFile:
        return offerFromUser(user, request);
    case Request::AcceptFileTransfer:
    case Request::RejectFileTransfer:
    case Request::CancelFileTransfer:
        return m_Transfers.answer(user, request);
    default:
        return Domain::handle(user, request);
    }
}

// The client chooses the message id, and later status signals name the message by it, so an empty
// id is refused like an empty text. The message is in the history before its delivery is
// scheduled, because setStatus looks for it there.
Domain::Answer ChatDomain::sendMessage(const QString& user, const Request& request)
{
    Account* data = account(user);
    const int session = request.payload.value(SessionKey).toInt();
    if (!data || !data->chats.contains(session))
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such chat"))};
    const QString text = request.payload.value(QStringLiteral("text")).toString();
    const QString id = request.payload.value(IdKey).toString();
    // Trimming serves the check alone; the text is stored with its blanks.
    if (text.trimmed().isEmpty() || id.isEmpty())
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("no text"))};
    const ChatRecord chat = data->chats.value(session);
    ChatMessageRecord message;
    message.id = id;
    message.session = session;
    message.chat = chatAddressKey(chat.address);
    message.text = text;
    message.time = QDateTime::currentDateTimeUtc();
    message.incoming = false;
    message.status = Message::Sent;
    data->history.append(message);
    // Sending ends the user's typing without a separate SetChatTyping.
    data->typing.remove(session);
    deliverLater(user, chat, message);
    return {id, RequestError()};
}

// Chooses the message's fate from the delivery setting at this moment; a later setDelivery does
// not alter a timer already started. The account must exist, which sendMessage has checked. With
// the defaults, a message to an echo party is delivered at 300 ms, the party types from 400 ms and
// answers at 1500 ms.
void ChatDomain::deliverLater(const QString& user, const ChatRecord& chat, const ChatMessageRecord& message)
{
    const Account* data = account(user);
    // Group chats ignore the setting per party and are always delivered.
    const Delivery delivery = chat.group ? Deliver : data->delivery.value(chatAddressKey(chat.address), Deliver);
    const QString name = accountUser(user);
    const QString id = message.id;
    // No timer is started, so the message stays Sent until settleMessage decides. Neither a held
    // nor a timed-out message is echoed.
    if (delivery == Hold)
        return;
    if (delivery == TimeOut) {
        later(data->timeoutMs, [this, name, id] { setStatus(name, id, Message::TimedOut); });
        return;
    }
    later(data->deliverAfterMs, [this, name, id] { setStatus(name, id, Message::Sent | Message::Delivered); });
    if (!chat.group && data->echo.contains(chatAddressKey(chat.address)))
        echoLater(name, chat, message.text);
}

// Changes the first outgoing message with the id and tells the client. When the message was
// deleted before its timer ran, nothing is found and no signal goes out.
void ChatDomain::setStatus(const QString& user, const QString& messageId, int status)
{
    Account* data = account(user);
    if (!data)
        return;
    for (ChatMessageRecord& message : data->history) {
        if (message.id != messageId || message.incoming)
            continue;
        message.status = status;
        const int session = message.session;
        tell(accountUser(user), [session, messageId, status](Connection* connection) {
            emit connection->chatMessageStatusChanged(session, messageId, status);
        });
        return;
    }
}

// Starts two separate timers, typing and answer, and both check that the chat is still open under
// the same session. If the user closes it at 1000 ms with the default delays, typing was shown at
// 400 ms but no answer comes at 1500 ms, not even into a new chat with that party.
void ChatDomain::echoLater(const QString& user, const ChatRecord& chat, const QString& text)
{
    const Echo echo = account(user)->echo.value(chatAddressKey(chat.address));
    const int session = chat.session;
    const QString address = chat.address;
    const QString name = echo.name;
    later(echo.typingMs, [this, user, session, address] {
        const Account* data = account(user);
        if (data && data->chats.contains(session))
            setTypers(user, session, {address});
    });
    later(echo.afterMs, [this, user, session, address, text, name] {
        const Account* data = account(user);
        // The party answers only while the chat is on.
        if (data && data->chats.contains(session))
            receiveMessage(user, address, text, name);
    });
}

// Puts a new chat in place first when none is under way. No chatChanged is sent for it, since the
// message signal carries the chat along.
int ChatDomain::receiveMessage(const QString& user, const QString& from, const QString& text, const QString& fromName)
{
    Account* data = account(user);
    if (!data || from.trimmed().isEmpty())
        return 0;
    ChatRecord* current = chatWith(*data, from);
    if (!current) {
        const ChatRecord chat = newChat(user, from, true);
        data->chats.insert(chat.session, chat);
        // Points at the stored copy, not at the local one, which ends with this block.
        current = &data->chats[chat.session];
    }
    ChatMessageRecord message;
    message.id = QStringLiteral("s%1").arg(++m_LastMessage);
    message.session = current->session;
    message.chat = chatAddressKey(current->address);
    message.from = current->address;
    // A name given with the message wins; otherwise the chat's name serves, which newChat took
    // from the contacts.
    message.fromName = fromName.isEmpty() ? current->name : fromName;
    message.text = text;
    message.time = QDateTime::currentDateTimeUtc();
    data->history.append(message);
    const ChatRecord chat = *current;
    tell(accountUser(user), [chat, message](Connection* connection) {
        // Clears the typing notice before the message appears, as the party has finished writing.
        emit connection->chatTypersChanged(chat.session, {});
        emit connection->chatMessageReceived(chat, message);
    });
    return chat.session;
}

// Unlike receiveMessage this never opens a chat: without a group chat for the room the message is
// dropped and 0 returned.
int ChatDomain::receiveRoomMessage(
    const QString& user, const QString& roomJid, const QString& from, const QString& text, const QString& fromName)
{
    Account* data = account(user);
    if (!data)
        return 0;
    for (const ChatRecord& chat : qAsConst(data->chats)) {
        if (!chat.group || chatAddressKey(chat.address) != chatAddressKey(roomJid))
            continue;
        ChatMessageRecord message;
        message.id = QStringLiteral("s%1").arg(++m_LastMessage);
        message.session = chat.session;
        message.chat = chatAddressKey(chat.address);
        message.from = from;
        message.fromName = fromName;
        message.text = text;
        message.time = QDateTime::currentDateTimeUtc();
        data->history.append(message);
        tell(accountUser(user),
            [chat, message](Connection* connection) { emit connection->chatMessageReceived(chat, message); });
        return chat.session;
    }
    return 0;
}

// The group chat is stored at once, before the user answers. A second invitation to the same room
// therefore gives 0 while the first one is still open.
int ChatDomain::inviteToRoom(
    const QString& user, const QString& roomJid, const QString& roomName, const QString& inviter, const QString& reason)
{
    Account* data = account(user);
    if (!data || roomJid.trimmed().isEmpty())
        return 0;
    for (const ChatRecord& chat : qAsConst(data->chats))
        if (chat.group && chatAddressKey(chat.address) == chatAddressKey(roomJid))
            return 0;
    ChatRecord chat;
    chat.session = host().communications().nextSessionId();
    chat.group = true;
    chat.address = roomJid.trimmed();
    chat.name = roomName;
    chat.subject = roomSubject(roomJid, roomName);
    chat.incoming = true;
    chat.participants << inviter;
    chat.reason = reason;
    data->chats.insert(chat.session, chat);
    tell(accountUser(user), [chat](Connection* connection) { emit connection->chatChanged(chat); });
    return chat.session;
}

// Who types is passed on to the client and not stored; the account's typing flags concern the user
// alone.
bool ChatDomain::setTypers(const QString& user, int session, const QStringList& typers)
{
    const Account* data = account(user);
    if (!data || !data->chats.contains(session))
        return false;
    tell(accountUser(user),
        [session, typers](Connection* connection) { emit connection->chatTypersChanged(session, typers); });
    return true;
}

// Replaces what the fixture said of the party and counts for messages sent from now on.
void ChatDomain::setDelivery(const QString& user, const QString& address, Delivery delivery)
{
    if (Account* data = account(user))
        data->delivery.insert(chatAddressKey(address), delivery);
}

// Finds the message by id and direction, without asking whether it was held. The search comes
// first because setStatus does not report whether it found anything.
bool ChatDomain::settleMessage(const QString& user, const QString& messageId, bool delivered)
{
    const Account* data = account(user);
    if (!data)
        return false;
    const bool known = std::any_of(data->history.cbegin(), data->history.cend(),
        [&messageId](const ChatMessageRecord& message) { return message.id == messageId && !message.incoming; });
    if (known)
        setStatus(user, messageId, delivered ? Message::Sent | Message::Delivered : Message::TimedOut);
    return known;
}

// Filters by chat and time, sorts oldest first and then cuts pages from the end. With a page size
// of 100 and 250 matches, the first answer holds positions 150 to 249 and names "150"; asking
// before "150" gives 50 to 149 and names "50"; asking before "50" gives 0 to 49 and an empty name,
// which ends the paging.
Domain::Answer ChatDomain::fetchHistory(const QString& user, const Request& request)
{
    const Account* data = account(user);
    const QString chat = chatAddressKey(request.payload.value(QStringLiteral("address")).toString());
    if (!data || chat.isEmpty())
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("no chat named"))};
    // Without a valid "since" no message is too old. Page positions count in the filtered list, so
    // follow-up requests must repeat the same "since" and address.
    const QDateTime since = request.payload.value(QStringLiteral("since")).toDateTime();
    QList<ChatMessageRecord> found;
    for (const ChatMessageRecord& message : data->history) {
        if (message.chat == chat && (!since.isValid() || message.time >= since))
            found.append(message);
    }
    // A stable sort keeps messages with equal times in the order they were stored, so positions
    // stay the same from one page request to the next.
    std::stable_sort(found.begin(), found.end(),
        [](const ChatMessageRecord& a, const ChatMessageRecord& b) { return a.time < b.time; });
    if (data->historyPage == 0)
        return {QVariant::fromValue(Backend::ChatHistoryPage {found, QString()}), RequestError()};
    // A page ends where the one after it starts; "before" names that start as a number.
    const QVariant before = request.payload.value(QStringLiteral("before"));
    bool valid = true;
    // Without "before" the page ends at the newest message. Text that is not a number clears valid
    // and is answered as NotFound, as is a position outside the list.
    const int end = before.isValid() ? before.toString().toInt(&valid) : found.size();
    if (!valid || end < 0 || end > found.size())
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such page"))};
    const int start = qMax(0, end - data->historyPage);
    const Backend::ChatHistoryPage page {found.mid(start, end - start), start > 0 ? QString::number(start) : QString()};
    return {QVariant::fromValue(page), RequestError()};
}

// For one message both the chat address and the id must match. Deleting a whole history ignores
// the id and answers with the number removed, where 0 is still a success; a single message that is
// not found is NotFound.
Domain::Answer ChatDomain::deleteMessage(const QString& user, const Request& request)
{
    Account* data = account(user);
    const QString chat = chatAddressKey(request.payload.value(QStringLiteral("address")).toString());
    const QString id = request.payload.value(IdKey).toString();
    if (!data)
        return {QVariant(), RequestError(RequestError::NotFound)};
    const bool all = request.kind == Request::DeleteChatHistory;
    const int before = data->history.size();
    data->history.erase(
        std::remove_if(data->history.begin(), data->history.end(),
            [&](const ChatMessageRecord& message) { return message.chat == chat && (all || message.id == id); }),
        data->history.end());
    if (all)
        return {before - data->history.size(), RequestError()};
    // An unchanged size means that nothing matched.
    if (data->history.size() == before)
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such message"))};
    return {id, RequestError()};
}

// Checks that the chat exists and hands a copy of it on; further conditions on the offer are left
// to m_Transfers.
Domain::Answer ChatDomain::offerFromUser(const QString& user, const Request& request)
{
    const Account* data = account(user);
    const int session = request.payload.value(SessionKey).toInt();
    if (!data || !data->chats.contains(session))
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such chat"))};
    return m_Transfers.offerFromUser(user, data->chats.value(session), request);
}

// Makes sure there is a chat with the sender, then hands the offer to m_Transfers. The result is
// empty when the account or sender is missing, or when a negative size comes without contents to
// send.
QString ChatDomain::offerFile(const QString& user, const QString& from, const QString& fileName, qint64 size,
    const QByteArray& contents, const QString& fromName)
{
    Account* data = account(user);
    if (!data || from.trimmed().isEmpty() || (size < 0 && contents.isEmpty()))
        return QString();
    const QString name = accountUser(user);
    ChatRecord* current = chatWith(*data, from);
    if (!current) {
        ChatRecord chat = newChat(user, from, true);
        // The given name overrides the one from the contacts, but in a new chat only; a chat under
        // way keeps its name.
        if (!fromName.isEmpty())
            chat.name = fromName;
        data->chats.insert(chat.session, chat);
        current = &data->chats[chat.session];
        // The client must hear of the new chat here, before the transfer that refers to it is
        // offered.
        tell(name, [chat](Connection* connection) { emit connection->chatChanged(chat); });
    }
    return m_Transfers.offerToUser(user, *current, fileName, size, contents);
}

// m_Transfers hears of each sign-in, so its call stands before the early return; the invitations
// are scheduled once per account.
void ChatDomain::userSignedIn(const QString& user)
{
    m_Transfers.userSignedIn(user);
    Account* data = account(user);
    if (!data || data->invited)
        return;
    // Set before any timer has run, so that signing in again during the wait does not schedule the
    // invitations twice.
    data->invited = true;
    const QString name = accountUser(user);
    for (const Invitation& invitation : qAsConst(data->invitations))
        later(invitation.afterMs, [this, name, invitation] {
            inviteToRoom(name, invitation.room, invitation.name, invitation.from, invitation.reason);
        });
}

void ChatDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    const Account* data = account(user);
    if (!data)
        return;
    // The chats in the result are replaced, whereas pending transfers are added to those already
    // there.
    result.chats = data->chats.values();
    // A QHash gives its values in no fixed order; sorting by session makes the result repeatable.
    std::sort(result.chats.begin(), result.chats.end(),
        [](const ChatRecord& a, const ChatRecord& b) { return a.session < b.session; });
    result.fileTransfers.append(m_Transfers.pending(user));
}

QList<ChatRecord> ChatDomain::chats(const QString& user) const
{
    const Account* data = account(user);
    QList<ChatRecord> list = data ? data->chats.values() : QList<ChatRecord>();
    std::sort(list.begin(), list.end(), [](const ChatRecord& a, const ChatRecord& b) { return a.session < b.session; });
    return list;
}

// In the order they were stored, not sorted by time as fetchHistory does.
QList<ChatMessageRecord> ChatDomain::messages(const QString& user) const
{
    const Account* data = account(user);
    return data ? data->history : QList<ChatMessageRecord>();
}

// A chat without a flag, such as one where the user has just sent a message, counts as not typing.
bool ChatDomain::userTyping(const QString& user, int session) const
{
    const Account* data = account(user);
    return data && data->typing.value(session, false);
}

} // namespace Sim
} // namespace Vorn
