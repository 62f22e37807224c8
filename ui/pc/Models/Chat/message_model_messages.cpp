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
#include "vorn/webcollab/webcollab_controller_base.h"
#include "zu/core/logging/logging.h"

namespace Models {
namespace Chat {

using Vorn::Data::Message::Data;

namespace {

bool carriesShareTags(const Data& message)
{
    return Vorn::Webcollab::WebcollabControllerBase::containsShareTags(message.text()) != 0;
}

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
    m_Rows.restart();
    m_Feed.dropPending();

    Vorn::Models::FTModel* ftModel = m_Transfers->ftModel();
    const QList<Vorn::Data::FTAdapter*> transfers
        = ftModel ? ftModel->getTransfersFrom(m_HistoryAge) : QList<Vorn::Data::FTAdapter*>();
    const QList<Data> messages = m_ChatModel ? m_ChatModel->getMessages() : QList<Data>();
    QStringList entries;
    int t = 0;
    int m = 0;
    while (t < transfers.size() || m < messages.size()) {
        const bool transferFirst = t < transfers.size()
            && (m >= messages.size() || transfers.at(t)->getTimeStamp() < messages.at(m).timeStamp());
        if (transferFirst) {
            Vorn::Data::FTAdapter* ft = transfers.at(t++);
            entries << m_Transfers->entryHtml(ft);
            m_Transfers->follow(ft);
        } else {
            const Data& message = messages.at(m++);
            if (!carriesShareTags(message))
                entries << messageHtml(message);
        }
    }
    entries.removeAll(QString());
    setContent(entries.join(QLatin1Char('\n')));
}

QString MessageModel::messageHtml(const Data& message)
{
    const bool local = message.direction() == Data::Outgoing;
    QString html = m_Rows.dateRow(message.timeStamp());
    if (message.getIsFirstMessage()) {
        html += m_Rows.senderRow(
            local, message.senderId(), m_Rows.nameOf(local, message.senderId()), message.timeStamp());
    }
    html += messageContent(message);
    m_Rows.setLastSender(message.senderId());
    m_Rows.setLastDate(message.timeStamp());
    if (message.direction() == Data::Incoming) {
        m_LastMessageReceived = message.timeStamp();
        emit lastMessageReceivedChanged();
    }
    return html;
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
    if (carriesShareTags(message))
        return;
    addHtml(messageHtml(message), message.direction() == Data::Incoming, false);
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
    if (token.isEmpty() || !message.hasTimedOut() || m_FailedMessages.contains(token) || carriesShareTags(message))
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
