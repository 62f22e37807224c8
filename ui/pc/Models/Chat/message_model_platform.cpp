// What the page reads of the platform's chat: its messages, file transfers, participants and
// emoticons. Until the chat platform is in, a page shows no messages of its own.
#include "Models/Chat/message_model.h"
#include "zu/core/logging/logging.h"

namespace Models {
namespace Chat {

void MessageModel::setParticipants(Vorn::Models::CommsSessionParticipants*) { }

void MessageModel::setSmileys(const Vorn::Models::SmileysPtr&) { }

void MessageModel::setSourceModel(Vorn::Models::ChatModel*) { }

// The model passed in is not kept. Setting one, even null, just empties the page through
// modelReset.
void MessageModel::setFtModel(Vorn::Models::FTModel*)
{
    modelReset();
}

void MessageModel::unsetFtModel()
{
    // qAsConst makes the loop read the list as const, so a shared list is not copied just to be
    // walked.
    for (const QMetaObject::Connection& connection : qAsConst(m_FtConnections))
        disconnect(connection);
    m_FtConnections.clear();
}

bool MessageModel::lastEventIsFileOffer() const
{
    return false;
}

void MessageModel::setMessagesRead(bool) { }

void MessageModel::requestMessagesFrom(int) { }

void MessageModel::deleteHistory() { }

// Returns the page to an empty state. The last sender and date go, so the next entry is not
// measured against one that is no longer shown, and waiting updates go because their entries are
// leaving too.
void MessageModel::modelReset()
{
    ZU_TRACE_SCOPE;
    m_LastSender.clear();
    m_LastDate = QDateTime();
    m_Pending.clear();
    setContent(QString());
}

void MessageModel::messageAdded(int, Vorn::Data::Message::Data&) { }

// A removed message is not taken out on its own: the whole page is reset.
void MessageModel::messageRemoved(int, Vorn::Data::Message::Data&)
{
    modelReset();
}

void MessageModel::messageUpdated(int, Vorn::Data::Message::Data&) { }

void MessageModel::addFiletransfer(Vorn::Data::FTAdapter*) { }

void MessageModel::ftStateChanged(int) { }

void MessageModel::ftProgressChanged(const QString&, int, qint64) { }

void MessageModel::onFileTransferRejected(int) { }

// The page knows a transfer by a token, not by the platform's id. The token is translated back
// here, and one without an id emits nothing.
void MessageModel::acceptFtClicked(const QString& id)
{
    const QString platformId = m_Tokens.idFor(id);
    if (!platformId.isEmpty())
        emit acceptFt(platformId);
}

void MessageModel::cancelFtClicked(const QString& id)
{
    const QString platformId = m_Tokens.idFor(id);
    if (!platformId.isEmpty())
        emit cancelFt(platformId);
}

void MessageModel::openFileClicked(const QString&) { }

void MessageModel::showFileInFolderClicked(const QString&) { }

void MessageModel::deleteMessageClicked(const QString&) { }

} // namespace Chat
} // namespace Models
