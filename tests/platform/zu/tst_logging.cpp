/*
 * Checks the logging macros and the file back end behind them. A capture object observes the
 * records inside the process, while reading the log file back shows what reached the disk. The
 * back end is state shared by the whole process: tests that write files first put a configuration
 * in place, then call ReStart(), and stop logging before they end, since later tests expect to
 * begin with it stopped. Small helper functions wrap the macros that return early, assert or trace
 * a scope, so that their effect on control flow can be observed.
 */
#include "log_records.h"
#include "support/media_files.h"
#include "zu/core/logging/logging.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <clocale>
#include <sys/stat.h>
#include <thread>
#include <vector>

using Zu::Core::Logging::ApacheLogger;

namespace {

// Signals and slots need moc, and as these classes are defined in a source file, its output has to
// be included at the end of the same file.
class Sender : public QObject
{
    Q_OBJECT

signals:
    void changed(int value);
};

class Receiver : public QObject
{
    Q_OBJECT

public:
    int calls = 0;

public slots:
    void onChanged(int) { ++calls; }
};

// Tells whether guarded() got past its check. It keeps its value between calls, so the caller
// resets it first.
int guardedReached = 0;

void guarded(bool condition)
{
    ZU_ASSERT_RETURN(condition);
    ++guardedReached;
}

// The two results tell the ways out apart: -1 comes from the macro, 7 from the normal end.
int guardedValue(bool condition)
{
    ZU_ASSERT_RETURN_VALUE(condition, -1);
    return 7;
}

int asserted(bool condition)
{
    ZU_ASSERT(condition, "Checked here");
    return 7;
}

// The scope macro writes one record where it stands and one when the function is left, so "inside"
// lies between them.
void tracedScope()
{
    ZU_TRACE_SCOPE;
    ZU_LOG_INFO << "inside";
}

int formatted = 0;

// A streamed value that counts how often a record was actually built.
QString counted(const char* text)
{
    ++formatted;
    return QString::fromLatin1(text);
}

// Replaces any earlier content. A short write counts as failure; the file is closed by the
// destructor of QFile on return.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A missing file and an empty one both give an empty array, so tests that need the difference also
// ask QFile::exists().
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Closes the log file a test opened: a restart with logging off, which is then allowed again.
void stopFileLogging()
{
    // The switch takes effect at the restart, so it has to be set first. Setting it back
    // afterwards starts nothing; the next test has to call ReStart() itself.
    ApacheLogger::setLoggingEnabled(false);
    ApacheLogger::ReStart();
    ApacheLogger::setLoggingEnabled(true);
}

// Puts in place, in dir, a log configuration with the given logger lines whose appender writes bare
// messages to dir's "client.log"; that file's path, or empty when the configuration could not be placed.
QString installMessageLog(const QString& dir, const QString& loggers)
{
    const QString logFile = QDir(dir).filePath(QStringLiteral("client.log"));
    // The appender lines follow loggers directly, so that text has to end with a newline. arg()
    // replaces %1 and leaves %m and %n alone, as they have no digit; loggers must not contain a
    // percent sign followed by a digit.
    const QByteArray configuration = (loggers
        + QStringLiteral("log4j.appender.file=org.apache.log4j.FileAppender\n"
                         "log4j.appender.file.File=%1\n"
                         "log4j.appender.file.layout=org.apache.log4j.PatternLayout\n"
                         "log4j.appender.file.layout.ConversionPattern=%m%n\n"))
                                         .arg(logFile)
                                         .toUtf8();
    // The directories are passed with a closing slash, as in the other calls here. Source and
    // target are the same folder in this case.
    const QString slashed = dir + QLatin1Char('/');
    if (!writeFile(QDir(dir).filePath(ApacheLogger::configurationFileName()), configuration)
        || !ApacheLogger::CopyLogConfiguration(slashed, slashed))
        return QString();
    return logFile;
}

} // namespace

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void recordFields_data();
    void recordFields();
    void streamsValues();
    void checkedConnections_data();
    void checkedConnections();
    void uniqueConnectionMadeAgain_data();
    void uniqueConnectionMadeAgain();
    void traceScope();
    void failedPreconditions_data();
    void failedPreconditions();
    void copyWithoutConfiguration();
    void writesAndClearsLogFiles_data();
    void writesAndClearsLogFiles();
    void switchedOffWritesNoFile();
    void formatsOnlyRecordsThatGoSomewhere();
    void logFilesAreTheOwnersOnly();
    void recordsFromSeveralThreads();
    void shippedConfigurationBoundsTheLog();
};

