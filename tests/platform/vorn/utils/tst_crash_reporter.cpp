/*
 * Tests the crash reporter at two levels: whether it takes over the signal handlers of the test
 * process and gives them back, and what a real crash leaves on disk. The handler tests compare
 * snapshots of the process-wide handlers taken before, during and after a reporter's life. The
 * crash test starts a separate peer program that dies from a signal, then waits for the JSON
 * record and the dump that appear under a temporary data directory. Both files are matched to the
 * peer by its process id, and the record must hold what is needed to start the peer again.
 */
#include "support/build_tree.h"
#include "vorn/utils/crash_handling/crash_reporter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

using Vorn::Utils::CrashHandling::CrashReporter;

namespace {

// The order matters: currentHandlers() fills its list in this order, so the same index in two
// snapshots means the same signal.
const int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// The handler functions for the fatal signals, in kFatalSignals order.
QVector<void*> currentHandlers()
{
    QVector<void*> handlers;
    for (int signalNumber : kFatalSignals) {
        struct sigaction action
        {
        };
        // With a null new action the call only reads the present one and changes nothing. Where
        // sa_handler and sa_sigaction share storage, as on Linux, the stored address identifies
        // the handler in either style.
        sigaction(signalNumber, nullptr, &action);
        handlers.append(reinterpret_cast<void*>(action.sa_handler));
    }
    return handlers;
}

// Writes the same small script whatever the permissions, so two files made here differ only in
// their mode. The permissions are set explicitly afterwards and so do not depend on the umask.
void writeFile(const QString& path, QFileDevice::Permissions permissions)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

const QFileDevice::Permissions kExecutable
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeUser;
const QFileDevice::Permissions kNotExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A file that cannot be opened or parsed gives an empty object. Callers then read default values,
// and their comparisons fail, instead of having to handle an error here.
QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// Handlers belong to the whole process, so a test that arms a reporter here must also see the old
// handlers back before it ends. Actual crashes happen only in a child process.
class TestCrashReporter : public QObject
{
    Q_OBJECT

private slots:
    void installDependsOnExecutables_data();
    void installDependsOnExecutables();
    void destroyingTheArmedReporterRestoresHandlers();
    void crashLeavesRecord_data();
    void crashLeavesRecord();
};

// One row in which both programs can be run, then rows that spoil exactly one of them. Each
// spoiled row must refuse the installation, so neither program is optional.
void TestCrashReporter::installDependsOnExecutables_data()
{
    QTest::addColumn<QString>("service"); // "missing", "plain", "directory" or "executable"
    QTest::addColumn<QString>("reporter");
    QTest::addColumn<bool>("installed");

    QTest::newRow("both executable") << "executable"
                                     << "executable" << true;
    QTest::newRow("service missing") << "missing"
                                     << "executable" << false;
    QTest::newRow("service not executable") << "plain"
                                            << "executable" << false;
    QTest::newRow("service is a directory") << "directory"
                                            << "executable" << false;
    QTest::newRow("reporter missing") << "executable"
                                      << "missing" << false;
    QTest::newRow("reporter not executable") << "executable"
                                             << "plain" << false;
}

// Builds the two paths as the row describes, then checks the return value and the handlers
// together: a refused installation must leave every handler as it was, an accepted one must change
// all of them.
void TestCrashReporter::installDependsOnExecutables()
{
    QFETCH(QString, service);
    QFETCH(QString, reporter);
    QFETCH(bool, installed);

    QTemporaryDir dir;
    auto make = [&dir](const QString& name, const QString& kind) {
        const QString path = dir.filePath(name);
        if (kind == QLatin1String("executable"))
            writeFile(path, kExecutable);
        else if (kind == QLatin1String("plain"))
            writeFile(path, kNotExecutable);
        else if (kind == QLatin1String("directory"))
            QDir().mkpath(path);
        // The path is returned for "missing" as well, where nothing was created, so the reporter
        // is given a name that does not exist.
        return path;
    };
    const QString servicePath = make(QStringLiteral("ZarnCrashService"), service);
    const QString reporterPath = make(QStringLiteral("crashreporter"), reporter);

    // Taken before the reporter exists; the inner block ends its life, so the last comparison sees
    // what its destructor has put back.
    const QVector<void*> before = currentHandlers();
    {
        CrashReporter crashReporter;
        crashReporter.setCrashReporterExe(reporterPath);
        QCOMPARE(
            crashReporter.installExceptionHandler(servicePath, dir.filePath(QStringLiteral("crashes"))), installed);
        const QVector<void*> armed = currentHandlers();
        for (int i = 0; i < armed.size(); ++i)
            QCOMPARE(armed.at(i) != before.at(i), installed);
    }
    QCOMPARE(currentHandlers(), before);
}

// Two reporters are armed one after the other, and the handlers may go back only when the one
// armed last is destroyed. They are held by pointer so that the older one can be destroyed first.
void TestCrashReporter::destroyingTheArmedReporterRestoresHandlers()
{
    QTemporaryDir dir;
    const QString executable = dir.filePath(QStringLiteral("tool"));
    writeFile(executable, kExecutable);
    const QVector<void*> before = currentHandlers();

    auto first = std::make_unique<CrashReporter>();
    auto second = std::make_unique<CrashReporter>();
    first->setCrashReporterExe(executable);
    second->setCrashReporterExe(executable);
    QVERIFY(first->installExceptionHandler(executable, dir.path()));
    const QVector<void*> armed = currentHandlers();
    QVERIFY(second->installExceptionHandler(executable, dir.path()));
    // Arming the second reporter leaves the same function addresses in place, so the handlers are
    // shared by the instances and do not belong to one of them.
    QCOMPARE(currentHandlers(), armed);

    // The first one was replaced: it must not take the second one's handlers down.
    first.reset();
    QCOMPARE(currentHandlers(), armed);
    second.reset();
    // These are the handlers from before the first reporter. Had the second one remembered the
    // first one's handlers as the earlier ones, they would still be set here.
    QCOMPARE(currentHandlers(), before);
}

void TestCrashReporter::crashLeavesRecord_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("signalNumber");

