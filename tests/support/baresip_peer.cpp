/*
 * Runs baresip as a child process for SIP tests and drives it over a local TCP connection. start()
 * writes the configuration, launches the process, connects to its command port and waits for the
 * registration, in that order because each step relies on the one before. Bytes from the socket
 * gather in m_Pending, are cut into messages and end up in m_Answers or m_Events, which command()
 * and the waiting methods poll. Those waits run the event loop, which delivers the signals that
 * fill these stores.
 */
#include "support/baresip_peer.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int MediaPorts = 10;
constexpr int StopTimeout = 5000;
constexpr const char* LineBuffered = "/usr/bin/stdbuf";
constexpr int CommandTimeout = 10000;
// What it prints is kept up to this size, its end.
constexpr int OutputLimit = 4 * 1024 * 1024;

// Its terminal's colour sequences ("\x1b[32m") taken out.
QByteArray withoutColours(const QByteArray& text)
{
    static const QRegularExpression colour(QStringLiteral("\x1b\\[[0-9;]*m"));
    return QString::fromUtf8(text).remove(colour).toUtf8();
}

// The length counts bytes, not characters, so the caller passes text already encoded: abc becomes
// 3:abc, with the comma part of the frame.
QByteArray netstring(const QByteArray& data)
{
    return QByteArray::number(data.size()) + ':' + data + ',';
}

} // namespace

// Runs in the child between fork and exec. The setting outlasts exec, so it also holds for baresip
// when stdbuf, which replaces itself with the program it is given, comes first.
void BaresipPeer::PeerProcess::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

BaresipPeer::BaresipPeer(Srtp srtp, QObject* parent)
    : QObject(parent)
    , m_Srtp(srtp)
{
    m_Process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_Process, &QProcess::readyReadStandardOutput, this,
        [this] { m_Output = (m_Output + m_Process.readAllStandardOutput()).right(OutputLimit); });
    connect(&m_Control, &QTcpSocket::readyRead, this, &BaresipPeer::onControlReadable);
}

BaresipPeer::~BaresipPeer()
{
    stop();
}

bool BaresipPeer::isInstalled()
{
    return QFileInfo(QLatin1String(Binary)).isExecutable();
}

bool BaresipPeer::start(const QString& registrarHost, int registrarPort, const QString& user, const QString& password,
    const QString& domain, QString* error, int timeoutMs)
{
    if (!writeConfiguration(registrarHost, registrarPort, user, password, domain, error))
        return false;
    // -s: its SIP trace; -f: its configuration directory, the only one it reads; -p: where its ring
    // tones are, none, so that no ring tone takes the bridge's speaker while a placed call rings.
    const QStringList arguments {
        QStringLiteral("-s"), QStringLiteral("-f"), m_Dir.path(), QStringLiteral("-p"), m_Dir.path()};
    // Its output into a pipe is written a line at a time, so that the trace keeps up with the calls.
    if (QFileInfo(QLatin1String(LineBuffered)).isExecutable())
        m_Process.start(
            QLatin1String(LineBuffered), QStringList {QStringLiteral("-oL"), QLatin1String(Binary)} + arguments);
    else
        m_Process.start(QLatin1String(Binary), arguments);
    if (!m_Process.waitForStarted(timeoutMs)) {
        *error = failure(QStringLiteral("did not start: ") + m_Process.errorString());
        return false;
    }
    if (!connectControl(timeoutMs)) {
        *error = failure(QStringLiteral("its command port does not answer"));
        return false;
    }
    // Its registration may have been told before the test connected: asked for then.
    const bool registered = QTest::qWaitFor(
        [this] {
            if (count("REGISTER_OK") > 0)
                return true;
            QByteArray info;
            // An exited process also ends the wait, hence the second isRunning() check below.
            // Colours are taken out first, as a sequence next to OK would hide it from the search.
            return !isRunning() || (command("reginfo", {}, &info) && withoutColours(info).contains(" OK "));
        },
        timeoutMs);
    if (registered && isRunning())
        return true;
    *error = failure(QStringLiteral("did not register"));
    return false;
}

