// The chat's messages on the page: the full rebuild, one message's HTML, and what follows the
// platform's chat model and participants.
#include "Models/Chat/chat_text_formatter.h"
#include "Models/Chat/message_model.h"
#include "Models/Chat/transfer_entries.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/ft_model.h"
#include "vorn/models/smileys.h"
#include "zu/core/logging/logging.h"

namespace Models {
namespace Chat {

using Vorn::Data::Message::Data;

namespace {

// Put above the oldest entry: the page asks for no more.
const char* const ConversationStart = "<div id='historystart'></div>";

} // namespace

void MessageModel::setSmileys(const Vorn::Models::SmileysPtr& smileys)
{
    m_Messages.setSmileys(smileys);
}

void MessageModel::setSourceModel(Vorn::Models::ChatModel* chatModel)
{
    using Vorn::Models::ChatModel;
    if (m_ChatModel)
        m_ChatModel->disconnect(this);
    m_ChatModel = chatModel;
    // They are rows of the earlier model's messages.
    m_OlderEntries.clear();
    if (!chatModel)
        return;
    connect(chatModel, &ChatModel::messageAdded, this, &MessageModel::onMessageAdded);
    connect(chatModel, &ChatModel::messageRemoved, this, &MessageModel::onMessageRemoved);
    connect(chatModel, &ChatModel::messageUpdated, this, &MessageModel::onMessageUpdated);
    connect(chatModel, &ChatModel::modelReset, this, &MessageModel::modelReset);
    connect(chatModel, &ChatModel::showAddUsersInfo, this, &MessageModel::onShowAddUsersInfo);
}

void MessageModel::setMessagesRead(bool group)
{
    if (m_ChatModel)
        m_ChatModel->setMessagesRead(group);
}

void MessageModel::requestMessagesFrom(int age)
{
    if (m_ChatModel)
        m_ChatModel->getMessagesFrom(age);
}

void MessageModel::deleteHistory()
{
    if (Vorn::Models::FTModel* ftModel = m_Transfers->ftModel())
        ftModel->deleteHistory();
    if (m_ChatModel)
        m_ChatModel->deleteHistory();
}

void MessageModel::modelReset()
{
    ZU_TRACE_SCOPE;
    m_Feed.dropPending();
    m_OlderAsked = false;

    Vorn::Models::FTModel* ftModel = m_Transfers->ftModel();
    const QList<Vorn::Data::FTAdapter*> transfers
        = ftModel ? ftModel->getTransfersFrom(m_HistoryAge) : QList<Vorn::Data::FTAdapter*>();
    const QList<Data> messages = m_ChatModel ? m_ChatModel->getMessages() : QList<Data>();
    // Only the newest block is drawn now; the others wait for the page to ask.
    m_OlderEntries.reset(messages, transfers);
    const QString newest = blockHtml(m_OlderEntries.takeNewest());
    // Every transfer shown or waiting tells its changes, and a refusal of its type is a notice.
    for (Vorn::Data::FTAdapter* ft : transfers)
        m_Transfers->follow(ft);
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (message->direction() == Data::Incoming && EntryBlocks::isShown(*message)) {
            noteReceived(*message);
            break;
        }
    }
    setContent(newest);
}

QString MessageModel::blockHtml(const EntryBlocks::Block& block)
{
    m_Rows.setPosition(block.start);
    QStringList entries;
    for (const EntryBlocks::Entry& entry : block.entries) {
        if (entry.transfer)
            entries << m_Transfers->entryHtml(entry.transfer);
        else if (entry.message >= 0 && m_ChatModel && entry.message < m_ChatModel->getMessages().size())
            entries << m_Messages.html(m_ChatModel->getMessages().at(entry.message));
    }
    entries.removeAll(QString());
    return entries.join(QLatin1Char('\n'));
}

void MessageModel::olderEntriesRequested(int generation)
{
    // Only the page of the current content asks; none once its first entry is the conversation's.
    if (generation != m_Feed.generation() || m_OlderEntries.isEmpty())
        return;
    if (m_Feed.isLoaded())
        showOlderBlock();
    else
        m_OlderAsked = true;
}

void MessageModel::showOlderBlock()
{
    // New entries go on below the newest one.
    const ConversationRows::Position newest = m_Rows.position();
    QString html = blockHtml(m_OlderEntries.takeNewest());
    m_Rows.setPosition(newest);
    if (m_OlderEntries.isEmpty())
        html.prepend(QLatin1String(ConversationStart));
    addHtml(html, false, true);
}

void MessageModel::noteReceived(const Data& message)
{
    if (message.direction() != Data::Incoming)
        return;
    m_LastMessageReceived = message.timeStamp();
    emit lastMessageReceivedChanged();
}

void MessageModel::onMessageAdded(int index, Data& message)
{
    Q_UNUSED(index)
    if (!EntryBlocks::isShown(message))
        return;
    const QString html = m_Messages.html(message);
    noteReceived(message);
    addHtml(html, message.direction() == Data::Incoming, false);
}

void MessageModel::onMessageRemoved(int index, Data& message)
{
    Q_UNUSED(index)
    Q_UNUSED(message)
    modelReset();
}

void MessageModel::onMessageUpdated(int index, Data& message)
{
    Q_UNUSED(index)
    if (!EntryBlocks::isShown(message))
        return;
    const PageFeed::Update failure = m_Messages.failureOf(message);
    if (!failure.id.isEmpty())
        m_Feed.deliver(failure);
}

void MessageModel::setChat(Vorn::Controllers::ChatInterface* chat)
{
    m_Chat = chat;
}

void MessageModel::deleteMessageClicked(const QString& id)
{
    const QString messageId = m_Messages.messageIdOf(id);
    if (!messageId.isEmpty() && m_Chat)
        m_Chat->deleteMessage(messageId);
}

} // namespace Chat
} // namespace Models
