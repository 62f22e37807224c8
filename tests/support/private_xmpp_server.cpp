/*
 * Runs an XMPP server as a child process of the test, with the life cycle shared by Prosody and
 * ejabberd; the subclass supplies the configuration, the command line and the reading of the log.
 * The first start(), or the first call that goes through prepared(), picks ports and writes
 * certificates, data directory and configuration, once per object. start() then launches the
 * process and waits until log and port show it is ready. Ports may change until a start has
 * succeeded (m_Started) and stay fixed from then on.
 */
#include "support/private_xmpp_server.h"

#include "support/private_ejabberd.h"
#include "support/private_prosody.h"
#include "support/server_log.h"
#include "support/test_certificates.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTest>

namespace {

// Milliseconds, applied twice per launch: to the process starting and then to its answering.
constexpr int StartTimeout = 60000;
// Bounds the wait for an orderly end, and again the wait after a kill.
constexpr int StopTimeout = 15000;
constexpr int StopPoll = 50;
constexpr int MaxAttempts = 5;

// An accepted connection is enough; nothing is sent. The wait is short because launchServer() asks
// repeatedly.
bool answers(int port)
{
    QTcpSocket probe;
    probe.connectToHost(QLatin1String(PrivateXmppServer::Host), quint16(port));
    return probe.waitForConnected(200);
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace

// Unset or empty means Prosody. An unknown name aborts the test program, so that a misspelling
// does not quietly test the wrong server.
PrivateXmppServer::Kind PrivateXmppServer::chosenKind()
{
    const QByteArray chosen = qgetenv("ZARN_XMPP_SERVER");
    if (chosen.isEmpty() || chosen == "prosody")
        return Kind::Prosody;
    if (chosen == "ejabberd")
        return Kind::Ejabberd;
    qFatal("ZARN_XMPP_SERVER names no server of the tests: %s", chosen.constData());
}

std::unique_ptr<PrivateXmppServer> PrivateXmppServer::make()
{
    return make(chosenKind());
}

std::unique_ptr<PrivateXmppServer> PrivateXmppServer::make(Kind kind)
{
    if (kind == Kind::Ejabberd)
        return std::make_unique<PrivateEjabberd>();
    return std::make_unique<PrivateProsody>();
}

PrivateXmppServer::PrivateXmppServer() = default;

// The subclass part is already gone here, and stop() needs its logFile(). A subclass therefore
// stops the server in its own destructor, and this call then finds nothing running.
PrivateXmppServer::~PrivateXmppServer()
{
    stop();
}

bool PrivateXmppServer::createAccounts(const QStringList& users, const QString& password, QString* error)
{
    // Accounts created before a failure stay.
    for (const QString& user : users) {
        if (!createAccount(user, password, error))
            return false;
    }
    return true;
}

QString PrivateXmppServer::name() const
{
    return kind() == Kind::Ejabberd ? QStringLiteral("ejabberd") : QStringLiteral("prosody");
}

bool PrivateXmppServer::start(QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    // Starting a running server succeeds and changes nothing.
    if (isRunning())
        return true;
    if (!m_Prepared && !prepare(error))
        return false;
    // Another program may take a port between our picking it and the server's binding it: a first
    // start then tries fresh ports, a later one must keep those its clients know.
    for (int attempt = 1;; ++attempt) {
        const Launch launch = launchServer(error);
        if (launch == Launch::Listening) {
            m_Started = true;
            return true;
        }
        // Only a taken port is worth another attempt, and only before the first success. Attempts
        // 1 to 4 can lead to new ports; the fifth one's failure is final.
        if (launch != Launch::PortTaken || m_Started || attempt == MaxAttempts)
            return false;
        // The configuration holds the port numbers, so the two steps belong together.
        pickPorts();
        if (!writeConfiguration(error))
            return false;
    }
}

void PrivateXmppServer::stop()
{
    if (!isRunning())
        return;
    // Taken before the signal, so that the message with which an earlier run ended is not read as
    // this one's.
    const qint64 logStart = QFileInfo(logFile()).size();
    m_Server.terminate();
    // Once the server says it has stopped, what is left of its process holds nothing of the test's.
    // No events meanwhile: the test sees what its clients make of the closed streams afterwards.
    QDeadlineTimer deadline(StopTimeout);
    // The 50 ms wait also paces the loop: up to about 300 looks at the log within the 15 seconds.
    while (!m_Server.waitForFinished(StopPoll) && !deadline.hasExpired()) {
        QFile file(logFile());
        if (file.open(QIODevice::ReadOnly) && file.seek(logStart) && hasStopped(file.readAll()))
            break;
    }
    // Needed on every way out of the loop: it kills a process still there and ends the process
    // group even when the main process has gone.
    kill();
}

void PrivateXmppServer::kill()
{
    if (isRunning()) {
        m_Server.kill();
        m_Server.waitForFinished(StopTimeout);
    }
    m_Server.endGroup();
}

// Certificates and data survive, since m_Prepared stays set.
bool PrivateXmppServer::restart(QString* error)
{
    stop();
    return start(error);
}

QString PrivateXmppServer::caCertificateFile() const
{
    return path(QStringLiteral("certs/ca.crt"));
}

QSslCertificate PrivateXmppServer::caCertificate() const
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(caCertificateFile());
    // A null certificate when the file cannot be read, as before the first preparation.
    return certificates.value(0);
}

void PrivateXmppServer::trustCaCertificate() const
{
    trustTestAuthority(caCertificateFile());
}

void PrivateXmppServer::distrustCaCertificate() const
{
    distrustTestAuthority(caCertificateFile());
}

QByteArray PrivateXmppServer::log() const
{
    QByteArray text;
    // The server's own log comes first, then its console output, so the text is not in order of
    // time. It covers all starts, and a file that cannot be opened is skipped.
    for (const QString& name : {logFile(), outputFile()}) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll();
    }
    return text;
}