void TestLogging::recordFields_data()
{
    QTest::addColumn<QString>("macro");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("logger");

    QTest::newRow("trace") << "trace" << 0 << "AppLogger";
    QTest::newRow("debug") << "debug" << 1 << "AppLogger";
    QTest::newRow("info") << "info" << 2 << "AppLogger";
    QTest::newRow("warning") << "warning" << 3 << "AppLogger";
    QTest::newRow("error") << "error" << 4 << "AppLogger";
    QTest::newRow("fatal") << "fatal" << 5 << "AppLogger";
    QTest::newRow("named logger") << "named" << 3 << "QtLogger";
}

void TestLogging::recordFields()
{
    QFETCH(QString, macro);
    QFETCH(int, level);
    QFETCH(QString, logger);

    LogCapture capture;
    // Each branch sets this on the source line of its logging statement. Splitting such a line in
    // two would make the comparison with record.line fail, which is why formatting is switched off
    // here.
    int line = 0;
    // clang-format off
    if (macro == QLatin1String("trace")) { line = __LINE__; ZU_LOG_TRACE << "value " << 42; }
    else if (macro == QLatin1String("debug")) { line = __LINE__; ZU_LOG_DEBUG << "value " << 42; }
    else if (macro == QLatin1String("info")) { line = __LINE__; ZU_LOG_INFO << "value " << 42; }
    else if (macro == QLatin1String("warning")) { line = __LINE__; ZU_LOG_WARNING << "value " << 42; }
    else if (macro == QLatin1String("error")) { line = __LINE__; ZU_LOG_ERROR << "value " << 42; }
    else if (macro == QLatin1String("fatal")) { line = __LINE__; ZU_LOG_FATAL << "value " << 42; }
    else { line = __LINE__; ZU_LOG_NAMED(3, "QtLogger") << "value " << 42; }
    // clang-format on

    QCOMPARE(capture.records().size(), 1);
    const auto& record = capture.records().first();
    QCOMPARE(record.file, QStringLiteral(__FILE__));
    QCOMPARE(record.line, line);
    // A substring is enough, because the signature around the name may be spelled differently from
    // compiler to compiler.
    QVERIFY2(record.function.contains(QLatin1String("TestLogging::recordFields")), qPrintable(record.function));
    QCOMPARE(record.level, level);
    QCOMPARE(record.logger, logger);
    QCOMPARE(record.message, QStringLiteral("value 42"));
}

void TestLogging::streamsValues()
{
    LogCapture capture;
    const QString text = QStringLiteral("\u00e9t\u00e9");
    // The values are chosen for their conversions: the space is a char that must not turn into a
    // number, true must appear as a word, and 4000000000 does not fit a signed 32-bit integer and
    // would come out negative if passed through one.
    ZU_LOG_INFO << text << ' ' << QByteArray("raw") << ' ' << 2.5 << ' ' << true << ' ' << quint32(4000000000u);
    // One record per statement, unquoted, without added spaces.
    QCOMPARE(capture.messages(), QStringList {QStringLiteral("\u00e9t\u00e9 raw 2.5 true 4000000000")});
}

void TestLogging::checkedConnections_data()
{
    // The number of arguments given to ZU_CONNECT: 3 for a functor, 4 for signatures as text, 5
    // for member functions with a connection type.
    QTest::addColumn<int>("arguments");
    QTest::addColumn<bool>("succeeds");

    for (int arguments : {3, 4, 5}) {
        QTest::addRow("%d arguments, connected", arguments) << arguments << true;
        QTest::addRow("%d arguments, failed", arguments) << arguments << false;
    }
}

