/*
 * Runs one chat session, one-to-one or a room, between the service, a chat history and the message
 * model. Messages sent or received are written to the history, and the history's signals bring
 * them into the model; status changes and removals take the same path. The history is the chat's
 * own until setHistory() gives another. Requests to the service carry guarded pointers, since
 * answers may come after the chat is gone. A chat ends once, in finish(), after which sending
 * fails locally and typing is no longer reported.
 */
#include "vorn/controllers/xmpp_chat.h"

#include "vorn/controllers/chat_history.h"
#include "vorn/controllers/service_history_reader.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/chat_model.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QDateTime>
#include <QUuid>

namespace Vorn {
namespace Controllers {

using Vorn::Data::Message::Data;

namespace {

const QString SessionKey = QStringLiteral("session");
// Affiliations the participant list compares by number.
const int OwnerAffiliation = 6;
const int MemberAffiliation = 4;

} // namespace

XmppChat::XmppChat(
    const Backend::ChatRecord& record, Requests::RequestChannel* requests, const QString& ownAddress, QObject* parent)
    : ChatInterface(parent)
    , m_Record(record)
    , m_Reason(record.reason)
    , m_Requests(requests)
    , m_OwnAddress(ownAddress)
    , m_Model(new Models::ChatModel(this))
    , m_OwnHistory(new ChatHistory(this))
    , m_Accepted(!record.incoming)
{
    // Registered by name so that these types can travel as signal arguments through queued
    // connections.
    qRegisterMetaType<Vorn::Controllers::ChatInterface*>("Vorn::Controllers::ChatInterface*");
    qRegisterMetaType<Vorn::Controllers::ChatError::ChatRoomJoinError>(
        "Vorn::Controllers::ChatError::ChatRoomJoinError");
    if (record.createdByUser)
        m_State = Created;
    // Whatever changes the messages may change the last one.
    connect(m_Model, &QAbstractItemModel::rowsInserted, this, &ChatInterface::lastMessageChanged);
    connect(m_Model, &QAbstractItemModel::rowsRemoved, this, &ChatInterface::lastMessageChanged);
    connect(m_Model, &QAbstractItemModel::modelReset, this, &ChatInterface::lastMessageChanged);
    connect(m_Model, &Models::ChatModel::unreadCountChanged, this, &ChatInterface::unreadCountChanged);
    // The chat's own history stays connected for good. It does no harm beside a given one, because
    // writes go to history(), which picks just one of the two.
    listenTo(m_OwnHistory);
    setHistory(nullptr);
    // The service's history joins each history range the model reads, through the history.
    const QString address = record.address;
    // The model's callbacks and the service's late answers can run after the chat is destroyed, so
    // they check this pointer rather than capture this.
    QPointer<XmppChat> self(this);
    m_Model->setRemoteHistory(
        [self, address](int age, Models::ChatModel::Wanted wanted) {
            if (!self)
                return;
            ServiceHistoryReader::read(
                self->m_Requests, self, address, ChatHistory::since(age),
                [self](const Backend::ChatMessageRecord& record) { return self ? self->toData(record) : Data(); },
                [self, wanted = std::move(wanted)](const QList<Data>& batch) {
                    // A batch is dropped with false when the chat is gone or the model no longer
                    // wants that range.
                    if (!self || !wanted())
                        return false;
                    // Goes to the history, not straight to the model: historyAdded() then passes
                    // the batch on through listenTo().
                    self->history()->addHistory(self->m_Record.address, self->m_Record.session, batch);
                    return true;
                });
        },
        [self, address] {
            if (self && self->m_Requests)
                self->m_Requests->send(Backend::Request::DeleteChatHistory, {{QStringLiteral("address"), address}},
                    self, nullptr, [](const Backend::RequestError&) {});
        });
}

XmppChat::~XmppChat() = default;

void XmppChat::accept()
{
    // A room the user was invited into is taken up by going in.
    const bool invitation = m_Record.group && m_Record.incoming && !m_Accepted;
    // Set after the invitation test above, which reads the old value. A second accept() therefore
    // finds no invitation and does not join the room again.
    m_Accepted = true;
    m_Hidden = false;
    if (invitation && m_Rooms)
        m_Rooms->joinRoom(m_Record.address);
}

void XmppChat::setInviter(const QString& inviter)
{
    if (inviter.isEmpty() || inviter == m_Inviter)
        return;
    // The inviter has no signal of its own; its change is announced with the reason's.
    m_Inviter = inviter;
    emit reasonChanged();
}

QString XmppChat::getContactName() const
{
    return m_Record.name.isEmpty() ? m_Record.address : m_Record.name;
}

QString XmppChat::getLastMessage() const
{
    return m_Model->lastMessage().text();
}

int XmppChat::unreadCount() const
{
    return m_Model->unreadCount();
}

int XmppChat::getOwnAffiliation() const
{
    // A one-to-one chat has no affiliation and gives 0; in a room the owner gets 6 and others 4.
    if (!m_Record.group)
        return 0;
    return m_Record.roomOwner ? OwnerAffiliation : MemberAffiliation;
}

void XmppChat::requestRoomConfiguration()
{
    if (m_Record.group && m_Rooms)
        m_Rooms->requestRoomConfiguration(m_Record.address);
}

void XmppChat::close()
{
    if (m_Ended)
        return;
    // With no channel there is no answer to wait for, so the chat ends at once. Otherwise it ends
    // only when the service confirms; a refusal is logged and leaves it open, so close() can be
    // tried again.
    if (!m_Requests) {
        finish(ClosedByUser);
        return;
    }
    QPointer<XmppChat> guarded(this);
    m_Requests->send(
        Backend::Request::CloseChat, {{SessionKey, m_Record.session}}, this,
        [guarded](const QVariant&) {
            if (guarded)
                guarded->finish(ClosedByUser);
        },
        [](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "The service refused CloseChat with code " << error.code;
        });
}

void XmppChat::end()
{
    if (m_Record.group && m_Rooms && m_State != Left)
        m_Rooms->leaveRoom(m_Record.address);
    // Set before the service answers, so that a repeated end() does not leave the room twice.
    m_State = Left;
    close();
}

void XmppChat::setTyping(bool typing)
{
    if (m_Typing == typing)
        return;
    m_Typing = typing;
    emit isTypingChanged();
    // After the end the flag still changes locally, but nothing is sent for the closed session.
    if (m_Requests && !m_Ended)
        m_Requests->send(Backend::Request::SetChatTyping,
            {{SessionKey, m_Record.session}, {QStringLiteral("typing"), typing}}, this, nullptr,
            [](const Backend::RequestError&) {});
}

// The Id128 form is 32 hex digits without braces or dashes, so an id is "m" plus those, 33
// characters.
QString XmppChat::nextMessageId()
{
    // Unique beyond this session: the history keeps messages by id.
    return QStringLiteral("m%1").arg(QUuid::createUuid().toString(QUuid::Id128));
}

void XmppChat::sendMessage(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    Data message(nextMessageId(), Data::Outgoing, QDateTime::currentDateTime(), m_OwnAddress, text, Data::Pending);
    // Recorded as pending before the request goes out, because applyMessageStatus() ignores an id
    // the model does not hold.
    history()->addMessage(m_Record.address, m_Record.session, message);
    // The message stays visible as timed out, and applyMessageStatus() announces the failure just
    // as for a refused request.
    if (!m_Requests || m_Ended) {
        applyMessageStatus(message.id(), Data::TimedOut);
        return;
    }
    const QString id = message.id();
    // Sending ends the user's own typing. Only the local flag is cleared here; no separate typing
    // request is sent.
    if (m_Typing) {
        m_Typing = false;
        emit isTypingChanged();
    }
    QPointer<XmppChat> guarded(this);
    m_Requests->send(
        Backend::Request::SendChatMessage,
        {{SessionKey, m_Record.session}, {QStringLiteral("id"), id}, {QStringLiteral("text"), text}}, this,
        [guarded, id](const QVariant&) {
            if (guarded)
                guarded->applyMessageStatus(id, Data::Sent);
        },
        [guarded, id](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "The service refused SendChatMessage with code " << error.code;
            if (guarded)
                guarded->applyMessageStatus(id, Data::TimedOut);
        });
}

void XmppChat::deleteMessage(const QString& messageId)
{
    // An empty id or one the model does not hold does nothing, neither locally nor at the service.
    if (heldMessage(messageId).id().isEmpty())
        return;
    // Removed locally first; the service's refusal is ignored and does not bring the message back.
    history()->removeMessage(m_Record.address, m_Record.session, messageId);
    if (m_Requests)
        m_Requests->send(Backend::Request::DeleteChatMessage,
            {{QStringLiteral("address"), m_Record.address}, {QStringLiteral("id"), messageId}}, this, nullptr,
            [](const Backend::RequestError&) {});
}

void XmppChat::setXmppChatController(XmppChatController* controller)
{
    m_Rooms = controller;
}

ChatHistory* XmppChat::history() const
{
    return m_History ? m_History.data() : m_OwnHistory;
}

void XmppChat::listenTo(ChatHistory* history)
{
    // These connections are the path by which messages reach the model. A history may serve
    // several chats, so each handler first checks that the signal concerns this one.
    connect(
        history, &ChatHistory::messageRecorded, this, [this](const QString& chat, int session, const Data& message) {
            if (isOwn(chat, session))
                m_Model->appendMessage(message);
        });
    connect(history, &ChatHistory::historyAdded, this,
        [this](const QString& chat, int session, const QList<Data>& messages) {
            if (isOwn(chat, session))
                m_Model->addHistory(messages);
        });
    connect(history, &ChatHistory::statusChanged, this,
        [this](const QString& chat, int session, const QString& id, int status) {
            if (isOwn(chat, session))
                m_Model->updateStatus(id, status);
        });
    connect(history, &ChatHistory::messageRemoved, this, [this](const QString& chat, int session, const QString& id) {
        if (isOwn(chat, session))
            m_Model->removeMessage(id);
    });
}

bool XmppChat::isOwn(const QString& chat, int session) const
{
    // The address alone is not enough: with session 4 here, a message recorded for the same
    // address under session 5 is ignored. Letter case in the address does not matter.
    return session == m_Record.session && chat.compare(m_Record.address, Qt::CaseInsensitive) == 0;
}

Data XmppChat::heldMessage(const QString& id) const
{
    if (id.isEmpty())
        return Data();
    for (const Data& message : m_Model->getMessages()) {
        if (message.id() == id)
            return message;
    }
    return Data();
}

void XmppChat::setHistory(ChatHistory* given)
{
    // Cutting the old connections first also means that giving the same history twice does not add
    // each message twice.
    if (m_History)
        disconnect(m_History, nullptr, this, nullptr);
    m_History = given;
    if (given)
        listenTo(given);
    const QString address = m_Record.address;
    // The callbacks below are bound to the history in use now, so they must be set again at each
    // change of history. They read by address without a session, so earlier sessions' messages are
    // included.
    QPointer<ChatHistory> guarded(history());
    m_Model->setHistorySource(
        [guarded, address](int age) { return guarded ? guarded->messages(address, age) : QList<Data>(); },
        [guarded, address] {
            if (guarded)
                guarded->erase(address);
        });
}

void XmppChat::apply(const Backend::ChatRecord& record)
{
    if (record.session != m_Record.session)
        return;
    // The old values are kept and the record replaced before any signal, so that a listener
    // reading the chat sees the new state throughout.
    const bool owner = m_Record.roomOwner;
    const QString ownerName = m_Record.ownerName;
    const QString subject = m_Record.subject;
    const QString name = getContactName();
    m_Record = record;
    if (subject != record.subject)
        emit subjectChanged();
    if (name != getContactName())
        emit contactNameChanged();
    if (owner != record.roomOwner || ownerName != record.ownerName)
        emit roomOwnerChanged();
    // An empty reason does not erase the one already known.
    if (!record.reason.isEmpty() && record.reason != m_Reason) {
        m_Reason = record.reason;
        emit reasonChanged();
    }
}

Data XmppChat::toData(const Backend::ChatMessageRecord& message) const
{
    // A message without a valid time gets the present one, and an outgoing one always bears the
    // user's own address, whatever its record's sender says.
    Data data(message.id, message.incoming ? Data::Incoming : Data::Outgoing,
        message.time.isValid() ? message.time.toLocalTime() : QDateTime::currentDateTime(),
        message.incoming ? message.from : m_OwnAddress, message.text, message.status);
    data.setSenderName(message.fromName);
    return data;
}

void XmppChat::receiveMessage(const Backend::ChatMessageRecord& message)
{
    const Data data = toData(message);
    // Only the other side's messages move the chat's time stamp here.
    if (message.incoming)
        setTimeStamp(data.timeStamp());
    history()->addMessage(m_Record.address, m_Record.session, data);
    // A message ends its sender's typing.
    if (m_Typers.removeAll(message.from) > 0)
        emit typersChanged(m_Typers);
}

void XmppChat::applyMessageStatus(const QString& messageId, int status)
{
    // A copy, so the test after the update still sees the old status.
    const Data before = heldMessage(messageId);
    if (before.id().isEmpty())
        return;
    // Delivery only moves forward: a late "sent" does not undo "delivered".
    int merged = status;
    // If a delivered message gets a late Sent, merged becomes its present status and the update
    // below changes nothing.
    if (status == Data::Sent && before.isDelivered())
        merged = before.status();
    history()->updateStatus(m_Record.address, m_Record.session, messageId, merged);
    // The status is tested as a bit, and only the first time-out is announced; a repeated one
    // stays silent.
    if ((merged & Data::TimedOut) && !before.hasTimedOut())
        emit messageSendingFailed();
}

void XmppChat::applyTypers(const QStringList& typers)
{
    if (m_Typers == typers)
        return;
    m_Typers = typers;
    emit typersChanged(m_Typers);
}

void XmppChat::setRoomNotExistent(bool gone)
{
    if (m_RoomNotExistent == gone)
        return;
    m_RoomNotExistent = gone;
    emit roomNotExistentChanged();
}

void XmppChat::setRoomOwner(bool owner, const QString& ownerName)
{
    if (m_Record.roomOwner == owner && m_Record.ownerName == ownerName)
        return;
    m_Record.roomOwner = owner;
    m_Record.ownerName = ownerName;
    emit roomOwnerChanged();
}

void XmppChat::setSubject(const QString& subject)
{
    if (m_Record.subject == subject)
        return;
    // Stored in the record itself, so a later apply() with the same subject finds no difference
    // and does not signal again.
    m_Record.subject = subject;
    emit subjectChanged();
}

void XmppChat::notifyKicked(const QString& kickerName)
{
    emit kicked(kickerName);
}

void XmppChat::notifyAuthorizationFailed(ChatError::ChatRoomJoinError error)
{
    emit authorizationFailed(m_Record.address, error);
}

void XmppChat::finish(int reason)
{
    if (m_Ended)
        return;
    // Set before the signals, so that a listener calling close() from closed() returns at once
    // instead of ending the chat twice.
    m_Ended = true;
    m_State = Left;
    // Nobody can be typing in an ended chat, so listeners get the empty list before closed().
    if (!m_Typers.isEmpty()) {
        m_Typers.clear();
        emit typersChanged(m_Typers);
    }
    emit closed(this, reason);
}

} // namespace Controllers
} // namespace Vorn
