#include "support/private_prosody.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int StartTimeout = 30000;
constexpr int StopTimeout = 15000;
constexpr int MaxAttempts = 5;
const char* const PortTakenMessage = "Failed to open server port";

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// A Lua string literal.
QByteArray lua(const QString& text)
{
    QByteArray quoted = "\"";
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            quoted += '\\' + QByteArray(1, c);
        else if (byte < 0x20 || byte == 0x7f)
            quoted += '\\' + QByteArray::number(byte).rightJustified(3, '0'); // a digit may follow
        else
            quoted += c;
    }
    return quoted + '"';
}

// How Prosody's file storage names a user's or a host's files.
QString storageName(const QString& name)
{
    QString encoded;
    for (const char c : name.toUtf8()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            encoded += QLatin1Char(c);
        else
            encoded += QStringLiteral("%%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    }
    return encoded;
}

// Loopback ports nothing listens on now (held together so that they differ).
QList<int> freePorts(int count)
{
    QList<QTcpServer*> servers;
    QList<int> ports;
    for (int i = 0; i < count; ++i) {
        auto* server = new QTcpServer;
        server->listen(QHostAddress::LocalHost, 0);
        servers << server;
        ports << server->serverPort();
    }
    qDeleteAll(servers);
    return ports;
}

bool answers(int port)
{
    QTcpSocket probe;
    probe.connectToHost(QLatin1String(PrivateProsody::Host), quint16(port));
    return probe.waitForConnected(200);
}

} // namespace

void PrivateProsody::ServerProcess::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

PrivateProsody::PrivateProsody() = default;

PrivateProsody::~PrivateProsody()
{
    stop();
}

bool PrivateProsody::start(QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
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
        if (launch != Launch::PortTaken || m_Started || attempt == MaxAttempts)
            return false;
        pickPorts();
        if (!writeConfiguration(error))
            return false;
    }
}

void PrivateProsody::stop()
{
    if (!isRunning())
        return;
    m_Server.terminate();
    if (!m_Server.waitForFinished(StopTimeout))
        kill();
}

void PrivateProsody::kill()
{
    if (!isRunning())
        return;
    m_Server.kill();
    m_Server.waitForFinished(StopTimeout);
}

bool PrivateProsody::restart(QString* error)
{
    stop();
    return start(error);
}

bool PrivateProsody::createAccount(const QString& user, const QString& password, QString* error)
{
    return runCtl({QStringLiteral("register"), user, QLatin1String(Domain), password}, error);
}

bool PrivateProsody::deleteAccount(const QString& user, QString* error)
{
    return runCtl({QStringLiteral("deluser"), jid(user)}, error);
}

bool PrivateProsody::writeRoster(const QString& user, const QList<RosterEntry>& entries, QString* error)
{
    QByteArray roster = "return {\n\t[false] = { version = 1; pending = {}; };\n";
    for (const RosterEntry& entry : entries) {
        roster += "\t[" + lua(entry.jid) + "] = { subscription = " + lua(entry.subscription) + "; ";
        if (!entry.name.isEmpty())
            roster += "name = " + lua(entry.name) + "; ";
        roster += "groups = { ";
        for (const QString& group : entry.groups)
            roster += '[' + lua(group) + "] = true; ";
        roster += "}; };\n";
    }
    roster += "};\n";
    return writeStore(QStringLiteral("roster"), user, QStringLiteral(".dat"), roster, error);
}

bool PrivateProsody::writeArchive(const QString& user, const QList<ArchivedMessage>& messages, QString* error)
{
    // Each item as the archive stores a message: the stanza as a table, with its key, time and the
    // other party's bare address.
    const QString own = jid(user);
    QByteArray archive;
    int key = 0;
    for (const ArchivedMessage& message : messages) {
        ++key;
        const QString fromBare = message.from.section(QLatin1Char('/'), 0, 0);
        const QString with = fromBare == own ? message.to.section(QLatin1Char('/'), 0, 0) : fromBare;
        const QByteArray stamp = message.time.toUTC().toString(Qt::ISODate).toLatin1();
        archive += "item({key = " + lua(QStringLiteral("a%1").arg(key))
            + "; when = " + QByteArray::number(message.time.toSecsSinceEpoch()) + "; with = " + lua(with)
            + "; name = \"message\"; attr = { xmlns = \"jabber:client\"; type = \"chat\"; from = " + lua(message.from)
            + "; to = " + lua(message.to) + "; id = " + lua(QStringLiteral("m%1").arg(key)) + "; stamp = \"" + stamp
            + "\"; }; { name = \"body\"; attr = {}; " + lua(message.text) + " }; });\n";
    }
    return writeStore(QStringLiteral("archive"), user, QStringLiteral(".list"), archive, error);
}