    // Two rows expect SIGSEGV but pass different modes to the peer, so both ways of dying must be
    // recorded with the same signal number.
    QTest::newRow("segmentation fault") << "segv-fault" << int(SIGSEGV);
    QTest::newRow("abort") << "abort" << int(SIGABRT);
    QTest::newRow("SIGSEGV") << "segv" << int(SIGSEGV);
    QTest::newRow("SIGBUS") << "bus" << int(SIGBUS);
    QTest::newRow("SIGFPE") << "fpe" << int(SIGFPE);
    QTest::newRow("SIGILL") << "ill" << int(SIGILL);
}

void TestCrashReporter::crashLeavesRecord()
{
    QFETCH(QString, mode);
    QFETCH(int, signalNumber);

    QTemporaryDir home;
    const QString application = QStringLiteral("Crash Peer %1").arg(mode);
    const QString buildVersion = QStringLiteral("9.%1.0.1").arg(signalNumber);
    // The blank inside an argument and the non-ASCII letters must come through the crash and the
    // JSON unchanged, without splitting or re-encoding.
    const QStringList restartArguments {
        QStringLiteral("--zarn:abc"), QStringLiteral("two words"), QStringLiteral("Grüße"), QString()};
    // Follows from XDG_DATA_HOME, set below, and the application name. For the mode "abort" it
    // ends in "data/Crash Peer abort/crashes", so the path contains blanks too.
    const QString crashDirectory
        = QDir(home.path()).filePath(QLatin1String("data/") + application + QLatin1String("/crashes"));

    QProcess peer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home.path()).filePath(QStringLiteral("data")));
    peer.setProcessEnvironment(environment);
    // A second is allowed on either side because the record's time may hold whole seconds only: a
    // crash at 12:00:05.7 written as 12:00:05 would otherwise seem to come before the start.
    const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-1);
    // The first five arguments steer the peer itself. Only those after them may turn up in the
    // record as restart arguments.
    peer.start(BuildTree::path(ZARN_CRASH_PEER),
        QStringList {
            mode, BuildTree::path(ZARN_CRASH_REPORTER), BuildTree::path(ZARN_CRASH_SERVICE), buildVersion, application}
            + restartArguments);
    QVERIFY(peer.waitForStarted());
    // Read while the peer runs, since QProcess gives 0 once the process has ended.
    const qint64 pid = peer.processId();
    QVERIFY(peer.waitForFinished(60000));
    // The peer has to die from its signal; a handler that ended it with a normal exit would fail
    // here.
    QCOMPARE(peer.exitStatus(), QProcess::CrashExit);

    // The reporter outlives the peer: wait for its record.
    const QString suffix = QStringLiteral("-%1.json").arg(pid);
    QStringList records;
    // The listing is repeated at each try, and the last one stays in records. The file is read as
    // soon as it is listed, so it must be complete by the time it bears its final name.
    QTRY_VERIFY_WITH_TIMEOUT(
        !(records = QDir(crashDirectory).entryList({QLatin1Char('*') + suffix}, QDir::Files)).isEmpty(), 30000);
    QCOMPARE(records.size(), 1);
    const QDateTime finished = QDateTime::currentDateTimeUtc().addSecs(1);

    const QJsonObject record = readJson(QDir(crashDirectory).filePath(records.first()));
    const QDateTime time = QDateTime::fromString(record.value(QStringLiteral("time")).toString(), Qt::ISODate);
    QVERIFY2(time.isValid() && time >= started && time <= finished, qPrintable(time.toString(Qt::ISODate)));
    QCOMPARE(record.value(QStringLiteral("signal")).toInt(), signalNumber);
    QCOMPARE(record.value(QStringLiteral("buildVersion")).toString(), buildVersion);
    const QJsonObject restart = record.value(QStringLiteral("restart")).toObject();
    // Both sides are made canonical, so symbolic links on the way to the build directory do not
    // count as a difference.
    QCOMPARE(QFileInfo(restart.value(QStringLiteral("program")).toString()).canonicalFilePath(),
        QFileInfo(BuildTree::path(ZARN_CRASH_PEER)).canonicalFilePath());
    QStringList arguments;
    for (const QJsonValue& argument : restart.value(QStringLiteral("arguments")).toArray())
        arguments.append(argument.toString());
    QCOMPARE(arguments, restartArguments);

    // The service ran while the peer still existed.
    const QString id = QFileInfo(records.first()).completeBaseName();
    // Record and dump share their base name: "x-4242.json" belongs to "x-4242.dump". Only the last
    // suffix is cut, so dots earlier in the name survive.
    QCOMPARE(record.value(QStringLiteral("dump")).toString(), id + QStringLiteral(".dump"));
    QFile dumpFile(QDir(crashDirectory).filePath(id + QStringLiteral(".dump")));
    QVERIFY(dumpFile.open(QIODevice::ReadOnly));
    const QString dump = QString::fromUtf8(dumpFile.readAll());
    const QString peerPath = QFileInfo(BuildTree::path(ZARN_CRASH_PEER)).canonicalFilePath();
    // The path is filled in last, so a percent sign followed by a digit in it is not taken for a
    // placeholder.
    QVERIFY(
        dump.startsWith(QStringLiteral("pid=%1\nsignal=%2\nprogram=%3\n").arg(pid).arg(signalNumber).arg(peerPath)));
    const int maps = dump.indexOf(QStringLiteral("[maps]\n"));
    QVERIFY(maps > 0);
    // The search starts at the map section because the program path already stands in the header,
    // where finding it would prove nothing about the map.
    QVERIFY2(dump.indexOf(peerPath, maps) > maps, "the memory map lists the program");
}

QTEST_GUILESS_MAIN(TestCrashReporter)
#include "tst_crash_reporter.moc"