void TestLogging::checkedConnections()
{
    QFETCH(int, arguments);
    QFETCH(bool, succeeds);

    Sender sender;
    Sender* noSender = nullptr;
    Receiver receiver;
    int functorCalls = 0;
    // Qt warns of each attempt; a failed unique connection is tried once more without uniqueness.
    if (!succeeds) {
        // Announced before the connection is attempted, as Qt Test requires. An announced message
        // that does not arrive fails the test as well, so the number is exact: 2 for five
        // arguments, otherwise 1.
        for (int attempt = 0; attempt < (arguments == 5 ? 2 : 1); ++attempt)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QObject::connect")));
    }

    LogCapture capture;
    QMetaObject::Connection connection;
    // The forms with function pointers are made to fail by a null sender. The form with signatures
    // fails by naming a signal that the class does not have.
    if (arguments == 3)
        connection
            = ZU_CONNECT(succeeds ? &sender : noSender, &Sender::changed, [&functorCalls](int) { ++functorCalls; });
    else if (arguments == 4)
        connection = ZU_CONNECT(
            &sender, succeeds ? SIGNAL(changed(int)) : SIGNAL(missing(int)), &receiver, SLOT(onChanged(int)));
    else
        connection = ZU_CONNECT(
            succeeds ? &sender : noSender, &Sender::changed, &receiver, &Receiver::onChanged, Qt::UniqueConnection);

    QCOMPARE(bool(connection), succeeds);
    if (succeeds) {
        QCOMPARE(capture.records().size(), 0);
        emit sender.changed(1);
        // Each form uses one of the two counters, so the sum fits them all. Sender and receiver
        // live in the same thread, so the call has been made by the time emit returns.
        QCOMPARE(functorCalls + receiver.calls, 1);
        return;
    }
    // A single record is expected even for five arguments, where Qt is asked twice.
    QCOMPARE(capture.records().size(), 1);
    const auto& record = capture.records().first();
    QCOMPARE(record.message, QStringLiteral("___connect%1_check___ failed").arg(arguments));
    QCOMPARE(record.level, 4);
    QCOMPARE(record.logger, QStringLiteral("AppLogger"));
    QCOMPARE(record.file, QStringLiteral(__FILE__));
    QVERIFY(record.function.contains(QLatin1String("checkedConnections")));
}

void TestLogging::uniqueConnectionMadeAgain_data()
{
    QTest::addColumn<bool>("bySignature");
    QTest::addColumn<bool>("queued");

    QTest::newRow("member function") << false << false;
    QTest::newRow("member function, queued") << false << true;
    QTest::newRow("signature") << true << false;
}

void TestLogging::uniqueConnectionMadeAgain()
{
    QFETCH(bool, bySignature);
    QFETCH(bool, queued);

    Sender sender;
    Receiver receiver;
    // UniqueConnection is a flag that is combined with the actual type. The cast is needed because
    // combining the values yields an integer.
    const auto type = Qt::ConnectionType((queued ? Qt::QueuedConnection : Qt::AutoConnection) | Qt::UniqueConnection);
    const auto connectOnce = [&] {
        return bySignature ? ZU_CONNECT(&sender, SIGNAL(changed(int)), &receiver, SLOT(onChanged(int)), type)
                           : ZU_CONNECT(&sender, &Sender::changed, &receiver, &Receiver::onChanged, type);
    };
    LogCapture capture;
    QVERIFY(connectOnce());
    // Made again, the connection is there already: connect answers no connection, as Qt does, and
    // that is no failure.
    QVERIFY(!connectOnce());
    QVERIFY(!connectOnce());
    QCOMPARE(capture.records().size(), 0);

    // Still exactly one connection, of the type first asked for.
    emit sender.changed(1);
    // A queued call waits for the event loop, so nothing has arrived yet. The direct one has
    // already run.
    QCOMPARE(receiver.calls, queued ? 0 : 1);
    QTRY_COMPARE(receiver.calls, 1);
    emit sender.changed(2);
    QTRY_COMPARE(receiver.calls, 2);
    // QTRY_COMPARE stops as soon as the count is 2. Handling the remaining events gives a surplus
    // connection the chance to push it beyond that.
    QCoreApplication::processEvents();
    QCOMPARE(receiver.calls, 2);
}

void TestLogging::traceScope()
{
    LogCapture capture;
    tracedScope();
    QCOMPARE(recordTexts(capture), (QStringList {"0|Enter", "2|inside", "0|Exit"}));
    // The record written on leaving has to name the traced function too, not the code that writes
    // it.
    for (const auto& record : capture.records()) {
        QVERIFY2(record.function.contains(QLatin1String("tracedScope")), qPrintable(record.function));
        QCOMPARE(record.logger, QStringLiteral("AppLogger"));
    }
}