bool PrivateProsody::writeStore(
    const QString& store, const QString& user, const QString& extension, const QByteArray& data, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    if (isRunning()) {
        *error = QStringLiteral("the %1 is written while the server is stopped").arg(store);
        return false;
    }
    if (!m_Prepared && !prepare(error))
        return false;
    const QString directory = QStringLiteral("data/%1/%2").arg(storageName(QLatin1String(Domain)), store);
    if (!QDir(m_Dir.path()).mkpath(directory)) {
        *error = QStringLiteral("cannot make ") + directory;
        return false;
    }
    const QString file = path(directory + QLatin1Char('/') + storageName(user) + extension);
    if (!writeFile(file, data)) {
        *error = QStringLiteral("cannot write ") + file;
        return false;
    }
    return true;
}

QString PrivateProsody::uploadUrl() const
{
    return QStringLiteral("https://%1:%2/").arg(QLatin1String(Host)).arg(m_HttpsPort);
}

QString PrivateProsody::caCertificateFile() const
{
    return path(QStringLiteral("certs/ca.crt"));
}

QSslCertificate PrivateProsody::caCertificate() const
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(caCertificateFile());
    return certificates.value(0);
}

void PrivateProsody::trustCaCertificate() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QSslCertificate ca = caCertificate();
    if (ca.isNull() || configuration.caCertificates().contains(ca))
        return;
    configuration.addCaCertificate(ca);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void PrivateProsody::distrustCaCertificate() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = configuration.caCertificates();
    if (authorities.removeAll(caCertificate()) == 0)
        return;
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QString PrivateProsody::configurationFile() const
{
    return path(QStringLiteral("prosody.cfg.lua"));
}

QString PrivateProsody::logFile() const
{
    return path(QStringLiteral("prosody.log"));
}

QByteArray PrivateProsody::log() const
{
    QByteArray text;
    for (const QString& name : {logFile(), path(QStringLiteral("prosody.out"))}) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll();
    }
    return text;
}

void PrivateProsody::printLogIfFailed() const
{
    if (QTest::currentTestFailed())
        qWarning("The XMPP server's log:\n%s", log().constData());
}

bool PrivateProsody::prepare(QString* error)
{
    if (!m_Dir.isValid() || !QDir(m_Dir.path()).mkpath(QStringLiteral("data"))
        || !QDir(m_Dir.path()).mkpath(QStringLiteral("certs"))) {
        *error = QStringLiteral("no temporary directory");
        return false;
    }
    pickPorts();
    if (!makeCertificates(error) || !writeConfiguration(error))
        return false;
    m_Prepared = true;
    return true;
}

void PrivateProsody::pickPorts()
{
    const QList<int> ports = freePorts(3);
    m_Port = ports.at(0);
    m_DirectTlsPort = ports.at(1);
    m_HttpsPort = ports.at(2);
}

bool PrivateProsody::makeCertificates(QString* error)
{
    const QString certs = path(QStringLiteral("certs"));
    auto openssl = [&](const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(certs);
        process.start(QStringLiteral("openssl"), arguments);
        if (process.waitForFinished(StartTimeout) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0)
            return true;
        *error = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.value(0), QString::fromUtf8(process.readAllStandardError()));
        return false;
    };
    const QString extensions = QStringLiteral("subjectAltName=DNS:localhost,DNS:conference.localhost,"
                                              "DNS:upload.localhost,IP:127.0.0.1\n"
                                              "basicConstraints=critical,CA:FALSE\n"
                                              "extendedKeyUsage=serverAuth\n");
    if (!writeFile(path(QStringLiteral("certs/server.ext")), extensions.toUtf8())) {
        *error = QStringLiteral("cannot write the certificate's extensions");
        return false;
    }
    // A CA of this run only, and the server's certificate from it.
    return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
               QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
               QStringLiteral("-subj"), QStringLiteral("/CN=Zarn test CA"), QStringLiteral("-addext"),
               QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
               QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"), QStringLiteral("-keyout"),
               QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.crt")})
        && openssl(
            {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"),
                QStringLiteral("localhost.key"), QStringLiteral("-out"), QStringLiteral("localhost.csr")})
        && openssl(
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("localhost.csr"),
                QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                QStringLiteral("-set_serial"), QString::number(QDateTime::currentMSecsSinceEpoch()),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext"),
                QStringLiteral("-out"), QStringLiteral("localhost.crt")});
}

