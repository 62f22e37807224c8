// A private server ends with the test program that started it, however that program ends: here a
// stand-in (private_server_parent) killed with SIGKILL as its server boots or once the server
// answers. This test adopts what the stand-in leaves (it is a child subreaper), so that any process
// of the server left behind shows as a child of its own until it has wholly ended. Like the XMPP
// tests, it runs once per XMPP server (ZARN_XMPP_SERVER), the ejabberd run with ejabberd's cases
// only, so that neither run takes long; Kamailio's cases go with Prosody's.
#include "support/build_tree.h"
#include "support/private_kamailio.h"
#include "support/private_xmpp_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Timeout = 60000;
// A server that ends at all ends within seconds of its signal.
constexpr int EndTimeout = 20000;

struct Task
{
    pid_t pid = 0;
    char state = '?';
    QString executable;
};

// The processes whose parent is that one, from /proc.
QList<Task> childrenOf(pid_t parent)
{
    QList<Task> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const int pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields.at(1).toInt() != parent)
            continue;
        children.append({pid, fields.at(0).isEmpty() ? '?' : fields.at(0).at(0),
            QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))});
    }
    return children;
}

// The processes left to this test, once it has reaped those that ended. Whether any is left is the
// kernel's answer, which holds at one instant: a scan of /proc does not, and it shows a process whose
// main thread has ended as a zombie while its other threads, and its children, still run. Every
// QProcess of this test has finished when this is called, so reaping any child takes none from Qt.
QStringList leftBehind()
{
    pid_t reaped = 0;
    do {
        reaped = ::waitpid(-1, nullptr, WNOHANG);
    } while (reaped > 0 || (reaped < 0 && errno == EINTR));
    if (reaped < 0 && errno == ECHILD)
        return {};
    QStringList left;
    for (const Task& child : childrenOf(::getpid()))
        left << QStringLiteral("%1 %2 (%3)").arg(child.pid).arg(child.executable).arg(QLatin1Char(child.state));
    // What was left may have ended since.
    if (left.isEmpty())
        left << QStringLiteral("a process that ended as it was looked at");
    return left;
}

// Reads until the other end closes; then ends the whole process.
void* endAtEndOfFile(void* descriptor)
{
    char byte = 0;
    ssize_t got = 0;
    do {
        got = ::read(int(reinterpret_cast<quintptr>(descriptor)), &byte, 1);
    } while (got > 0 || (got < 0 && errno == EINTR));
    ::_exit(0);
}

// A child that looks as a server's main process does while the kernel ends its threads one by one:
// its main thread has ended (a zombie in /proc) while another thread, and a child of its own, run on
// until the write end of `lifeline` closes in this test. Raw calls only: the child of a forked test
// must not return into the test nor unwind through it.
pid_t startEndingProcess(const int lifeline[2])
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::close(lifeline[1]);
    if (::fork() == 0)
        endAtEndOfFile(reinterpret_cast<void*>(quintptr(lifeline[0])));
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, endAtEndOfFile, reinterpret_cast<void*>(quintptr(lifeline[0]))) != 0)
        ::_exit(1);
    // Ends this thread only, not the process.
    ::syscall(SYS_exit, 0);
    ::_exit(1);
}

char stateOf(pid_t pid)
{
    for (const Task& child : childrenOf(::getpid())) {
        if (child.pid == pid)
            return child.state;
    }
    return '?';
}

bool ejabberdRun()
{
    return PrivateXmppServer::chosenKind() == PrivateXmppServer::Kind::Ejabberd;
}

bool runs(pid_t parent, const QString& executable)
{
    for (const Task& child : childrenOf(parent)) {
        if (child.executable.endsWith(executable))
            return true;
    }
    return false;
}

} // namespace

class TestPrivateServerProcesses : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void serverEndsWithItsKilledParent_data();
    void serverEndsWithItsKilledParent();
    void workersEndWithTheServer();
    void endingProcessIsLeftUntilItEnds();

private:
    QTemporaryDir m_Dir;
};

void TestPrivateServerProcesses::initTestCase()
{
    QVERIFY(m_Dir.isValid());
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    QVERIFY2(leftBehind().isEmpty(), qPrintable(leftBehind().join(QLatin1Char('\n'))));
}