void TestLogging::failedPreconditions_data()
{
    QTest::addColumn<QString>("macro");
    QTest::addColumn<bool>("condition");
    QTest::addColumn<QStringList>("expected");
    // What the call yields: for "return" the number of times the code behind the check was
    // reached, otherwise the returned value.
    QTest::addColumn<int>("result");

    QTest::newRow("return, holds") << "return" << true << QStringList() << 1;
    QTest::newRow("return, fails") << "return" << false
                                   << QStringList {"4|condition failed. Returning from failed assertion"} << 0;
    QTest::newRow("return value, holds") << "return value" << true << QStringList() << 7;
    QTest::newRow("return value, fails")
        << "return value" << false
        << QStringList {"4|condition failed. Returning from failed assertion with return value"} << -1;
    // A plain assertion reports and goes on.
    QTest::newRow("assert, holds") << "assert" << true << QStringList() << 7;
    QTest::newRow("assert, fails") << "assert" << false
                                   << QStringList {"4|Assertion 'condition' failed: Checked here", "backtrace"} << 7;
}

void TestLogging::failedPreconditions()
{
    QFETCH(QString, macro);
    QFETCH(bool, condition);
    QFETCH(QStringList, expected);
    QFETCH(int, result);

    LogCapture capture;
    int returned = 0;
    if (macro == QLatin1String("return")) {
        // Reset so that an earlier row does not add to the count of this one.
        guardedReached = 0;
        guarded(condition);
        returned = guardedReached;
    } else if (macro == QLatin1String("return value")) {
        returned = guardedValue(condition);
    } else {
        returned = asserted(condition);
    }
    QCOMPARE(recordTexts(capture), expected);
    QCOMPARE(returned, result);
}

// The install folder is empty. The copy has to answer false and must not leave a file in the data
// folder.
void TestLogging::copyWithoutConfiguration()
{
    QTemporaryDir install;
    QTemporaryDir data;
    QVERIFY(!ApacheLogger::CopyLogConfiguration(install.path() + QLatin1Char('/'), data.path() + QLatin1Char('/')));
    QVERIFY(!QFile::exists(QDir(data.path()).filePath(ApacheLogger::configurationFileName())));
}

void TestLogging::writesAndClearsLogFiles_data()
{
    QTest::addColumn<bool>("keepLogging");

    QTest::newRow("stop logging") << false;
    QTest::newRow("keep logging") << true;
}

