#pragma once

#include "support/loopback_ports.h"
#include "support/server_process.h"

#include <QByteArray>
#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

// An XMPP server of the test's own (Prosody or ejabberd): its configuration, data, certificates and
// log in a temporary directory, listening on free loopback ports only (client connections with
// STARTTLS and with direct TLS, HTTPS for file upload), run in the foreground as the test's child
// process. The certificate for "localhost" (and 127.0.0.1) is issued at test time by a private CA
// that nothing trusts until a test says so (trustCaCertificate(), or caCertificate() in a client's
// own list). Accounts, rosters and archives live in the data directory, so they outlast stop() and
// start().
//
// A test program runs against the server that ZARN_XMPP_SERVER names ("prosody", the default, or
// "ejabberd"; make()): its ctest entries run it once per server.
class PrivateXmppServer
{
public:
    enum class Kind { Prosody, Ejabberd };
    // What a server can be started without, to show how the client meets a server that lacks it.
    enum class Feature { Archive = 1, FileUpload = 2 };
    Q_DECLARE_FLAGS(Features, Feature)

    static constexpr const char* Domain = "localhost";
    static constexpr const char* RoomService = "conference.localhost";
    // A second room service the server runs but does not list, and whose rooms keep no archive: to
    // its clients, the rooms of another server (reached without server-to-server links).
    static constexpr const char* ForeignRoomService = "rooms.elsewhere.test";
    static constexpr const char* UploadService = "upload.localhost";
    static constexpr const char* Host = "127.0.0.1";

    struct RosterEntry
    {
        QString jid;
        QString name;
        QStringList groups;
        QString subscription = QStringLiteral("both"); // none, to, from or both
    };
    // A one-to-one chat message in a user's archive.
    struct ArchivedMessage
    {
        QString from; // full or bare JID
        QString to;
        QString text;
        QDateTime time;
    };

    // The server this run of the test program is against (ZARN_XMPP_SERVER), or the one named.
    static Kind chosenKind();
    static std::unique_ptr<PrivateXmppServer> make();
    static std::unique_ptr<PrivateXmppServer> make(Kind kind);

    virtual ~PrivateXmppServer();
    PrivateXmppServer(const PrivateXmppServer&) = delete;
    PrivateXmppServer& operator=(const PrivateXmppServer&) = delete;

    virtual Kind kind() const = 0;
    // "prosody" or "ejabberd".
    QString name() const;

    // Before the first start: the server runs without these.
    void leaveOut(Features features) { m_LeftOut = features; }
    Features leftOut() const { return m_LeftOut; }
    // Lines in the server's own configuration language (Lua for Prosody, YAML for ejabberd) added at
    // the configuration's top level before the first start: a test's own options.
    void setExtraConfiguration(const QByteArray& lines) { m_Extra = lines; }
    const QByteArray& extraConfiguration() const { return m_Extra; }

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
    virtual bool createAccount(const QString& user, const QString& password, QString* error = nullptr) = 0;
    // Many accounts of one password at once (a crowd); written straight into the data where the
    // server is stopped and its storage allows, much faster than one by one.
    virtual bool createAccounts(const QStringList& users, const QString& password, QString* error = nullptr);
    virtual bool deleteAccount(const QString& user, QString* error = nullptr) = 0;
    // Replaces an account's roster on disk, for rosters too large to build over the wire; the server
    // must not be running.
    virtual bool writeRoster(const QString& user, const QList<RosterEntry>& entries, QString* error = nullptr) = 0;
    // Replaces a user's message archive on disk, in the order given (oldest first), for histories too
    // long to build over the wire; the server must not be running.
    virtual bool writeArchive(const QString& user, const QList<ArchivedMessage>& messages, QString* error = nullptr)
        = 0;
    // Replaces a user's vCard on disk with a name and a picture, for pictures too large to send over
    // the wire in a test's time; the server must not be running.
    virtual bool writeVCard(const QString& user, const QString& fullName, const QByteArray& photo,
        const QString& photoType, QString* error = nullptr)
        = 0;

    QString jid(const QString& user) const { return user + QLatin1Char('@') + QLatin1String(Domain); }
    QString host() const { return QLatin1String(Host); }
    QString domain() const { return QLatin1String(Domain); }
    int port() const { return m_Port; } // STARTTLS
    int directTlsPort() const { return m_DirectTlsPort; }
    int httpsPort() const { return m_HttpsPort; } // file upload (XEP-0363) over HTTPS
    virtual QString uploadUrl() const = 0; // where uploaded files are served from

    QString caCertificateFile() const;
    QSslCertificate caCertificate() const;
    // Adds the CA to QSslConfiguration::defaultConfiguration(), which every later socket uses.
    void trustCaCertificate() const;
    // Takes it out again (the state of a machine that never saw it).
    void distrustCaCertificate() const;

    QString directory() const { return m_Dir.path(); }
    virtual QString configurationFile() const = 0;
    virtual QString logFile() const = 0;
    QByteArray log() const;
    // Writes the end of the server's log to standard error when the current test function failed; for
    // cleanup() (support/server_log.h).
    void printLogIfFailed() const;

protected:
    enum class Launch { Listening, PortTaken, Failed };

    PrivateXmppServer();

    // Whether a write that needs the server stopped may go ahead (error: why not); prepares the
    // directory first.
    bool prepared(const QString& what, bool needsStopped, QString* error);
    QString path(const QString& name) const { return m_Dir.filePath(name); }
    QString certificateFile() const { return path(QStringLiteral("certs/localhost.crt")); }
    QString keyFile() const { return path(QStringLiteral("certs/localhost.key")); }
    // Where the server's own output goes (startup failures before its log opens).
    QString outputFile() const;

    // The server's data directory on the first start or write.
    virtual bool prepareData(QString* error) = 0;
    virtual QByteArray configuration() const = 0;
    // Sets the program, its arguments and environment; the process runs in directory().
    virtual void setUpProcess(QProcess& process) const = 0;
    // From the log since this start: whether the server listens on every port, or a port was taken.
    virtual bool listensOnAllPorts(const QByteArray& log) const = 0;
    virtual bool portWasTaken(const QByteArray& log) const = 0;
    // From the log since the request to stop: whether the server has closed every stream and file
    // (stop() need not wait for the rest of its process).
    virtual bool hasStopped(const QByteArray& log) const
    {
        Q_UNUSED(log)
        return false;
    }

private:
    bool prepare(QString* error);
    void pickPorts();
    Launch launchServer(QString* error);
    bool makeCertificates(QString* error);
    bool writeConfiguration(QString* error);

    QTemporaryDir m_Dir;
    ServerProcess m_Server {SIGKILL};
    Features m_LeftOut;
    QByteArray m_Extra;
    bool m_Prepared = false;
    bool m_Started = false; // clients know the ports
    LoopbackPorts m_Reserved;
    int m_Port = 0;
    int m_DirectTlsPort = 0;
    int m_HttpsPort = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PrivateXmppServer::Features)