void TestPrivateServerProcesses::serverEndsWithItsKilledParent_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("executable"); // the server's own, once the scripts before it are gone
    QTest::addColumn<bool>("answering");
    const QList<QPair<QString, QString>> servers = ejabberdRun()
        ? QList<QPair<QString, QString>> {{QStringLiteral("ejabberd"), QStringLiteral("/beam.smp")}}
        : QList<QPair<QString, QString>> {{QStringLiteral("prosody"), QStringLiteral("/lua5.4")},
            {QStringLiteral("kamailio"), QStringLiteral("/kamailio")}};
    for (const auto& server : servers) {
        QTest::addRow("%s booting", qPrintable(server.first)) << server.first << server.second << false;
        QTest::addRow("%s answering", qPrintable(server.first)) << server.first << server.second << true;
    }
}

void TestPrivateServerProcesses::serverEndsWithItsKilledParent()
{
    QFETCH(QString, server);
    QFETCH(QString, executable);
    QFETCH(bool, answering);
    QProcess parent;
    // Its temporary directories, which it cannot remove when killed, go with this test's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), m_Dir.path());
    parent.setProcessEnvironment(environment);
    parent.start(BuildTree::path(ZARN_PRIVATE_SERVER_PARENT), {server});
    QVERIFY2(parent.waitForStarted(Timeout), qPrintable(parent.errorString()));
    const auto parentId = pid_t(parent.processId());
    if (answering) {
        QTRY_VERIFY_WITH_TIMEOUT(parent.state() == QProcess::NotRunning || parent.canReadLine(), Timeout);
        const QByteArray said = parent.readLine();
        QVERIFY2(said == "started\n", qPrintable(said + parent.readAll()));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(parent.state() == QProcess::NotRunning || runs(parentId, executable), Timeout);
    }
    QVERIFY(runs(parentId, executable));
    ::kill(parentId, SIGKILL);
    QVERIFY(parent.waitForFinished(Timeout));
    QTRY_VERIFY2_WITH_TIMEOUT(leftBehind().isEmpty(), qPrintable(leftBehind().join(QLatin1Char('\n'))), EndTimeout);
}

void TestPrivateServerProcesses::workersEndWithTheServer()
{
    if (ejabberdRun())
        QSKIP("Kamailio's cases run in the Prosody run");
    PrivateKamailio kamailio;
    QVERIFY(kamailio.addUser(QStringLiteral("alice"), QStringLiteral("alice-secret")));
    QString error;
    QVERIFY2(kamailio.start(&error), qPrintable(error));
    const auto main = pid_t(kamailio.processId());
    QVERIFY(!childrenOf(main).isEmpty());
    // The workers outlive a main process that dies without ending them, until the fixture stops.
    ::kill(main, SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(!kamailio.isRunning(), Timeout);
    QVERIFY(!leftBehind().isEmpty());
    kamailio.stop();
    QTRY_VERIFY2_WITH_TIMEOUT(leftBehind().isEmpty(), qPrintable(leftBehind().join(QLatin1Char('\n'))), EndTimeout);
}

void TestPrivateServerProcesses::endingProcessIsLeftUntilItEnds()
{
    int lifeline[2];
    QCOMPARE(::pipe(lifeline), 0);
    const pid_t ending = startEndingProcess(lifeline);
    ::close(lifeline[0]);
    auto endIt = qScopeGuard([&lifeline] { ::close(lifeline[1]); });
    QVERIFY(ending > 0);
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(ending), 'Z', Timeout);
    const QStringList left = leftBehind();
    QVERIFY2(left.join(QLatin1Char('\n')).contains(QString::number(ending)), qPrintable(left.join(QLatin1Char('\n'))));
    endIt.dismiss();
    ::close(lifeline[1]);
    QTRY_VERIFY2_WITH_TIMEOUT(leftBehind().isEmpty(), qPrintable(leftBehind().join(QLatin1Char('\n'))), EndTimeout);
}

QTEST_GUILESS_MAIN(TestPrivateServerProcesses)
#include "tst_private_server_processes.moc"
