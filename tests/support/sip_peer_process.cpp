/*
 * Launches the agent as a child process, writes commands to its stdin and collects its stdout as
 * whole lines. start() returns once the agent has told whether it registered, and the test then
 * drives calls with hangUp() and transfer(). What happened in those calls is known only from the
 * collected lines, which the query methods search, so the event loop has to run for them to grow.
 */
#include "support/sip_peer_process.h"
#include "support/build_tree.h"

#include <QTest>

#include <csignal>
#include <sys/prctl.h>

// Runs in the child before the agent's program replaces it. The kernel then sends SIGTERM when the
// thread that started the agent ends, which covers an owner killed before its destructor could
// run.
void SipPeerProcess::AgentProcess::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

SipPeerProcess::SipPeerProcess(QObject* parent)
    : QObject(parent)
{
    connect(&m_Process, &QProcess::readyReadStandardOutput, this, &SipPeerProcess::onReadable);
    connect(&m_Process, &QProcess::readyReadStandardError, this, [this] {
        // Bounded: the library can be talkative.
        m_Errors = (m_Errors + m_Process.readAllStandardError()).right(64 * 1024);
    });
}

SipPeerProcess::~SipPeerProcess()
{
    if (m_Process.state() == QProcess::NotRunning)
        return;
    // Either the command or the closed stdin makes the agent leave its event loop. One that still
    // runs after five seconds is killed.
    m_Process.write("quit\n");
    m_Process.closeWriteChannel();
    if (!m_Process.waitForFinished(5000)) {
        m_Process.kill();
        m_Process.waitForFinished(5000);
    }
}

bool SipPeerProcess::start(const QString& registrar, const QString& user, const QString& password,
    const QString& domain, QString* error, int timeoutMs)
{
    QStringList arguments {registrar, user, password, domain};
    if (!m_PictureSize.isEmpty())
        arguments.append(m_PictureSize);
    m_Process.start(BuildTree::path(ZARN_SIP_PEER_AGENT), arguments);
    if (!m_Process.waitForStarted(timeoutMs)) {
        *error = QStringLiteral("the SIP peer did not start: ") + m_Process.errorString();
        return false;
    }
    // An agent that exits ends the wait too, so an early failure doesn't use up the timeout.
    // timeoutMs applies to the launch and to this wait separately.
    const bool answered = QTest::qWaitFor(
        [this] { return m_Process.state() == QProcess::NotRunning || count("registered") > 0 || count("failed") > 0; },
        timeoutMs);
    if (count("registered") > 0)
        return true;
    *error = QStringLiteral("the SIP peer did not register (%1): %2")
                 .arg(answered ? QStringLiteral("refused or ended") : QStringLiteral("no answer"),
                     QString::fromLocal8Bit(m_Errors.right(2000)));
    return false;
}

void SipPeerProcess::hangUp()
{
    m_Process.write("hangup\n");
}

void SipPeerProcess::transfer(const QString& address)
{
    m_Process.write("transfer " + address.toUtf8() + '\n');
}

int SipPeerProcess::count(const QByteArray& line) const
{
    return int(m_Lines.count(line));
}

qint64 SipPeerProcess::lastCallPackets() const
{
    // Searches from the newest line back: "ended 250" gives 250.
    for (auto it = m_Lines.crbegin(); it != m_Lines.crend(); ++it) {
        if (it->startsWith("ended "))
            return it->mid(6).toLongLong();
    }
    return -1;
}

QSize SipPeerProcess::seenPictureSize() const
{
    for (auto it = m_Lines.crbegin(); it != m_Lines.crend(); ++it) {
        if (it->startsWith("seeing ")) {
            const QByteArrayList size = it->mid(7).split('x');
            return size.size() == 2 ? QSize(size.at(0).toInt(), size.at(1).toInt()) : QSize();
        }
    }
    return QSize();
}

void SipPeerProcess::onReadable()
{
    m_Pending.append(m_Process.readAllStandardOutput());
    int end;
    // A read can stop in the middle of a line. "ring" followed by "ing\nconn" yields the line
    // "ringing" and leaves "conn" pending for the next read.
    while ((end = m_Pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_Pending.left(end);
        m_Pending.remove(0, end + 1);
        m_Lines.append(line);
        emit lineRead(line);
    }
}