void TestLogging::writesAndClearsLogFiles()
{
    QFETCH(bool, keepLogging);

    QTemporaryDir temp;
    QDir root(temp.path());
    QVERIFY(root.mkpath(QStringLiteral("install")));
    // Creates data/logs on the way. The file put into the nested folder shows that clearing
    // reaches below the top level.
    QVERIFY(root.mkpath(QStringLiteral("data/logs/older")));
    const QString installDir = root.filePath(QStringLiteral("install"));
    const QString dataDir = root.filePath(QStringLiteral("data"));
    const QString logFile = root.filePath(QStringLiteral("data/logs/client.log"));
    const QString olderFile = root.filePath(QStringLiteral("data/logs/older/client.1.log"));
    QVERIFY(writeFile(olderFile, "rolled over\n"));

    // The pattern writes level, logger name and message, so a line of the file shows all three.
    // Only %1 is filled in by arg().
    const QByteArray configuration = QStringLiteral("log4j.rootLogger=TRACE, file\n"
                                                    "log4j.appender.file=org.apache.log4j.FileAppender\n"
                                                    "log4j.appender.file.File=%1\n"
                                                    "log4j.appender.file.Encoding=UTF-8\n"
                                                    "log4j.appender.file.layout=org.apache.log4j.PatternLayout\n"
                                                    "log4j.appender.file.layout.ConversionPattern=%p %c %m%n\n")
                                         .arg(logFile)
                                         .toUtf8();
    QVERIFY(writeFile(QDir(installDir).filePath(ApacheLogger::configurationFileName()), configuration));

    QVERIFY(ApacheLogger::CopyLogConfiguration(installDir + QLatin1Char('/'), dataDir + QLatin1Char('/')));
    QCOMPARE(readFile(QDir(dataDir).filePath(ApacheLogger::configurationFileName())), configuration);

    // The back end must not depend on the locale for non-ASCII text: run it under the plainest one.
    const QByteArray previousLocale = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    // Runs on every way out, including the early return of a failed check, so that the plain
    // locale does not carry over into later tests.
    const auto restoreLocale = qScopeGuard([&previousLocale] { std::setlocale(LC_CTYPE, previousLocale.constData()); });

    // Takes no path, so the configuration has to be copied into place first.
    ApacheLogger::ReStart();
    QVERIFY(ApacheLogger::isStarted());
    ZU_LOG_WARNING << "first record";
    ZU_LOG_NAMED(2, "QtLogger") << "from Qt";
    // Names and texts of other people are not ASCII; the file is UTF-8 whatever the locale.
    ZU_LOG_TRACE << QStringLiteral("caf\u00e9 \u96fb\u8a71");
    // The file is read while logging is still running, so each record has to be on disk when its
    // statement ends.
    QCOMPARE(QString::fromUtf8(readFile(logFile)),
        QStringLiteral("WARN AppLogger first record\nINFO QtLogger from Qt\nTRACE AppLogger caf\u00e9 \u96fb\u8a71\n"));

    const QString previousDir = QDir::currentPath();
    // clearLogs() is given no folder either. It is called with the data folder as the current
    // directory, so that "logs" lies directly below it.
    QVERIFY(QDir::setCurrent(dataDir));
    ApacheLogger::clearLogs(keepLogging);
    QCOMPARE(ApacheLogger::isStarted(), keepLogging);
    QVERIFY(!QFile::exists(olderFile));
    // Restarting may open a fresh file at once; nothing old is left in it.
    QCOMPARE(readFile(logFile), QByteArray());

    ZU_LOG_WARNING << "after clearing";
    QCOMPARE(readFile(logFile), keepLogging ? QByteArray("WARN AppLogger after clearing\n") : QByteArray());
    // Needed beside the comparison of contents: without logging, the empty result above must come
    // from a file that does not exist.
    QCOMPARE(QFile::exists(logFile), keepLogging);

    // In the row that keeps logging the back end is still running here. It is stopped before the
    // current directory changes back.
    ApacheLogger::clearLogs(false);
    QVERIFY(QDir::setCurrent(previousDir));
    QVERIFY(!ApacheLogger::isStarted());
}

void TestLogging::switchedOffWritesNoFile()
{
    QTemporaryDir temp;
    const QString logFile = installMessageLog(temp.path(), QStringLiteral("log4j.rootLogger=TRACE, file\n"));
    QVERIFY(!logFile.isEmpty());
    // Declared after the temporary folder and so destroyed before it: the log file is closed
    // before the folder is removed.
    const auto restore = qScopeGuard(&stopFileLogging);

    ApacheLogger::setLoggingEnabled(false);
    ApacheLogger::ReStart();
    // The configuration in place is valid, so the switch alone keeps the back end from starting.
    QVERIFY(!ApacheLogger::isStarted());
    ZU_LOG_ERROR << "not written";
    // Not even an empty file may appear.
    QVERIFY(!QFile::exists(logFile));

    ApacheLogger::setLoggingEnabled(true);
    ApacheLogger::ReStart();
    QVERIFY(ApacheLogger::isStarted());
    ZU_LOG_ERROR << "written";
    QCOMPARE(readFile(logFile), QByteArray("written\n"));

    // Switching off again closes the file: later records do not reach it.
    ApacheLogger::setLoggingEnabled(false);
    ApacheLogger::ReStart();
    ZU_LOG_ERROR << "after switching off";
    QCOMPARE(readFile(logFile), QByteArray("written\n"));
}

