// The chats' and file transfers' part of the communications history database.
#include "vorn/databases/comms.h"

#include "vorn/databases/comms_file.h"
#include "zu/core/logging/logging.h"

#include <QSqlQuery>
#include <QVariant>

#include <limits>

namespace Vorn {
namespace Databases {

using Vorn::Data::Message::Data;

namespace {

// A default QSqlError is not valid, which writeInTransaction() takes as success.
QSqlError exec(QSqlQuery& query)
{
    return query.exec() ? QSqlError() : query.lastError();
}

// The values go to the question marks from left to right, so their order must follow the
// statement: the status update binds status, chat, id.
QSqlError runBound(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
{
    QSqlQuery query(db);
    query.prepare(statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    return exec(query);
}

// SQL NULL is not an empty text: the columns hold text, never NULL.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// An invalid time becomes the smallest 64-bit number, so "time_ms >= ?" holds for every row and
// the same query serves both cases.
qint64 sinceMs(const QDateTime& since)
{
    return since.isValid() ? since.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// Writes the messages with one statement; conflict: what an id already kept becomes ("REPLACE",
// "IGNORE").
QSqlError writeMessages(const QSqlDatabase& db, const QString& chat, const QList<Data>& messages, const char* conflict)
{
    // Prepared once and run again for each message. The first failure ends the loop, and because
    // the caller's transaction is then not committed, the messages before it are not kept either.
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT OR %1 INTO chat_messages (id, chat, direction, time_ms, sender, sender_name, "
                                 "text, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(QLatin1String(conflict)));
    for (const Data& message : messages) {
        const QVariantList values {text(message.id()), text(chat.toLower()), message.direction(),
            message.timeStamp().toMSecsSinceEpoch(), text(message.senderId()), text(message.senderName()),
            text(message.text()), message.status()};
        // Binding by position overwrites the previous message's eight values.
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        if (!query.exec())
            return query.lastError();
    }
    return QSqlError();
}

} // namespace

// REPLACE deletes the conflicting row and inserts a new one, so the message can get a higher rowid
// and move behind others of the same millisecond when read back.
bool Comms::writeChatMessage(const QString& chat, const Data& message)
{
    return writeInTransaction(
        [&](const QSqlDatabase& db) { return writeMessages(db, chat, {message}, "REPLACE"); }, "a chat message");
}

// With IGNORE a stored message keeps its text and status: of five messages with two already held,
// three are added. An empty list succeeds even when no database is open.
bool Comms::addChatMessages(const QString& chat, const QList<Data>& messages)
{
    if (messages.isEmpty())
        return true;
    return writeInTransaction(
        [&](const QSqlDatabase& db) { return writeMessages(db, chat, messages, "IGNORE"); }, "chat messages");
}

// The number replaces the whole set of flags and is not merged with the stored one, so pass every
// flag that should remain. An id that matches no row still returns true, since an UPDATE of no
// rows is no error.
bool Comms::updateChatMessageStatus(const QString& chat, const QString& id, int status)
{
    return writeInTransaction(
        [&](const QSqlDatabase& db) {
            return runBound(db, QStringLiteral("UPDATE chat_messages SET status = ? WHERE chat = ? AND id = ?"),
                {status, chat.toLower(), id});
        },
        "a chat message's status");
}

// True means that the statement ran, not that a message was there to remove.
bool Comms::removeChatMessage(const QString& chat, const QString& id)
{
    return writeInTransaction(
        [&](const QSqlDatabase& db) {
            return runBound(
                db, QStringLiteral("DELETE FROM chat_messages WHERE chat = ? AND id = ?"), {chat.toLower(), id});
        },
        "the removal of a chat message");
}

// Transfers with the same party are in another table and stay; eraseFileTransfers() removes those.
bool Comms::eraseChat(const QString& chat)
{
    return writeInTransaction(
        [&](const QSqlDatabase& db) {
            return runBound(db, QStringLiteral("DELETE FROM chat_messages WHERE chat = ?"), {chat.toLower()});
        },
        "the removal of a chat's history");
}

// The limit is inclusive: a message stamped exactly at since is returned. Messages of the same
// millisecond come in rowid order. The list is empty both for a chat without messages and after a
// failed query, which only the problem value tells apart.
QList<Data> Comms::chatMessages(const QString& chat, const QDateTime& since)
{
    QList<Data> messages;
    if (!isOpen())
        return messages;
    QSqlQuery query(QSqlDatabase::database(m_Connection, false));
    query.prepare(QStringLiteral("SELECT id, direction, time_ms, sender, sender_name, text, status FROM chat_messages "
                                 "WHERE chat = ? AND time_ms >= ? ORDER BY time_ms, rowid"));
    query.addBindValue(chat.toLower());
    query.addBindValue(sinceMs(since));
    if (!query.exec()) {
        ZU_LOG_WARNING << "Reading a chat's history failed:" << query.lastError().text();
        setProblem(CommsFile::classify(query.lastError()));
        return messages;
    }
    while (query.next()) {
        // Any stored direction other than Incoming is read as Outgoing. The run flag has no
        // column, so each message comes back with its default, true.
        Data message(query.value(0).toString(),
            query.value(1).toInt() == Data::Incoming ? Data::Incoming : Data::Outgoing,
            QDateTime::fromMSecsSinceEpoch(query.value(2).toLongLong()), query.value(3).toString(),
            query.value(5).toString(), query.value(6).toInt());
        message.setSenderName(query.value(4).toString());
        messages.append(message);
    }
    return messages;
}

// The whole row is replaced, so each write must pass the local path again: an empty one overwrites
// the path stored before. The record's session number is not stored.
bool Comms::writeFileTransfer(const Backend::FileTransferRecord& transfer, const QString& localPath)
{
    return writeInTransaction(
        [&](const QSqlDatabase& db) {
            return runBound(db,
                QStringLiteral("INSERT OR REPLACE INTO file_transfers (id, address, file_name, local_path, size, "
                               "transferred, incoming, state, reject_reason, time_ms) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {text(transfer.id), text(transfer.address.toLower()), text(transfer.fileName), text(localPath),
                    transfer.size, transfer.transferred, transfer.incoming, transfer.state, transfer.rejectReason,
                    transfer.time.toMSecsSinceEpoch()});
        },
        "a file transfer");
}

// Deletes rows only; the files at their local paths are not touched.
bool Comms::eraseFileTransfers(const QString& address)
{
    return writeInTransaction(
        [&](const QSqlDatabase& db) {
            return runBound(db, QStringLiteral("DELETE FROM file_transfers WHERE address = ?"), {address.toLower()});
        },
        "the removal of file transfers");
}

// Follows the same rules as chatMessages() for the time limit, the order and a failed query.
QList<QPair<Backend::FileTransferRecord, QString>> Comms::fileTransfers(const QString& address, const QDateTime& since)
{
    QList<QPair<Backend::FileTransferRecord, QString>> transfers;
    if (!isOpen())
        return transfers;
    QSqlQuery query(QSqlDatabase::database(m_Connection, false));
    query.prepare(QStringLiteral("SELECT id, address, file_name, local_path, size, transferred, incoming, state, "
                                 "reject_reason, time_ms FROM file_transfers WHERE address = ? AND time_ms >= ? "
                                 "ORDER BY time_ms, rowid"));
    query.addBindValue(address.toLower());
    query.addBindValue(sinceMs(since));
    if (!query.exec()) {
        ZU_LOG_WARNING << "Reading file transfers failed:" << query.lastError().text();
        setProblem(CommsFile::classify(query.lastError()));
        return transfers;
    }
    // The indexes follow the SELECT list; column 3, the local path, is not part of the record and
    // becomes the pair's second half. The address comes back in lower case, and the session keeps
    // the record's default.
    while (query.next()) {
        Backend::FileTransferRecord transfer;
        transfer.id = query.value(0).toString();
        transfer.address = query.value(1).toString();
        transfer.fileName = query.value(2).toString();
        transfer.size = query.value(4).toLongLong();
        transfer.transferred = query.value(5).toLongLong();
        transfer.incoming = query.value(6).toBool();
        transfer.state = query.value(7).toInt();
        transfer.rejectReason = query.value(8).toInt();
        transfer.time = QDateTime::fromMSecsSinceEpoch(query.value(9).toLongLong());
        transfers.append({transfer, query.value(3).toString()});
    }
    return transfers;
}

} // namespace Databases
} // namespace Vorn
