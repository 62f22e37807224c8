#pragma once

#include "vorn/backend/chat_record.h"
#include "vorn/data/message_data.h"
#include "vorn/databases/comms.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Controllers {

// The chats' and file transfers' part of the communications history database: the session's chats
// write their messages and transfers as they go and read them back for a history range. Without an
// open database nothing is kept and nothing is read.
class ChatHistory : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void setCommsDb(Vorn::Databases::Comms* database) { m_Database = database; }
    Vorn::Databases::Comms* commsDb() const { return m_Database; }

    // chat: the party's address or the room's jid.
    void writeMessage(const QString& chat, const Vorn::Data::Message::Data& message);
    void updateStatus(const QString& chat, const QString& id, int status);
    void removeMessage(const QString& chat, const QString& id);
    // The messages back to age (days; 0 or -1: all), oldest first.
    QList<Vorn::Data::Message::Data> messages(const QString& chat, int age) const;
    void erase(const QString& chat);

    void writeTransfer(const Vorn::Backend::FileTransferRecord& transfer, const QString& localPath);
    // The transfers with the party back to age, oldest first, each with its local path.
    QList<QPair<Vorn::Backend::FileTransferRecord, QString>> transfers(const QString& address, int age) const;
    void eraseTransfers(const QString& address);

    // The earliest time an age reaches back to; invalid for all.
    static QDateTime since(int age);

private:
    QPointer<Vorn::Databases::Comms> m_Database;
};

} // namespace Controllers
} // namespace Vorn