bool BaresipPeer::writeConfiguration(const QString& registrarHost, int registrarPort, const QString& user,
    const QString& password, const QString& domain, QString* error)
{
    m_Reserved.release();
    m_SipPort = m_Reserved.reserve(LoopbackPorts::Use::TcpAndUdp);
    m_ControlPort = m_Reserved.reserve(LoopbackPorts::Use::TcpAndUdp);
    const int media = m_Reserved.reserveRun(MediaPorts);

    QByteArray config;
    config += "poll_method epoll\n";
    config += "net_interface 127.0.0.1\n";
    config += "sip_listen 127.0.0.1:" + QByteArray::number(m_SipPort) + "\n";
    // Both ends are included: ten ports from 20000 give 20000-20009.
    config += "rtp_ports " + QByteArray::number(media) + "-" + QByteArray::number(media + MediaPorts - 1) + "\n";
    // What it hears is what it says: aubridge joins its speaker to its microphone.
    config += "audio_player aubridge,echo\naudio_source aubridge,echo\naudio_alert aubridge,alert\n";
    config += "module_path /usr/lib/baresip/modules\n";
    config += "module g711.so\nmodule aubridge.so\n";
    if (m_Srtp != Srtp::Without)
        config += "module srtp.so\n";
    config += "module_app account.so\nmodule_app menu.so\nmodule_app ctrl_tcp.so\n";
    config += "ctrl_tcp_listen 127.0.0.1:" + QByteArray::number(m_ControlPort) + "\n";

    // The outbound proxy by its address: baresip's resolver does not read /etc/hosts.
    QByteArray account = m_DisplayName.isEmpty() ? QByteArray() : '"' + m_DisplayName.toUtf8() + "\" ";
    account += "<sip:" + user.toUtf8() + "@" + domain.toUtf8() + ";transport=udp>;auth_pass=" + password.toUtf8()
        + ";outbound=\"sip:" + registrarHost.toUtf8() + ":" + QByteArray::number(registrarPort)
        + ";transport=udp\";regint=600;answermode=manual";
    if (m_Srtp == Srtp::Offered)
        account += ";mediaenc=srtp";
    else if (m_Srtp == Srtp::Required)
        account += ";mediaenc=srtp-mand";
    account += "\n";

    QFile configFile(m_Dir.filePath(QStringLiteral("config")));
    QFile accountsFile(m_Dir.filePath(QStringLiteral("accounts")));
    // A temporary directory that could not be made fails here too. Both files are closed, and so
    // flushed, when this method returns, before start() launches the process that reads them.
    if (m_Dir.isValid() && configFile.open(QIODevice::WriteOnly) && configFile.write(config) == config.size()
        && accountsFile.open(QIODevice::WriteOnly) && accountsFile.write(account) == account.size())
        return true;
    *error = QStringLiteral("cannot write baresip's configuration");
    return false;
}

bool BaresipPeer::connectControl(int timeoutMs)
{
    // The process may run before it listens, so each round drops the last attempt and tries anew
    // for up to a second. An exit returns true only to end the wait; the state check afterwards
    // turns that into false.
    return QTest::qWaitFor(
               [this] {
                   if (!isRunning())
                       return true;
                   m_Control.abort();
                   m_Control.connectToHost(QHostAddress::LocalHost, quint16(m_ControlPort));
                   return m_Control.waitForConnected(1000);
               },
               timeoutMs)
        && m_Control.state() == QAbstractSocket::ConnectedState;
}

void BaresipPeer::stop()
{
    m_Control.abort();
    if (!isRunning())
        return;
    // Asks with SIGTERM first and kills only after five seconds; with the second wait, stopping
    // takes about ten at most.
    m_Process.terminate();
    if (!m_Process.waitForFinished(StopTimeout)) {
        m_Process.kill();
        m_Process.waitForFinished(StopTimeout);
    }
}