QByteArray PrivateProsody::configuration() const
{
    const QByteArray certificate = lua(path(QStringLiteral("certs/localhost.crt")));
    const QByteArray key = lua(path(QStringLiteral("certs/localhost.key")));
    const QByteArray tls = "{ certificate = " + certificate + "; key = " + key + "; }";
    return "-- Written by the test's PrivateProsody.\n"
           // Whoever runs the test runs the server: root in CI (no switching to a "prosody" user).
           "run_as_root = true\n"
           "data_path = "
        + lua(path(QStringLiteral("data"))) + "\ncertificates = " + lua(path(QStringLiteral("certs")))
        + "\nlog = { { levels = { min = \"info\" }; to = \"file\"; filename = " + lua(logFile())
        + " } }\n"
          "interfaces = { \"127.0.0.1\" }\n"
          "local_interfaces = { \"127.0.0.1\" }\n"
          "c2s_ports = { "
        + QByteArray::number(m_Port) + " }\nc2s_direct_tls_ports = { " + QByteArray::number(m_DirectTlsPort)
        + " }\nlegacy_ssl_ports = {}\ns2s_ports = {}\nhttp_ports = {}\nhttps_ports = { "
        + QByteArray::number(m_HttpsPort)
        + " }\nhttps_interfaces = { \"127.0.0.1\" }\n"
          "http_default_host = \"upload.localhost\"\n"
          "ssl = "
        + tls + "\nhttps_ssl = " + tls
        + "\n"
          "c2s_require_encryption = true\n"
          "allow_registration = false\n"
          "authentication = \"internal_hashed\"\n"
          "storage = \"internal\"\n"
          "default_archive_policy = true\n"
          "archive_expires_after = \"never\"\n"
          "modules_enabled = { \"roster\"; \"saslauth\"; \"tls\"; \"disco\"; \"vcard_legacy\"; \"private\";"
          " \"bookmarks\"; \"blocklist\"; \"mam\"; \"carbons\"; \"ping\"; \"pep\"; \"time\"; \"version\";"
          " \"posix\" }\n"
          "modules_disabled = { \"s2s\"; \"s2s_auth_certs\" }\n"
        + m_Extra
        + "\nVirtualHost \"localhost\"\n"
          "Component \"conference.localhost\" \"muc\"\n"
          "\tmodules_enabled = { \"muc_mam\" }\n"
          "Component \"upload.localhost\" \"http_file_share\"\n"
          "\thttp_external_url = "
        + lua(uploadUrl()) + "\n";
}

bool PrivateProsody::writeConfiguration(QString* error)
{
    if (writeFile(configurationFile(), configuration()))
        return true;
    *error = QStringLiteral("cannot write the server's configuration");
    return false;
}

PrivateProsody::Launch PrivateProsody::launchServer(QString* error)
{
    const qint64 logStart = QFileInfo(logFile()).size();
    m_Server.setProcessChannelMode(QProcess::MergedChannels);
    m_Server.setStandardOutputFile(path(QStringLiteral("prosody.out")), QIODevice::Append);
    // -F keeps it in the foreground as the test's child; the configuration runs it as whoever we are.
    m_Server.start(QLatin1String(Binary), {QStringLiteral("--config"), configurationFile(), QStringLiteral("-F")});
    if (!m_Server.waitForStarted(StartTimeout)) {
        *error = QStringLiteral("prosody did not start: ") + m_Server.errorString();
        return Launch::Failed;
    }
    const QList<QByteArray> activations {"Activated service 'c2s' on [127.0.0.1]:" + QByteArray::number(m_Port),
        "Activated service 'c2s_direct_tls' on [127.0.0.1]:" + QByteArray::number(m_DirectTlsPort),
        "Activated service 'https' on [127.0.0.1]:" + QByteArray::number(m_HttpsPort)};
    QByteArray log;
    const bool settled = QTest::qWaitFor(
        [&] {
            QFile file(logFile());
            if (file.open(QIODevice::ReadOnly) && file.seek(logStart))
                log = file.readAll();
            if (!isRunning() || log.contains(PortTakenMessage))
                return true;
            for (const QByteArray& activation : activations) {
                if (!log.contains(activation))
                    return false;
            }
            return answers(m_Port);
        },
        StartTimeout);
    if (settled && isRunning() && !log.contains(PortTakenMessage))
        return Launch::Listening;
    const bool portTaken = log.contains(PortTakenMessage);
    *error = portTaken ? QStringLiteral("a port of prosody's was taken")
        : isRunning()  ? QStringLiteral("prosody does not answer on its ports")
                       : QStringLiteral("prosody ended (exit code %1)").arg(m_Server.exitCode());
    *error += QStringLiteral("; its log:\n") + QString::fromUtf8(this->log());
    stop();
    return portTaken ? Launch::PortTaken : Launch::Failed;
}

bool PrivateProsody::runCtl(const QStringList& arguments, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    if (!m_Prepared && !prepare(error))
        return false;
    QProcess ctl;
    ctl.setProcessChannelMode(QProcess::MergedChannels);
    ctl.start(QStringLiteral("prosodyctl"), QStringList {QStringLiteral("--config"), configurationFile()} + arguments);
    if (ctl.waitForFinished(StartTimeout) && ctl.exitStatus() == QProcess::NormalExit && ctl.exitCode() == 0)
        return true;
    // The arguments hold a password: only the command's name goes into the message.
    *error = QStringLiteral("prosodyctl %1 failed: %2").arg(arguments.value(0), QString::fromUtf8(ctl.readAll()));
    return false;
}
