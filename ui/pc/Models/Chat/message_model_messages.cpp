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
    m_Smileys = smileys;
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
    connect(chatModel, &ChatModel::messageAdded, this,
        static_cast<void (MessageModel::*)(int, Data&)>(&MessageModel::messageAdded));
    connect(chatModel, &ChatModel::messageRemoved, this, &MessageModel::messageRemoved);
    connect(chatModel, &ChatModel::messageUpdated, this, &MessageModel::messageUpdated);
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
            entries << messageHtml(m_ChatModel->getMessages().at(entry.message));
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

QString MessageModel::messageHtml(const Data& message)
{
    const bool local = message.direction() == Data::Outgoing;
    QString html = m_Rows.dateRow(message.timeStamp());
    if (message.getIsFirstMessage()) {
        html += m_Rows.senderRow(local, message.senderId(),
            m_Rows.nameOf(local, message.senderId(), message.senderName()), message.timeStamp());
    }
    html += messageContent(message);
    m_Rows.passMessage(message.senderId(), message.timeStamp());
    return html;
}

void MessageModel::noteReceived(const Data& message)
{
    if (message.direction() != Data::Incoming)
        return;
    m_LastMessageReceived = message.timeStamp();
    emit lastMessageReceivedChanged();
}

QString MessageModel::messageContent(const Data& message)
{
    // The element carries a token so that a later failure can replace it.
    const QString token = m_MessageTokens.tokenFor(message.id());
    QString html = QStringLiteral("<div class='%1_content' id='message-%2'>%3</div>")
                       .arg(message.direction() == Data::Outgoing ? QStringLiteral("local") : QStringLiteral("remote"),
                           token, formatMessageText(message.text()));
    if (message.hasTimedOut()) {
        html += QLatin1Char('\n') + tr("Request timed out, message wasn't sent.");
        m_FailedMessages.insert(token);
    }
    return html;
}

ChatTextFormatter::Emoticons MessageModel::emoticonsOf(const Vorn::Models::SmileysPtr& smileys)
{
    ChatTextFormatter::Emoticons emoticons;
    if (smileys.Raw()) {
        emoticons.toIds = [smileys](const QString& plain) { return smileys->replaceSmileysWithUid(plain); };
        emoticons.toImages = [smileys](const QString& html) { return smileys->replaceUidsWithImgs(html, 16, 16); };
    }
    return emoticons;
}

QString MessageModel::formatMessageText(const QString& text) const
{
    return ChatTextFormatter::toHtml(text, m_LinksEnabled, emoticonsOf(m_Smileys));
}

void MessageModel::messageAdded(int index, Data& message)
{
    Q_UNUSED(index)
    if (!EntryBlocks::isShown(message))
        return;
    const QString html = messageHtml(message);
    noteReceived(message);
    addHtml(html, message.direction() == Data::Incoming, false);
}

void MessageModel::messageRemoved(int index, Data& message)
{
    Q_UNUSED(index)
    Q_UNUSED(message)
    modelReset();
}

void MessageModel::messageUpdated(int index, Data& message)
{
    Q_UNUSED(index)
    // Only a failure changes what the page shows of a message it holds already.
    const QString token = m_MessageTokens.existingToken(message.id());
    if (token.isEmpty() || !message.hasTimedOut() || m_FailedMessages.contains(token) || !EntryBlocks::isShown(message))
        return;
    m_Feed.deliver({PageFeed::Update::Message, token, messageContent(message)});
}

void MessageModel::setChat(Vorn::Controllers::ChatInterface* chat)
{
    m_Chat = chat;
}

void MessageModel::deleteMessageClicked(const QString& id)
{
    const QString messageId = m_MessageTokens.idFor(id);
    if (!messageId.isEmpty() && m_Chat)
        m_Chat->deleteMessage(messageId);
}

} // namespace Chat
} // namespace Models
