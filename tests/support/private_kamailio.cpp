#include "support/private_kamailio.h"

#include "support/server_log.h"
#include "support/test_certificates.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>
#include <QUuid>

namespace {

constexpr int StartTimeout = 60000;
constexpr int StopTimeout = 15000;
constexpr int ProbeTimeout = 200;
constexpr int MaxAttempts = 5;
const char* const PortTakenMessage = "Address already in use";
// The empty tables Debian's Kamailio ships for its text database.
const char* const TableDirectory = "/usr/share/kamailio/dbtext/kamailio/";

// Debian keeps the modules under the architecture's library directory.
QString moduleDirectory()
{
    for (const QString& libraries :
        QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs)) {
        const QString modules = QStringLiteral("/usr/lib/%1/kamailio/modules").arg(libraries);
        if (QFileInfo::exists(modules + QStringLiteral("/tm.so")))
            return modules;
    }
    return QStringLiteral("/usr/lib/kamailio/modules");
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

bool acceptsConnections(int port)
{
    QTcpSocket probe;
    probe.connectToHost(QLatin1String(PrivateKamailio::Host), quint16(port));
    return probe.waitForConnected(ProbeTimeout);
}

// Whether the proxy's workers answer an OPTIONS to the proxy itself over UDP.
bool answersOptions(int port)
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return false;
    const QByteArray callId = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    const QByteArray local = "127.0.0.1:" + QByteArray::number(socket.localPort());
    const QByteArray request = "OPTIONS sip:localhost SIP/2.0\r\n"
                               "Via: SIP/2.0/UDP "
        + local + ";branch=z9hG4bK" + callId.left(8)
        + ";rport\r\nMax-Forwards: 70\r\nFrom: <sip:probe@localhost>;tag=" + callId.left(6)
        + "\r\nTo: <sip:localhost>\r\nCall-ID: " + callId + "\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n";
    socket.writeDatagram(request, QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForReadyRead(ProbeTimeout))
        return false;
    QByteArray reply(int(socket.pendingDatagramSize()), '\0');
    socket.readDatagram(reply.data(), reply.size());
    return reply.startsWith("SIP/2.0 200") && reply.contains(callId);
}

// The Call-IDs of the user's REGISTER requests the registrar accepted in that part of its log, in turn.
QList<QByteArray> acceptedRegistrations(const QByteArray& log, const QString& user)
{
    const QByteArray accepted = "REGISTER of " + user.toUtf8() + " accepted, Call-ID ";
    QList<QByteArray> callIds;
    for (int at = log.indexOf(accepted); at >= 0; at = log.indexOf(accepted, at + 1)) {
        const int start = at + accepted.size();
        const int end = log.indexOf('\n', start);
        if (end < 0)
            break;
        callIds.append(log.mid(start, end - start));
    }
    return callIds;
}

bool isPlainWord(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return plain.match(text).hasMatch();
}

} // namespace

PrivateKamailio::PrivateKamailio() = default;

PrivateKamailio::~PrivateKamailio()
{
    stop();
}

bool PrivateKamailio::addUser(const QString& user, const QString& password)
{
    if (!isPlainWord(user) || !isPlainWord(password))
        return false;
    m_Users.insert(user, password);
    return true;
}

bool PrivateKamailio::start(QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    if (isRunning())
        return true;
    if (!m_Prepared && !prepare(error))
        return false;
    // Another program may take a port between our picking it and Kamailio's binding it: a first start
    // then tries fresh ports, a later one must keep those its clients know.
    for (int attempt = 1;; ++attempt) {
        if (!writeFiles(error))
            return false;
        const Launch launched = launch(error);
        if (launched == Launch::Answering) {
            m_Started = true;
            return true;
        }
        if (launched != Launch::PortTaken || m_Started || attempt == MaxAttempts)
            return false;
        pickPorts();
    }
}

void PrivateKamailio::stop()
{
    if (isRunning()) {
        m_Server.terminate();
        if (!m_Server.waitForFinished(StopTimeout))
            m_Server.kill();
        m_Server.waitForFinished(StopTimeout);
    }
    // Workers that outlived their main process, also one that crashed, would keep the ports.
    m_Server.endGroup();
}

bool PrivateKamailio::restart(QString* error)
{
    stop();
    return start(error);
}

