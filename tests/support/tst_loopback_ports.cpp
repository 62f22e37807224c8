/*
 * Checks that LoopbackPorts hands out ports that can be bound, lie below the kernel's ephemeral
 * range and do not repeat, within one program and between two running at once. For the second
 * check the program starts itself again with ChildVariable set; main() then prints reserved ports
 * instead of running the cases, and the first program compares them with its own.
 */
#include "support/loopback_ports.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

namespace {

constexpr int Count = 500;
constexpr char ChildVariable[] = "ZARN_LOOPBACK_PORTS_CHILD";

int ephemeralStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    return range.open(QIODevice::ReadOnly) ? range.readAll().simplified().split(' ').value(0).toInt() : 32768;
}

} // namespace

class TestLoopbackPorts : public QObject
{
    Q_OBJECT

private slots:
    void reservedPortsAreFreeAndOutsideTheEphemeralRange();
    void anotherProgramGetsOtherPorts();
};

void TestLoopbackPorts::reservedPortsAreFreeAndOutsideTheEphemeralRange()
{
    LoopbackPorts ports;
    LoopbackPorts others;
    QSet<int> seen;
    for (int i = 0; i < 50; ++i) {
        const int tcp = ports.reserve(LoopbackPorts::Use::Tcp);
        const int both = others.reserve(LoopbackPorts::Use::TcpAndUdp);
        for (int port : {tcp, both}) {
            QVERIFY2(port > 0 && port < ephemeralStart(), qPrintable(QString::number(port)));
            QVERIFY2(!seen.contains(port), "a port reserved twice in one program");
            seen.insert(port);
        }
        // Both sockets close at the end of each pass; binding them shows that nothing else holds
        // the ports.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, quint16(tcp)));
        QUdpSocket udp;
        QVERIFY(udp.bind(QHostAddress::LocalHost, quint16(both)));
    }
    const int first = ports.reserveRun(10);
    // The run must start on an even port and share none of the hundred ports reserved singly
    // above.
    QCOMPARE(first % 2, 0);
    for (int port = first; port < first + 10; ++port)
        QVERIFY(!seen.contains(port));
}

void TestLoopbackPorts::anotherProgramGetsOtherPorts()
{
    // Enough that, picked at random without the shared lock, some would meet.
    LoopbackPorts held;
    QSet<int> mine;
    for (int i = 0; i < Count; ++i)
        mine.insert(held.reserve(LoopbackPorts::Use::Tcp));

    // `held` stays in scope until the child has ended, so both programs hold their reservations at
    // the same time.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    int theirs = 0;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        ++theirs;
        QVERIFY2(!mine.contains(line.toInt()), line.constData());
    }
    // Without the count, a child that printed nothing would pass.
    QCOMPARE(theirs, Count);
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Must come before the cases run: a child that ran them would start a child of its own.
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        LoopbackPorts ports;
        for (int i = 0; i < Count; ++i)
            printf("%d\n", ports.reserve(LoopbackPorts::Use::Tcp));
        return 0;
    }
    TestLoopbackPorts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loopback_ports.moc"
