#pragma once

#include "support/private_xmpp_server.h"

// The private server as Prosody: a Lua configuration, and data in Prosody's file storage, which the
// test writes directly for rosters and archives.
class PrivateProsody : public PrivateXmppServer
{
public:
    static constexpr const char* Binary = "/usr/bin/prosody";

    PrivateProsody();
    ~PrivateProsody() override;

    Kind kind() const override { return Kind::Prosody; }
    // Modules loaded beside the usual ones, from the first start ("smacks": stream management).
    void addModule(const QByteArray& name) { m_Modules.append(name); }

    bool createAccount(const QString& user, const QString& password, QString* error = nullptr) override;
    // Stopped: each account's file as the hashed authentication keeps it (SCRAM-SHA-1 keys).
    bool createAccounts(const QStringList& users, const QString& password, QString* error = nullptr) override;
    bool deleteAccount(const QString& user, QString* error = nullptr) override;
    bool writeRoster(const QString& user, const QList<RosterEntry>& entries, QString* error = nullptr) override;
    bool writeArchive(const QString& user, const QList<ArchivedMessage>& messages, QString* error = nullptr) override;
    // As Prosody kept vCards before it moved them to PEP, which it does at the user's next sign-in.
    bool writeVCard(const QString& user, const QString& fullName, const QByteArray& photo, const QString& photoType,
        QString* error = nullptr) override;

    QString uploadUrl() const override;
    QString configurationFile() const override;
    QString logFile() const override;

protected:
    bool prepareData(QString* error) override;
    QByteArray configuration() const override;
    void setUpProcess(QProcess& process) const override;
    bool listensOnAllPorts(const QByteArray& log) const override;
    bool portWasTaken(const QByteArray& log) const override;

private:
    // Replaces a user's file of one of the file storage's stores ("roster", "archive").
    bool writeStore(
        const QString& store, const QString& user, const QString& extension, const QByteArray& data, QString* error);
    bool runCtl(const QStringList& arguments, QString* error);

    QList<QByteArray> m_Modules;
};