int PrivateKamailio::port(Transport transport) const
{
    switch (transport) {
    case Transport::Udp:
        return m_UdpPort;
    case Transport::Tcp:
        return m_TcpPort;
    case Transport::Tls:
        return m_TlsPort;
    }
    return 0;
}

QString PrivateKamailio::registrarUri(Transport transport) const
{
    static const char* const names[] = {"udp", "tcp", "tls"};
    return QStringLiteral("sip:%1:%2;transport=%3")
        .arg(QLatin1String(Domain))
        .arg(port(transport))
        .arg(QLatin1String(names[int(transport)]));
}

QString PrivateKamailio::caCertificateFile() const
{
    return path(QStringLiteral("ca.crt"));
}

QString PrivateKamailio::configurationFile() const
{
    return path(QStringLiteral("kamailio.cfg"));
}

QString PrivateKamailio::logFile() const
{
    return path(QStringLiteral("kamailio.log"));
}

QByteArray PrivateKamailio::log() const
{
    QFile file(logFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 PrivateKamailio::logMark() const
{
    return QFileInfo(logFile()).size();
}

int PrivateKamailio::registrationsOf(const QString& user, qint64 since) const
{
    return acceptedRegistrations(log().mid(int(since)), user).size();
}

int PrivateKamailio::newRegistrationsOf(const QString& user, qint64 since) const
{
    const QByteArray text = log();
    const QList<QByteArray> before = acceptedRegistrations(text.left(int(since)), user);
    QSet<QByteArray> begun;
    for (const QByteArray& callId : acceptedRegistrations(text.mid(int(since)), user)) {
        if (!before.contains(callId))
            begun.insert(callId);
    }
    return begun.size();
}

QString PrivateKamailio::contactOf(const QString& user) const
{
    const QByteArray text = log();
    const QByteArray mark = "Contact of " + user.toUtf8() + ": ";
    const int at = text.lastIndexOf(mark);
    if (at < 0)
        return QString();
    const int end = text.indexOf('\n', at);
    return QString::fromUtf8(text.mid(at + mark.size(), end < 0 ? -1 : end - at - mark.size())).trimmed();
}

void PrivateKamailio::printLogIfFailed() const
{
    printLogTailIfFailed(QStringLiteral("Kamailio"), log());
}

bool PrivateKamailio::prepare(QString* error)
{
    if (!m_Dir.isValid() || !QDir(m_Dir.path()).mkpath(QStringLiteral("run"))) {
        *error = QStringLiteral("no temporary directory");
        return false;
    }
    if (!makeTestCertificates(directory(), QStringLiteral("localhost"), {}, error))
        return false;
    pickPorts();
    m_Prepared = true;
    return true;
}

void PrivateKamailio::pickPorts()
{
    // A SIP transport's port is meant for either TCP or UDP.
    m_Reserved.release();
    m_UdpPort = m_Reserved.reserve(LoopbackPorts::Use::TcpAndUdp);
    m_TcpPort = m_Reserved.reserve(LoopbackPorts::Use::TcpAndUdp);
    m_TlsPort = m_Reserved.reserve(LoopbackPorts::Use::TcpAndUdp);
}

bool PrivateKamailio::writeFiles(QString* error) const
{
    if (writeFile(configurationFile(), configuration())
        && writeFile(path(QStringLiteral("tls.cfg")), tlsConfiguration()) && writePresenceTables(error))
        return true;
    *error = QStringLiteral("cannot write Kamailio's configuration");
    return false;
}

QByteArray PrivateKamailio::tlsConfiguration() const
{
    // Its own file, so that the system's /etc/kamailio/tls.cfg is never read. Clients show no
    // certificate; the proxy's own connections to them check none.
    const QByteArray serverKeys = "private_key = " + path(QStringLiteral("localhost.key")).toUtf8()
        + "\ncertificate = " + path(QStringLiteral("localhost.crt")).toUtf8() + "\n";
    return "[server:default]\nmethod = TLSv1.2+\nverify_certificate = no\nrequire_certificate = no\n" + serverKeys
        + "\n[client:default]\nmethod = TLSv1.2+\nverify_certificate = no\nrequire_certificate = no\n";
}

bool PrivateKamailio::writePresenceTables(QString* error) const
{
    if (!m_Presence)
        return true;
    // The presence modules open these tables at start even when they keep everything in memory.
    const QString tables = path(QStringLiteral("db"));
    if (!QDir().mkpath(tables)) {
        *error = QStringLiteral("no directory for Kamailio's tables");
        return false;
    }
    for (const char* table : {"version", "presentity", "active_watchers", "watchers", "pua"}) {
        const QString target = tables + QLatin1Char('/') + QLatin1String(table);
        QFile::remove(target);
        if (!QFile::copy(QLatin1String(TableDirectory) + QLatin1String(table), target)) {
            *error = QStringLiteral("cannot copy Kamailio's table %1 from %2")
                         .arg(QLatin1String(table), QLatin1String(TableDirectory));
            return false;
        }
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return true;
}

QByteArray PrivateKamailio::presenceModules() const
{
    if (!m_Presence)
        return QByteArray();
    const QByteArray database = "\"text://" + path(QStringLiteral("db")).toUtf8() + "\"";
    const QByteArray self = "\"sip:" + QByteArray(Host) + ':' + QByteArray::number(m_UdpPort) + "\"";
    return "loadmodule \"db_text.so\"\n"
           "loadmodule \"dialog.so\"\n"
           "loadmodule \"presence.so\"\n"
           "loadmodule \"presence_mwi.so\"\n"
           "loadmodule \"presence_dialoginfo.so\"\n"
           "loadmodule \"pua.so\"\n"
           "loadmodule \"pua_dialoginfo.so\"\n"
           "modparam(\"presence\", \"db_url\", "
        + database
        + ")\n"
          // Subscriptions and published states in memory only.
          "modparam(\"presence\", \"subs_db_mode\", 0)\n"
          "modparam(\"presence\", \"publ_cache\", 2)\n"
          "modparam(\"presence\", \"server_address\", "
        + self
        + ")\n"
          "modparam(\"pua\", \"db_url\", "
        + database
        + ")\n"
          "modparam(\"pua\", \"db_mode\", 0)\n"
          // The proxy's own PUBLISHes of its calls' states come back to itself.
          "modparam(\"pua\", \"outbound_proxy\", "
        + self
        + ")\n"
          "modparam(\"presence_dialoginfo\", \"force_single_dialog\", 1)\n"
          // The presence server's NOTIFYs go to the subscriber's contact as given: a GRUU of the
          // registrar's, which names no port, would send them to the default one.
          "modparam(\"registrar\", \"gruu_enabled\", 0)\n";
}

QByteArray PrivateKamailio::configuration() const
{
    QByteArray users;
    for (auto user = m_Users.cbegin(); user != m_Users.cend(); ++user)
        users += "\t$sht(users=>" + user.key().toUtf8() + ") = \"" + user.value().toUtf8() + "\";\n";
    const QByteArray host = Host;
    // With the presence server: its PUBLISHes and SUBSCRIBEs of the two event packages are the
    // server's own (the proxy's PUBLISHes of its calls come from its own port, unauthenticated), and
    // each call it carries is a dialog whose states it publishes.
    const QByteArray presenceEvents = "($hdr(Event) == \"message-summary\" || $hdr(Event) == \"dialog\")";
    const QByteArray ownPublish = m_Presence ? "\tif (is_method(\"PUBLISH\") && $si == \"" + host
            + "\" && $sp == " + QByteArray::number(m_UdpPort) + " && $hdr(Event) == \"dialog\") { route(PRESENCE); }\n"
                                             : QByteArray();
    const QByteArray presenceWithin = m_Presence
        ? "\t\tif (is_method(\"SUBSCRIBE\") && uri == myself && " + presenceEvents + ") { route(PRESENCE); }\n"
        : QByteArray();
    // Without it, the proxy turns the packages down as a registrar without a presence server does.
    const QByteArray presenceRequests = m_Presence ? "\tif (is_method(\"PUBLISH|SUBSCRIBE\") && " + presenceEvents
            + ") { route(PRESENCE); }\n"
              "\tif (is_method(\"INVITE\")) { dlg_manage(); }\n"
                                                   : "\tif (is_method(\"PUBLISH|SUBSCRIBE\") && " + presenceEvents
            + ") { sl_send_reply(\"489\", \"Bad Event\"); exit; }\n";
    const QByteArray presenceRoute = m_Presence
        ? "route[PRESENCE] {\n"
          "\txlog(\"L_NOTICE\", \"$rm of $hdr(Event) for $rU from $fU handled\\n\");\n"
          "\tif (!t_newtran()) { sl_reply_error(); exit; }\n"
          "\tif (is_method(\"PUBLISH\")) { handle_publish(); } else { handle_subscribe(); }\n"
          "\tt_release();\n"
          "\texit;\n"
          "}\n"
        : QByteArray();
    return "#!KAMAILIO\n"
           "# Written by the test's PrivateKamailio.\n"
           "debug=2\n"
           "log_stderror=yes\n"
           // A shutdown that stalls (a worker still starting when the signal came) ends its processes
           // after this many seconds instead of the default minute.
           "exit_timeout=3\n"
           "children=2\n"
           "tcp_children=2\n"
           "enable_tls=yes\n"
           "auto_aliases=no\n"
           // The system's resolver, which reads /etc/hosts: Kamailio's own asks DNS even for "localhost".
           "use_dns_cache=no\n"
           "dns_try_ipv6=no\n"
           "alias=\"localhost\"\n"
           "listen=udp:"
        + host + ':' + QByteArray::number(m_UdpPort) + "\nlisten=tcp:" + host + ':' + QByteArray::number(m_TcpPort)
        + "\nlisten=tls:" + host + ':' + QByteArray::number(m_TlsPort) + "\nmpath=\"" + moduleDirectory().toUtf8()
        + "/\"\n"
          "loadmodule \"tm.so\"\n"
          "loadmodule \"sl.so\"\n"
          "loadmodule \"rr.so\"\n"
          "loadmodule \"pv.so\"\n"
          "loadmodule \"maxfwd.so\"\n"
          "loadmodule \"textops.so\"\n"
          "loadmodule \"siputils.so\"\n"
          "loadmodule \"usrloc.so\"\n"
          "loadmodule \"registrar.so\"\n"
          "loadmodule \"auth.so\"\n"
          "loadmodule \"htable.so\"\n"
          "loadmodule \"tls.so\"\n"
          "loadmodule \"xlog.so\"\n"
        + presenceModules() + "modparam(\"tls\", \"config\", \"" + path(QStringLiteral("tls.cfg")).toUtf8()
        + "\")\n"
          // Registrations in memory only: nothing outlives the process.
          "modparam(\"usrloc\", \"db_mode\", 0)\n"
          // A client's own short expiry holds, so that tests see renewals within seconds.
          "modparam(\"registrar\", \"min_expires\", 1)\n"
          "modparam(\"htable\", \"htable\", \"users=>size=4;\")\n"
          "event_route[htable:mod-init] {\n"
        + users
        + "}\n"
          "request_route {\n"
          "\tif (!mf_process_maxfwd_header(\"10\")) { sl_send_reply(\"483\", \"Too Many Hops\"); exit; }\n"
          "\tif (has_totag()) {\n"
        + presenceWithin + // Agents that registered an instance name give the proxy's GRUU as their contact: it is the
                           // registrar's to resolve within the dialog too.
        "\t\tif (loose_route()) { if (uri == myself) { lookup(\"location\"); } route(RELAY); }\n"
        "\t\tif (is_method(\"ACK\")) { if (t_check_trans()) { route(RELAY); } exit; }\n"
        "\t\tsl_send_reply(\"404\", \"Not Here\"); exit;\n"
        "\t}\n"
        "\tif (is_method(\"CANCEL\")) { if (t_check_trans()) { route(RELAY); } exit; }\n"
        // A retransmission of a request being handled is absorbed here.
        "\tif (!is_method(\"ACK\")) { t_check_trans(); }\n"
        "\tif (is_method(\"OPTIONS\") && uri == myself && $rU == $null) { sl_send_reply(\"200\", \"Here\"); exit; }\n"
        + ownPublish
        + "\troute(AUTH);\n"
          "\tremove_hf(\"Route\");\n"
        + presenceRequests
        + "\tif (is_method(\"INVITE|SUBSCRIBE\")) { record_route(); }\n"
          // Logged before save() answers: a test that saw the client registered finds it in the log.
          "\tif (is_method(\"REGISTER\")) {\n"
          "\t\txlog(\"L_NOTICE\", \"REGISTER of $fU accepted, Call-ID $ci\\n\");\n"
          "\t\txlog(\"L_NOTICE\", \"Contact of $fU: $ct\\n\");\n"
          "\t\tif (!save(\"location\")) { xlog(\"L_ERR\", \"REGISTER of $fU not saved\\n\"); sl_reply_error(); }\n"
          "\t\texit;\n"
          "\t}\n"
          "\tif ($rU == $null) { sl_send_reply(\"484\", \"Address Incomplete\"); exit; }\n"
          "\tif (uri == myself && !lookup(\"location\")) { sl_send_reply(\"404\", \"Not Found\"); exit; }\n"
          "\troute(RELAY);\n"
          "}\n"
          // Digest against the users above: a wrong password is refused outright (403) rather than
          // challenged again; anyone else is challenged.
          "route[AUTH] {\n"
          "\tif (is_method(\"ACK\")) { return; }\n"
          "\tif ($sht(users=>$fU) != $null) {\n"
          // A PUBLISH is for someone else's state (the voice-mail system's for a user's summary): the
          // sender need not be who the state is of.
          "\t\t$var(sameUser) = 1;\n"
          "\t\tif (is_method(\"PUBLISH\")) { $var(sameUser) = 0; }\n"
          "\t\tif (pv_auth_check(\"$fd\", \"$sht(users=>$fU)\", \"0\", \"$var(sameUser)\")) { consume_credentials(); "
          "return; }\n"
          "\t\tif ($rc == -2) { sl_send_reply(\"403\", \"Forbidden\"); exit; }\n"
          "\t}\n"
          "\tauth_challenge(\"$fd\", \"1\");\n"
          "\texit;\n"
          "}\n"
        + presenceRoute
        + "route[RELAY] {\n"
          "\tif (!is_method(\"ACK\")) { xlog(\"L_NOTICE\", \"$rm from $fU relayed\\n\"); }\n"
          "\tif (!t_relay()) { sl_reply_error(); }\n"
          "\texit;\n"
          "}\n";
}

PrivateKamailio::Launch PrivateKamailio::launch(QString* error)
{
    m_Server.setProcessChannelMode(QProcess::MergedChannels);
    m_Server.setStandardOutputFile(logFile(), QIODevice::Append);
    m_Server.setWorkingDirectory(directory());
    // -DD -E: in the foreground, logging to standard error; its runtime files in the directory.
    m_Server.setProgram(QLatin1String(Binary));
    m_Server.setArguments(
        {QStringLiteral("-f"), configurationFile(), QStringLiteral("-DD"), QStringLiteral("-E"), QStringLiteral("-Y"),
            path(QStringLiteral("run")), QStringLiteral("-P"), path(QStringLiteral("run/kamailio.pid")),
            QStringLiteral("-m"), QStringLiteral("32"), QStringLiteral("-M"), QStringLiteral("8")});
    const qint64 logStart = QFileInfo(logFile()).size();
    m_Server.start();
    if (!m_Server.waitForStarted(StartTimeout)) {
        *error = QStringLiteral("Kamailio did not start: ") + m_Server.errorString();
        return Launch::Failed;
    }
    const auto logSinceStart = [&] {
        QFile file(logFile());
        return file.open(QIODevice::ReadOnly) && file.seek(logStart) ? file.readAll() : QByteArray();
    };
    const bool settled = QTest::qWaitFor([&] { return !isRunning() || answersOnAllPorts(); }, StartTimeout);
    if (settled && isRunning())
        return Launch::Answering;
    const bool portTaken = logSinceStart().contains(PortTakenMessage);
    *error = portTaken ? QStringLiteral("a port of Kamailio's was taken")
        : isRunning()  ? QStringLiteral("Kamailio does not answer on its ports")
                       : QStringLiteral("Kamailio ended (exit code %1)").arg(m_Server.exitCode());
    *error += QStringLiteral("; its log:\n") + QString::fromUtf8(log());
    stop();
    return portTaken ? Launch::PortTaken : Launch::Failed;
}

bool PrivateKamailio::answersOnAllPorts() const
{
    return acceptsConnections(m_TcpPort) && acceptsConnections(m_TlsPort) && answersOptions(m_UdpPort);
}