void TestLogging::formatsOnlyRecordsThatGoSomewhere()
{
    QTemporaryDir temp;
    // Two thresholds: INFO in general, TRACE for the logger "Chatty". A trace record thus passes
    // or not depending on its logger.
    const QString logFile
        = installMessageLog(temp.path(), QStringLiteral("log4j.rootLogger=INFO, file\nlog4j.logger.Chatty=TRACE\n"));
    QVERIFY(!logFile.isEmpty());
    const auto stop = qScopeGuard(&stopFileLogging);

    // Not started: nothing is formatted at any level.
    formatted = 0;
    ZU_LOG_ERROR << counted("nowhere");
    QCOMPARE(formatted, 0);

    ApacheLogger::ReStart();
    QVERIFY(ApacheLogger::isStarted());
    QVERIFY(!ApacheLogger::isEnabledFor(Zu::Core::Logging::Trace, "AppLogger"));
    QVERIFY(ApacheLogger::isEnabledFor(Zu::Core::Logging::Info, "AppLogger"));
    ZU_LOG_TRACE << counted("trace");
    ZU_LOG_DEBUG << counted("debug");
    // The streamed arguments must not even be evaluated when the level is off: counted() would
    // have raised this to 2.
    QCOMPARE(formatted, 0);
    ZU_LOG_INFO << counted("info");
    ZU_LOG_NAMED(Zu::Core::Logging::Trace, "Chatty") << counted("chatty trace");
    // One for the info record and one for the trace record of "Chatty", which passes by its own
    // lower threshold.
    QCOMPARE(formatted, 2);
    // A statement form that must stay one statement under an unbraced if / else.
    if (formatted == 2)
        ZU_LOG_TRACE << counted("skipped");
    else
        QFAIL("the else went to the logging statement");
    QCOMPARE(readFile(logFile), QByteArray("info\nchatty trace\n"));

    // An observer sees every level, so the records are built for it.
    {
        LogCapture capture;
        ZU_LOG_TRACE << counted("observed");
        QCOMPARE(formatted, 3);
        QCOMPARE(capture.count(Zu::Core::Logging::Trace, QStringLiteral("observed")), 1);
    }
    // With the observer gone the threshold decides again, so the count stays at 3.
    ZU_LOG_TRACE << counted("unobserved");
    QCOMPARE(formatted, 3);
}

void TestLogging::logFilesAreTheOwnersOnly()
{
    QTemporaryDir temp;
    const QString logFile = installMessageLog(temp.path(), QStringLiteral("log4j.rootLogger=INFO, file\n"));
    QVERIFY(!logFile.isEmpty());
    const auto stop = qScopeGuard(&stopFileLogging);
    // Made by the user's default mode, then opened again by a restart: both end up private.
    QVERIFY(writeFile(logFile, QByteArray()));
    // Read access for others is added explicitly, so the outcome does not depend on the default
    // mode of the user running the test.
    QVERIFY(QFile::setPermissions(logFile, QFile::permissions(logFile) | QFile::ReadOther | QFile::ReadGroup));
    ApacheLogger::ReStart();
    ZU_LOG_ERROR << "private";
    QCOMPARE(readFile(logFile), QByteArray("private\n"));
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(logFile).constData(), &status), 0);
    // The mask drops the bits for the file type. What remains must be read and write for the owner
    // and nothing else.
    QCOMPARE(status.st_mode & 0777, mode_t(0600));
}

void TestLogging::recordsFromSeveralThreads()
{
    QTemporaryDir temp;
    const QString logFile = installMessageLog(temp.path(), QStringLiteral("log4j.rootLogger=INFO, file\n"));
    QVERIFY(!logFile.isEmpty());
    const auto stop = qScopeGuard(&stopFileLogging);
    ApacheLogger::ReStart();
    QVERIFY(ApacheLogger::isStarted());

    const int threadCount = 4;
    const int recordsPerThread = 300;
    // Starts at the full number instead of being raised by the threads; otherwise the loop below
    // could find 0 and end before they had begun.
    std::atomic<int> running {threadCount};
    std::vector<std::thread> writers;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because it changes as the loop goes on; the counter is shared by
        // reference and has to outlive the threads.
        writers.emplace_back([t, &running] {
            for (int r = 0; r < recordsPerThread; ++r)
                ZU_LOG_INFO << "thread " << t << " record " << r;
            --running;
        });
    }
    // Meanwhile the GUI thread restarts the back end and an observer comes and goes.
    while (running > 0) {
        const int handle = ApacheLogger::addObserver([](const Zu::Core::Logging::Record&) {});
        ApacheLogger::ReStart();
        ApacheLogger::removeObserver(handle);
    }
    // All writers have to be finished before the file is read, and a std::thread must be joined
    // before it is destroyed.
    for (std::thread& writer : writers)
        writer.join();

    QStringList expected;
    for (int t = 0; t < threadCount; ++t)
        for (int r = 0; r < recordsPerThread; ++r)
            expected.append(QStringLiteral("thread %1 record %2").arg(t).arg(r));
    QStringList lines = QString::fromUtf8(readFile(logFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), expected.size());
    // Threads interleave in any order, so both lists are sorted alike. A lost, doubled or broken
    // line still shows: 4 * 300 = 1200 distinct lines are expected.
    lines.sort();
    expected.sort();
    QCOMPARE(lines, expected);
}