// Sends one request and waits for the answer with the same token, which onMessage() files in
// m_Answers. Events that arrive meanwhile are recorded as usual. Each request takes a new number,
// so a late answer is not mistaken for that of a later command.
bool BaresipPeer::command(const QByteArray& name, const QByteArray& params, QByteArray* data)
{
    if (m_Control.state() != QAbstractSocket::ConnectedState)
        return false;
    const QByteArray token = QByteArray::number(m_NextToken++);
    QJsonObject request {
        {QStringLiteral("command"), QString::fromUtf8(name)}, {QStringLiteral("token"), QString::fromLatin1(token)}};
    if (!params.isEmpty())
        request.insert(QStringLiteral("params"), QString::fromUtf8(params));
    m_Control.write(netstring(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    if (!QTest::qWaitFor([&] { return m_Answers.contains(token) || !isRunning(); }, CommandTimeout))
        return false;
    // If the process exited without answering, take() gives an empty object: data becomes empty
    // and ok reads as false.
    const QJsonObject answer = m_Answers.take(token);
    if (data)
        *data = answer.value(QStringLiteral("data")).toString().toUtf8();
    return answer.value(QStringLiteral("ok")).toBool();
}

// TCP may deliver half a message or several at once, so the loop hands on each complete netstring
// and leaves the rest for the next call. With 5:hello,3:ab pending, hello is passed on and eight
// bytes go; 3:ab stays until its last two bytes arrive.
void BaresipPeer::onControlReadable()
{
    m_Pending += m_Control.readAll();
    for (;;) {
        const int colon = m_Pending.indexOf(':');
        if (colon < 0)
            return;
        bool number = false;
        const int length = m_Pending.left(colon).toInt(&number);
        if (!number || length < 0) {
            // Not a netstring: nothing more can be read from this stream.
            m_Pending.clear();
            return;
        }
        if (m_Pending.size() < colon + 1 + length + 1)
            return;
        onMessage(m_Pending.mid(colon + 1, length));
        // onMessage() only stores the message, so m_Pending cannot change between the copy and
        // this removal; running the event loop in there would break that.
        m_Pending.remove(0, colon + 1 + length + 1);
    }
}

void BaresipPeer::onMessage(const QByteArray& json)
{
    const QJsonObject message = QJsonDocument::fromJson(json).object();
    if (message.value(QStringLiteral("response")).toBool()) {
        m_Answers.insert(message.value(QStringLiteral("token")).toString().toUtf8(), message);
        return;
    }
    if (!message.value(QStringLiteral("event")).toBool())
        return;
    Event event;
    event.type = message.value(QStringLiteral("type")).toString().toUtf8();
    event.param = message.value(QStringLiteral("param")).toString().toUtf8();
    event.peerUri = message.value(QStringLiteral("peeruri")).toString().toUtf8();
    event.callId = message.value(QStringLiteral("id")).toString().toUtf8();
    event.all = message;
    m_Events.append(event);
}

int BaresipPeer::count(const QByteArray& type) const
{
    return int(std::count_if(m_Events.cbegin(), m_Events.cend(), [&](const Event& e) { return e.type == type; }));
}

// Counts from the first event kept, not from this call: after one CALL_CLOSED, waiting for the
// next takes a count of 2, while 1 returns at once.
bool BaresipPeer::waitForEvent(const QByteArray& type, int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return this->count(type) >= count; }, timeoutMs);
}

BaresipPeer::Event BaresipPeer::last(const QByteArray& type) const
{
    for (auto it = m_Events.crbegin(); it != m_Events.crend(); ++it) {
        if (it->type == type)
            return *it;
    }
    return {};
}

QByteArray BaresipPeer::output() const
{
    return withoutColours(m_Output);
}

QList<QByteArray> BaresipPeer::sipMessages() const
{
    // The trace sets each message apart: "#" and a line "<transport> <from> -> <to>", then the message,
    // its body as long as its Content-Length says. The "#" may follow a status line that ended without
    // a line feed.
    QList<QByteArray> messages;
    static const QRegularExpression head(QStringLiteral("#\n(UDP|TCP|TLS|WSS?) \\S+ -> \\S+\n"));
    static const QRegularExpression length(
        QStringLiteral("\r\n(Content-Length|l)[ \t]*:[ \t]*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    const QByteArray trace = output();
    // Latin-1: its characters stand for the trace's bytes one for one.
    QRegularExpressionMatchIterator heads = head.globalMatch(QString::fromLatin1(trace));
    while (heads.hasNext()) {
        const int start = heads.next().capturedEnd();
        // The blank line ends the headers; where none follows, the message is still incomplete and
        // is left out.
        const int headersEnd = trace.indexOf("\r\n\r\n", start);
        if (headersEnd < 0)
            continue;
        QByteArray message = trace.mid(start, headersEnd + 4 - start);
        // The message holds just its headers here, so a similar line in the body cannot match.
        // mid() stops at the end of the trace, so a body still being printed comes out short.
        const QRegularExpressionMatch match = length.match(QString::fromLatin1(message));
        if (match.hasMatch())
            message += trace.mid(headersEnd + 4, match.captured(2).toInt());
        messages.append(message);
    }
    return messages;
}

QString BaresipPeer::failure(const QString& reason) const
{
    // arg() with both values fills the places in one pass, so a %1 or %2 within the output stays
    // as it is.
    return QStringLiteral("baresip %1; it printed: %2").arg(reason, QString::fromLocal8Bit(output().right(3000)));
}
