#pragma once

#include "vorn/backend/chat_record.h"
#include "vorn/data/message_data.h"
#include "vorn/databases/comms.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Controllers {

// The chats' and file transfers' part of the communications history database, and the one way a
// chat message goes, whatever brought it (the user, the service live, the server that kept it
// while the user was away, another client of the user's, the service's archive): it is written
// here first, then told to the chats, whose models listen for their own (XmppChat). A message is
// named by its chat (the party's address or the room's jid) and the communication session whose
// chat it came to, so that an earlier chat with the same party hears nothing of a later one.
// Without an open database nothing is kept and nothing is read, but every change is still told.
class ChatHistory : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void setCommsDb(Vorn::Databases::Comms* database) { m_Database = database; }
    Vorn::Databases::Comms* commsDb() const { return m_Database; }

    // A message of the conversation under way (sent or received): messageRecorded. It replaces a
    // kept one with its id.
    void addMessage(const QString& chat, int session, const Vorn::Data::Message::Data& message);
    // A batch of the service's history, oldest first: historyAdded. What is kept already stays as
    // it is (its delivery, its time).
    void addHistory(const QString& chat, int session, const QList<Vorn::Data::Message::Data>& messages);
    void updateStatus(const QString& chat, int session, const QString& id, int status);
    void removeMessage(const QString& chat, int session, const QString& id);
    // The messages back to age (days; 0 or -1: all), oldest first.
    QList<Vorn::Data::Message::Data> messages(const QString& chat, int age) const;
    void erase(const QString& chat);

    void writeTransfer(const Vorn::Backend::FileTransferRecord& transfer, const QString& localPath);
    // The transfers with the party back to age, oldest first, each with its local path.
    QList<QPair<Vorn::Backend::FileTransferRecord, QString>> transfers(const QString& address, int age) const;
    void eraseTransfers(const QString& address);

    // The earliest time an age reaches back to; invalid for all.
    static QDateTime since(int age);

signals:
    void messageRecorded(const QString& chat, int session, const Vorn::Data::Message::Data& message);
    void historyAdded(const QString& chat, int session, const QList<Vorn::Data::Message::Data>& messages);
    void statusChanged(const QString& chat, int session, const QString& id, int status);
    void messageRemoved(const QString& chat, int session, const QString& id);

private:
    QPointer<Vorn::Databases::Comms> m_Database;
};

} // namespace Controllers
} // namespace Vorn