// Whatever a fault writes, the shipped configuration keeps the log to a few files of a fixed size,
// all private to the user. Its size limit is scaled down here so that the test rolls over quickly.
void TestLogging::shippedConfigurationBoundsTheLog()
{
    QString shipped
        = QString::fromUtf8(readFile(QDir(MediaFiles::binDirectory()).filePath(ApacheLogger::configurationFileName())));
    // With (?m) the anchors match at each line, so exactly this one setting is replaced and the
    // rest of the configuration is tested as shipped.
    const QRegularExpression maxSize(QStringLiteral("(?m)^log4j\\.appender\\.file\\.MaxFileSize=.*$"));
    const QRegularExpressionMatch backups
        = QRegularExpression(QStringLiteral("(?m)^log4j\\.appender\\.file\\.MaxBackupIndex=(\\d+)$")).match(shipped);
    QVERIFY(shipped.contains(maxSize));
    QVERIFY(backups.hasMatch());
    // The backups plus the file being written: an index of 3, for example, allows 4 files.
    const int maxFiles = backups.captured(1).toInt() + 1;
    QVERIFY(maxFiles <= 10);
    // The same size as the 16KB put into the configuration below; the two have to be changed
    // together.
    const qint64 limit = 16 * 1024;
    shipped.replace(maxSize, QStringLiteral("log4j.appender.file.MaxFileSize=16KB"));

    QTemporaryDir temp;
    QDir root(temp.path());
    QVERIFY(root.mkpath(QStringLiteral("install")));
    QVERIFY(root.mkpath(QStringLiteral("data/logs")));
    const QString installDir = root.filePath(QStringLiteral("install"));
    const QString dataDir = root.filePath(QStringLiteral("data"));
    QVERIFY(writeFile(QDir(installDir).filePath(ApacheLogger::configurationFileName()), shipped.toUtf8()));
    QVERIFY(ApacheLogger::CopyLogConfiguration(installDir + QLatin1Char('/'), dataDir + QLatin1Char('/')));
    const QString previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dataDir));
    // Logging stops while the data folder is still current, then the old directory returns. Both
    // happen before the temporary folder is removed.
    const auto restore = qScopeGuard([&previousDir] {
        stopFileLogging();
        QDir::setCurrent(previousDir);
    });
    ApacheLogger::ReStart();
    QVERIFY(ApacheLogger::isStarted());

    const QString line(100, QLatin1Char('x'));
    // Enough for three times the permitted total, so the oldest files have to be dropped. With 4
    // files that is 3 * 4 * 16384 / 100 = 1966 records, and each line is longer than the 100
    // characters counted.
    const int records = int(3 * maxFiles * limit / line.size());
    for (int i = 0; i < records; ++i)
        ZU_LOG_DEBUG << i << line;
    ZU_LOG_DEBUG << "the last record";

    const QFileInfoList files = QDir(QDir(dataDir).filePath(QStringLiteral("logs"))).entryInfoList(QDir::Files);
    QCOMPARE(files.size(), maxFiles);
    qint64 total = 0;
    for (const QFileInfo& file : files) {
        // One record may cross the limit before the file rolls over.
        QVERIFY2(file.size() <= limit + 1024, qPrintable(file.fileName()));
        total += file.size();
    }
    // Files made by a rollover take the user's default mode; no one else reaches them through the folder.
    struct stat status;
    QCOMPARE(::stat("logs", &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0700));
    // The file being written may have just been started, so the lower bound counts the others
    // alone, each of them full.
    QVERIFY(total >= (maxFiles - 1) * limit);
    // What gets dropped has to be the oldest part: the newest record is in the current file.
    QVERIFY(readFile(QStringLiteral("logs/client.log")).contains("the last record"));
}

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
