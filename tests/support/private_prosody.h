#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// An XMPP server of the test's own: Prosody with its configuration, data, certificates and log in a
// temporary directory, listening on free loopback ports only (client connections with STARTTLS and
// with direct TLS, HTTPS for file upload), run in the foreground as the test's child process. The
// certificate for "localhost" (and 127.0.0.1) is issued at test time by a private CA that nothing
// trusts until a test says so (trustCaCertificate(), or caCertificate() in a client's own list).
// Accounts, rosters and archives live in the data directory, so they outlast stop() and start().
class PrivateProsody
{
public:
    static constexpr const char* Binary = "/usr/bin/prosody";
    static constexpr const char* Domain = "localhost";
    static constexpr const char* RoomService = "conference.localhost";
    static constexpr const char* UploadService = "upload.localhost";
    static constexpr const char* Host = "127.0.0.1";

    struct RosterEntry
    {
        QString jid;
        QString name;
        QStringList groups;
        QString subscription = QStringLiteral("both"); // none, to, from or both
    };

    PrivateProsody();
    ~PrivateProsody();
    PrivateProsody(const PrivateProsody&) = delete;
    PrivateProsody& operator=(const PrivateProsody&) = delete;

    // Lines added to the configuration's global section before the first start (a test's own options).
    void setExtraConfiguration(const QByteArray& lines) { m_Extra = lines; }

    // Starts the server and waits until all its ports listen. The first start makes the certificates
    // and picks the ports; later starts (after stop() or kill()) reuse both and the data. False with
    // the reason and the log.
    bool start(QString* error);
    // Ends the server as a shutdown would (clients see the stream closed) and waits for it.
    void stop();
    // Ends the server at once (SIGKILL): clients see the connection drop without a closing stream.
    void kill();
    // stop() and start(): the same ports and data.
    bool restart(QString* error);
    bool isRunning() const { return m_Server.state() != QProcess::NotRunning; }
    qint64 processId() const { return m_Server.processId(); }

    // Accounts on "localhost"; also while the server runs.
    bool createAccount(const QString& user, const QString& password, QString* error = nullptr);
    bool deleteAccount(const QString& user, QString* error = nullptr);
    // Replaces an account's roster on disk, for rosters too large to build over the wire; the server
    // must not be running.
    bool writeRoster(const QString& user, const QList<RosterEntry>& entries, QString* error = nullptr);
    // A one-to-one chat message in a user's archive.
    struct ArchivedMessage
    {
        QString from; // full or bare JID
        QString to;
        QString text;
        QDateTime time;
    };
    // Replaces a user's message archive on disk, in the order given (oldest first), for histories too
    // long to build over the wire; the server must not be running.
    bool writeArchive(const QString& user, const QList<ArchivedMessage>& messages, QString* error = nullptr);

    QString jid(const QString& user) const { return user + QLatin1Char('@') + QLatin1String(Domain); }
    QString host() const { return QLatin1String(Host); }
    QString domain() const { return QLatin1String(Domain); }
    int port() const { return m_Port; } // STARTTLS
    int directTlsPort() const { return m_DirectTlsPort; }
    int httpsPort() const { return m_HttpsPort; } // file upload (XEP-0363) over HTTPS
    QString uploadUrl() const; // where uploaded files are served from

    QString caCertificateFile() const;
    QSslCertificate caCertificate() const;
    // Adds the CA to QSslConfiguration::defaultConfiguration(), which every later socket uses.
    void trustCaCertificate() const;
    // Takes it out again (the state of a machine that never saw it).
    void distrustCaCertificate() const;

    QString directory() const { return m_Dir.path(); }
    QString configurationFile() const;
    QString logFile() const;
    QByteArray log() const;
    // Prints the server's log through qWarning when the current test function failed.
    void printLogIfFailed() const;

private:
    // Ends with the test, also when the test is killed or aborts.
    class ServerProcess : public QProcess
    {
    protected:
        void setupChildProcess() override;
    };

    enum class Launch { Listening, PortTaken, Failed };

    bool prepare(QString* error);
    // Replaces a user's file of one of the file storage's stores ("roster", "archive").
    bool writeStore(
        const QString& store, const QString& user, const QString& extension, const QByteArray& data, QString* error);
    void pickPorts();
    Launch launchServer(QString* error);
    bool makeCertificates(QString* error);
    bool writeConfiguration(QString* error);
    bool runCtl(const QStringList& arguments, QString* error);
    QByteArray configuration() const;
    QString path(const QString& name) const { return m_Dir.filePath(name); }

    QTemporaryDir m_Dir;
    ServerProcess m_Server;
    QByteArray m_Extra;
    bool m_Prepared = false;
    bool m_Started = false; // clients know the ports
    int m_Port = 0;
    int m_DirectTlsPort = 0;
    int m_HttpsPort = 0;
};
