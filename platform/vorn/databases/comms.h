#pragma once

#include "vorn/backend/chat_record.h"
#include "vorn/backend/history/record.h"
#include "vorn/data/message_data.h"
#include "vorn/databases/timeline_changes.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>

namespace Vorn {
namespace Databases {

// The user's communications history database, "comms.db" in the user's directory (SQLite): what
// the timeline showed, so that the next sign-in has it before the service answers. One object for
// the whole run, opened for each session that uses it; every write is one transaction, so the
// program ending mid-write loses nothing committed before.
//
// A file that is not a database of ours, has a schema this program does not know or fails the
// integrity check is set aside ("comms.db.damaged-<UTC time>", with its journal) and a new one
// made. A file another connection holds locked is left alone and not used this session: moving
// it under its holder would tear it from its journal. Either is logged and reported through
// problem(); sign-in goes on either way.
//
// The file runs in WAL mode; its layout is versioned (CommsSchema).
class Comms : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Vorn::Databases::Comms::Problem problem READ problem NOTIFY problemChanged)

public:
    enum Problem {
        NoProblem = 0,
        Damaged = 1, // the file was set aside; a new one is open
        Locked = 2, // another connection holds the file; nothing is open
        Unavailable = 3, // the file cannot be opened or written (permissions, disk); nothing is open
    };
    Q_ENUM(Problem)

    explicit Comms(QObject* parent = nullptr);
    ~Comms() override;

    // Opens the file at path (creating it, and bringing an older schema up to date), after
    // closing the one open. True when a database is open afterwards.
    bool Initialize(const QString& path);
    // Closes the database; nothing is read or written until the next Initialize.
    void reset();

    bool isOpen() const { return !m_Connection.isEmpty(); }
    // The file of the last Initialize; empty after reset().
    QString path() const { return m_Path; }
    // What went wrong at the last Initialize, or at a later write; NoProblem after reset().
    Problem problem() const { return m_Problem; }
    // Where a damaged file was moved; empty when none was.
    QString setAsidePath() const { return m_SetAside; }

    // The timeline's entries as last written, in its order; empty when nothing is open.
    QList<Vorn::History::Record> timelineRecords();
    // In one transaction; false (logged, problem() set) when it failed and nothing was written.
    bool writeTimeline(const TimelineChanges& changes);

    // The chats' messages and the file transfers (comms_chat.cpp). chat: the party's address or
    // the room's jid; since: the earliest time to read (invalid: all). Writes are one transaction
    // each and false (logged) when nothing was written; reads are oldest first.
    bool writeChatMessage(const QString& chat, const Vorn::Data::Message::Data& message);
    // Adds those whose id the chat does not hold yet, and leaves the others as they are.
    bool addChatMessages(const QString& chat, const QList<Vorn::Data::Message::Data>& messages);
    bool updateChatMessageStatus(const QString& chat, const QString& id, int status);
    bool removeChatMessage(const QString& chat, const QString& id);
    bool eraseChat(const QString& chat);
    QList<Vorn::Data::Message::Data> chatMessages(const QString& chat, const QDateTime& since);
    bool writeFileTransfer(const Vorn::Backend::FileTransferRecord& transfer, const QString& localPath);
    bool eraseFileTransfers(const QString& address);
    QList<QPair<Vorn::Backend::FileTransferRecord, QString>> fileTransfers(
        const QString& address, const QDateTime& since);

signals:
    void problemChanged();

private:
    void setProblem(Problem problem);
    // Runs write in one transaction; false (logged, problem() set) when it failed.
    bool writeInTransaction(const std::function<QSqlError(const QSqlDatabase&)>& write, const char* what);

    QString m_Path;
    QString m_Connection; // the Qt Sql connection's name while open
    QString m_SetAside;
    Problem m_Problem = NoProblem;
};

} // namespace Databases
} // namespace Vorn