void PrivateXmppServer::printLogIfFailed() const
{
    printLogTailIfFailed(name(), log());
}

// Writes through error without a check: callers replace a null pointer first.
bool PrivateXmppServer::prepared(const QString& what, bool needsStopped, QString* error)
{
    if (needsStopped && isRunning()) {
        *error = QStringLiteral("the %1 is written while the server is stopped").arg(what);
        return false;
    }
    return m_Prepared || prepare(error);
}

QString PrivateXmppServer::outputFile() const
{
    return path(name() + QStringLiteral(".out"));
}

bool PrivateXmppServer::prepare(QString* error)
{
    if (!m_Dir.isValid() || !QDir(m_Dir.path()).mkpath(QStringLiteral("certs"))) {
        *error = QStringLiteral("no temporary directory");
        return false;
    }
    // Ports come before the configuration that contains them. m_Prepared is set only after every
    // step has succeeded, so a failed preparation is done again in full by the next call.
    pickPorts();
    if (!makeCertificates(error) || !prepareData(error) || !writeConfiguration(error))
        return false;
    m_Prepared = true;
    return true;
}

void PrivateXmppServer::pickPorts()
{
    // Gives up the previous reservations first, so that repeated attempts do not pile them up.
    m_Reserved.release();
    m_Port = m_Reserved.reserve(LoopbackPorts::Use::Tcp);
    m_DirectTlsPort = m_Reserved.reserve(LoopbackPorts::Use::Tcp);
    m_HttpsPort = m_Reserved.reserve(LoopbackPorts::Use::Tcp);
}

bool PrivateXmppServer::makeCertificates(QString* error)
{
    // The directory is the one caCertificateFile() looks in.
    return makeTestCertificates(path(QStringLiteral("certs")), QStringLiteral("localhost"),
        {QStringLiteral("conference.localhost"), QStringLiteral("upload.localhost"),
            QStringLiteral("pubsub.localhost")},
        error);
}

bool PrivateXmppServer::writeConfiguration(QString* error)
{
    if (writeFile(configurationFile(), configuration()))
        return true;
    *error = QStringLiteral("cannot write the server's configuration");
    return false;
}

PrivateXmppServer::Launch PrivateXmppServer::launchServer(QString* error)
{
    // The log keeps growing over several launches; without this mark, an earlier launch's lines
    // could pass for this one's readiness or port conflict. A missing file counts as size 0.
    const qint64 logStart = QFileInfo(logFile()).size();
    m_Server.setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the output of earlier starts for log().
    m_Server.setStandardOutputFile(outputFile(), QIODevice::Append);
    m_Server.setWorkingDirectory(directory());
    setUpProcess(m_Server);
    m_Server.start();
    if (!m_Server.waitForStarted(StartTimeout)) {
        *error = name() + QStringLiteral(" did not start: ") + m_Server.errorString();
        return Launch::Failed;
    }
    QByteArray log;
    const auto readLog = [&] {
        QFile file(logFile());
        if (file.open(QIODevice::ReadOnly) && file.seek(logStart))
            log = file.readAll();
    };
    // Events are processed while waiting. An ended process or a taken port also ends the wait, so
    // "settled" alone does not mean success and the state is checked again below.
    const bool settled = QTest::qWaitFor(
        [&] {
            readLog();
            if (!isRunning() || portWasTaken(log))
                return true;
            // The log must name the services and the main port must really accept a connection.
            return listensOnAllPorts(log) && answers(m_Port);
        },
        StartTimeout);
    // What it wrote as it ended.
    readLog();
    if (settled && isRunning() && !portWasTaken(log))
        return Launch::Listening;
    // Result and message are settled before stop(), which changes the process state they are read
    // from and leaves nothing running for the next attempt.
    const bool portTaken = portWasTaken(log);
    *error = portTaken ? QStringLiteral("a port of %1's was taken").arg(name())
        : isRunning()  ? QStringLiteral("%1 does not answer on its ports").arg(name())
                       : QStringLiteral("%1 ended (exit code %2)").arg(name()).arg(m_Server.exitCode());
    *error += QStringLiteral("; its log:\n") + QString::fromUtf8(this->log());
    stop();
    return portTaken ? Launch::PortTaken : Launch::Failed;
}
