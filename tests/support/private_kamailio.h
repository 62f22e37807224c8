#pragma once

#include "support/loopback_ports.h"
#include "support/server_process.h"

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <csignal>

// Kamailio as the test's own SIP registrar and proxy: a configuration written at test time into a
// temporary directory, registrations kept in memory, digest authentication against the users the test
// adds, and calls routed between registered users. With setPresence() it is also a presence server for the
// event packages message-summary (RFC 3842: an agent PUBLISHes a user's voice-mail summary) and
// dialog (RFC 4235: the proxy publishes the state of each call it carries for both of its users);
// subscriptions and published states live in memory only (the database module reads the empty tables
// it needs from files in the directory). It listens on free loopback ports for UDP, TCP and
// TLS (a certificate for "localhost" from a CA of this run only, caCertificateFile()), runs in the
// foreground as the test's child process, as whoever runs the test, and ends with the test.
class PrivateKamailio
{
public:
    static constexpr const char* Binary = "/usr/sbin/kamailio";
    static constexpr const char* Domain = "localhost";
    static constexpr const char* Host = "127.0.0.1";

    enum class Transport { Udp, Tcp, Tls };

    PrivateKamailio();
    ~PrivateKamailio();
    PrivateKamailio(const PrivateKamailio&) = delete;
    PrivateKamailio& operator=(const PrivateKamailio&) = delete;

    // A user of "localhost"; takes effect at the next start. Names and passwords are letters, digits,
    // '.', '_' and '-' (false otherwise: the configuration quotes nothing else).
    bool addUser(const QString& user, const QString& password);
    // The presence server (off by default); without it, the proxy refuses SUBSCRIBE and PUBLISH of
    // the two packages (489 Bad Event), and agents get the registrar's GRUU as their contact. Takes
    // effect at the next start.
    void setPresence(bool presence) { m_Presence = presence; }

    // Starts Kamailio and waits until it answers on every port. The first start makes the certificate
    // and picks the ports; later starts keep both. False with the reason and the log.
    bool start(QString* error);
    // Ends it (SIGTERM, then SIGKILL) and waits; registrations are lost with it.
    void stop();
    bool restart(QString* error);
    bool isRunning() const { return m_Server.state() != QProcess::NotRunning; }
    // Its main process, which forks the workers.
    qint64 processId() const { return m_Server.processId(); }

    int port(Transport transport) const;
    // "sip:localhost:<port>;transport=<udp|tcp|tls>": the registrar and outbound proxy.
    QString registrarUri(Transport transport) const;
    QString addressOf(const QString& user) const
    {
        return QStringLiteral("sip:%1@%2").arg(user, QLatin1String(Domain));
    }

    QString caCertificateFile() const;
    QString directory() const { return m_Dir.path(); }
    QString configurationFile() const;
    QString logFile() const;
    QByteArray log() const;
    // Where the log ends now: a mark for the counts below, which a test sets before what it counts,
    // as the log holds every start's registrations.
    qint64 logMark() const;
    // How many REGISTER requests of the user (renewals and removals too) the registrar accepted
    // since the mark.
    int registrationsOf(const QString& user, qint64 since) const;
    // How many registrations of the user began since the mark: a client keeps the Call-ID of its
    // registration for the renewals and the removal, which therefore do not count.
    int newRegistrationsOf(const QString& user, qint64 since) const;
    // The Contact header of the user's latest registration the registrar accepted, as it came
    // ("<sip:alice@127.0.0.1:5070;transport=udp>;expires=600"); empty before one.
    QString contactOf(const QString& user) const;
    // Writes the end of Kamailio's log to standard error when the current test function failed; for
    // cleanup() (support/server_log.h).
    void printLogIfFailed() const;

private:
    enum class Launch { Answering, PortTaken, Failed };

    bool prepare(QString* error);
    void pickPorts();
    bool writeFiles(QString* error) const;
    QByteArray configuration() const;
    QByteArray tlsConfiguration() const;
    QByteArray presenceModules() const;
    bool writePresenceTables(QString* error) const;
    Launch launch(QString* error);
    bool answersOnAllPorts() const;
    QString path(const QString& name) const { return m_Dir.filePath(name); }

    QTemporaryDir m_Dir;
    // SIGTERM when the test dies: the main process ends its workers.
    ServerProcess m_Server {SIGTERM};
    QMap<QString, QString> m_Users;
    bool m_Presence = false;
    bool m_Prepared = false;
    bool m_Started = false; // clients know the ports
    LoopbackPorts m_Reserved;
    int m_UdpPort = 0;
    int m_TcpPort = 0;
    int m_TlsPort = 0;
};
