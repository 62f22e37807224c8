/*
 * Passes each change to a message on to the database, if there is one, and then signals it with
 * the chat and session it belongs to. The erasing and file transfer methods signal nothing. Reads
 * turn an age in days into a start time with since() and give an empty list without a database.
 */
#include "vorn/controllers/chat_history.h"

#include "vorn/databases/comms.h"

namespace Vorn {
namespace Controllers {

// Counts calendar days back to local midnight, not spans of 24 hours: age 1, asked at 15:00 on the
// 10th, gives the 9th at 00:00.
QDateTime ChatHistory::since(int age)
{
    if (age <= 0)
        return QDateTime();
    return QDateTime(QDate::currentDate().addDays(-age), QTime(0, 0));
}

void ChatHistory::addMessage(const QString& chat, int session, const Vorn::Data::Message::Data& message)
{
    if (m_Database)
        m_Database->writeChatMessage(chat, message);
    // Emitted after the write, so that a listener reading the history from its slot does not run
    // ahead of it.
    emit messageRecorded(chat, session, message);
}

void ChatHistory::addHistory(const QString& chat, int session, const QList<Vorn::Data::Message::Data>& messages)
{
    if (m_Database)
        m_Database->addChatMessages(chat, messages);
    emit historyAdded(chat, session, messages);
}

void ChatHistory::updateStatus(const QString& chat, int session, const QString& id, int status)
{
    if (m_Database)
        m_Database->updateChatMessageStatus(chat, id, status);
    emit statusChanged(chat, session, id, status);
}

void ChatHistory::removeMessage(const QString& chat, int session, const QString& id)
{
    if (m_Database)
        m_Database->removeChatMessage(chat, id);
    emit messageRemoved(chat, session, id);
}

QList<Vorn::Data::Message::Data> ChatHistory::messages(const QString& chat, int age) const
{
    return m_Database ? m_Database->chatMessages(chat, since(age)) : QList<Vorn::Data::Message::Data>();
}

void ChatHistory::erase(const QString& chat)
{
    if (m_Database)
        m_Database->eraseChat(chat);
}

void ChatHistory::writeTransfer(const Vorn::Backend::FileTransferRecord& transfer, const QString& localPath)
{
    if (m_Database)
        m_Database->writeFileTransfer(transfer, localPath);
}

QList<QPair<Vorn::Backend::FileTransferRecord, QString>> ChatHistory::transfers(const QString& address, int age) const
{
    return m_Database ? m_Database->fileTransfers(address, since(age))
                      : QList<QPair<Vorn::Backend::FileTransferRecord, QString>>();
}

void ChatHistory::eraseTransfers(const QString& address)
{
    if (m_Database)
        m_Database->eraseFileTransfers(address);
}

} // namespace Controllers
} // namespace Vorn
