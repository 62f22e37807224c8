#pragma once

#include "support/private_xmpp_server.h"

#include <QPair>
#include <QVariantList>
#include <QVariantMap>

// The private server as ejabberd (Debian's), the module set of Debian's configuration as a user
// meets it, with the message archive and HTTP file upload added; a second host, elsewhere.test, only
// carries the other server's room service (ForeignRoomService). The Erlang node is not distributed:
// no epmd and no node name, so that tests running at once share nothing. Its data is an SQLite
// database in the temporary directory, which the test writes directly while the server is stopped;
// accounts made or removed while it runs go through its HTTP API on the loopback port, so that the
// server's own caches know of them.
class PrivateEjabberd : public PrivateXmppServer
{
public:
    static constexpr const char* Binary = "/usr/bin/erl";

    PrivateEjabberd();
    ~PrivateEjabberd() override;

    Kind kind() const override { return Kind::Ejabberd; }
    // An external component (XEP-0114) the server accepts on its own loopback port, from the first
    // start: the server routes the domain to whoever connects there with the secret.
    void addComponent(const QString& domain, const QByteArray& secret, int port);

    bool createAccount(const QString& user, const QString& password, QString* error = nullptr) override;
    bool createAccounts(const QStringList& users, const QString& password, QString* error = nullptr) override;
    bool deleteAccount(const QString& user, QString* error = nullptr) override;
    bool writeRoster(const QString& user, const QList<RosterEntry>& entries, QString* error = nullptr) override;
    bool writeArchive(const QString& user, const QList<ArchivedMessage>& messages, QString* error = nullptr) override;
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
    bool hasStopped(const QByteArray& log) const override;

private:
    QString databaseFile() const { return path(QStringLiteral("spool/ejabberd.db")); }
    // A query and its bound values.
    using Statement = QPair<QString, QVariantList>;
    // Runs statements on the stopped server's database in one transaction (what: what they write).
    bool writeDatabase(const QString& what, const QList<Statement>& statements, QString* error);
    bool execute(const QList<Statement>& statements, QString* error);
    // Calls a command of the running server's HTTP API; false with the answer.
    bool callApi(const QString& command, const QVariantMap& arguments, QString* error);

    struct Component
    {
        QString domain;
        QByteArray secret;
        int port;
    };
    QList<Component> m_Components;
};
