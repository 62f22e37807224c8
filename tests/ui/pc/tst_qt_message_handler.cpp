/*
 * Drives the Qt message handler with made-up contexts and texts and compares the log records that
 * come out. Plain messages, records encoded by the QML logger and the console text of web pages
 * are checked in this process through LogCapture. Cases that end the process run in a forked child
 * instead: an observer there writes each record to a pipe as separated fields, and the parent
 * rebuilds the records and reads the exit status. The handler is called directly except in the
 * last case, which installs it.
 */
#include "qt_message_handler.h"

#include "Utils/text/constants.h"
#include "libqml/items/qml_logger.h"
#include "support/log_capture.h"

#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using QML::Logger;
using Zu::Core::Logging::ApacheLogger;
using Zu::Core::Logging::Record;

namespace {

// The origin given in the message context. Encoded QML records name a different one, which shows
// whose origin ends up in the log.
const char ContextFile[] = "src/call_window.cpp";
const int ContextLine = 88;
const char ContextFunction[] = "void CallWindow::hangUp()";

// Control characters that the test texts do not contain; a message holding one would be split in
// the wrong place.
const char FieldSeparator = '\x1f';
const char RecordSeparator = '\x1e';

// The order of the six fields must match the indexes in deserialise. The separator at the end lets
// the parent divide the stream into records.
QByteArray serialise(const Record& record)
{
    const QStringList fields {QString::number(record.level), record.logger, record.file, QString::number(record.line),
        record.function, record.message};
    return fields.join(QLatin1Char(FieldSeparator)).toUtf8() + RecordSeparator;
}

Record deserialise(const QByteArray& bytes)
{
    // Empty parts are kept, so a record without a function name still has six fields.
    const QStringList fields = QString::fromUtf8(bytes).split(QLatin1Char(FieldSeparator));
    Record record;
    // Malformed input gives a default record instead of being dropped: it still counts in the
    // outcome, and the comparison of its fields then fails.
    if (fields.size() != 6)
        return record;
    record.level = fields.at(0).toInt();
    record.logger = fields.at(1);
    record.file = fields.at(2);
    record.line = fields.at(3).toInt();
    record.function = fields.at(4);
    record.message = fields.at(5);
    return record;
}

// A single write may take only part of the bytes, so it goes on from where the last one stopped.
// On an error it gives up, and the parent finds the record missing or cut short.
void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            return;
        done += written;
    }
}

struct ChildOutcome
{
    // Stays false when the pipe, the fork or the wait fails; status means something only when this
    // is true.
    bool forked = false;
    int status = 0;
    QList<Record> records;
};

// Runs body in a forked child whose log records come back through a pipe, since the child is
// expected to die before it could report in any other way.
ChildOutcome runInChild(const std::function<void()>& body)
{
    ChildOutcome outcome;
    int fds[2];
    if (::pipe(fds) != 0)
        return outcome;
    // Text still in the stdio buffers would be copied into the child by the fork and could be
    // printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return outcome;
    }
    // The child never leaves this branch. If body returns, _exit ends it with status 0, without
    // running exit handlers or the remaining tests.
    if (pid == 0) {
        ::close(fds[0]);
        // The test framework's crash handler would report the intended abort as a failure.
        std::signal(SIGABRT, SIG_DFL);
        const int out = fds[1];
        // Added after the fork, so the parent's logger is untouched. Each record goes straight to
        // the pipe without buffering and is therefore out before an abort.
        ApacheLogger::addObserver([out](const Record& record) { writeAll(out, serialise(record)); });
        body();
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray received;
    char buffer[4096];
    // Reads to the end of the pipe, which comes only once the parent's own writing end is closed
    // and the child is gone. Waiting for the child first could hang, with the child blocked on a
    // full pipe. A read interrupted by a signal is repeated.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, int(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    outcome.forked = ::waitpid(pid, &outcome.status, 0) == pid;
    // The separator after the last record leaves an empty piece at the end, which is skipped.
    for (const QByteArray& bytes : received.split(RecordSeparator))
        if (!bytes.isEmpty())
            outcome.records.append(deserialise(bytes));
    return outcome;
}

} // namespace

class TestQtMessageHandler : public QObject
{
    Q_OBJECT

private slots:
    void plainMessage_data();
    void plainMessage();
    void qmlRecordWrittenOnce_data();
    void qmlRecordWrittenOnce();
    void webPageConsoleIsThePagesOwnText_data();
    void webPageConsoleIsThePagesOwnText();
    void fatalMessageAborts_data();
    void fatalMessageAborts();
    void removedAsTheProcessExits();
};

void TestQtMessageHandler::plainMessage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // -1: nothing is written.
    QTest::addColumn<int>("level");

    // Debug and info share level 2, warnings are 3 and critical messages 4.
    QTest::newRow("debug") << int(QtDebugMsg) << QStringLiteral("debug text") << 2;
    QTest::newRow("warning") << int(QtWarningMsg) << QStringLiteral("warning text") << 3;
    QTest::newRow("critical") << int(QtCriticalMsg) << QStringLiteral("critical text") << 4;
    QTest::newRow("info") << int(QtInfoMsg) << QStringLiteral("info text") << 2;
    // Nine characters of the marker are not enough to make a record: the whole text is logged as
    // it stands, at level 3 from the message type and not at the 0 it contains.
    QTest::newRow("nine characters of the marker")
        << int(QtWarningMsg) << Constants::QmlLogMarker.left(9) + QStringLiteral(R"({"Level":0,"Message":"m"})") << 3;
}

void TestQtMessageHandler::plainMessage()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, level);

    LogCapture capture;
    const QMessageLogContext context(ContextFile, ContextLine, ContextFunction, "default");
    qtMessageHandler(QtMsgType(type), context, text);

    if (level < 0) {
        QVERIFY(capture.records().isEmpty());
        return;
    }
    QCOMPARE(capture.records().size(), 1);
    const Record& record = capture.records().first();
    QCOMPARE(record.logger, QStringLiteral("QtLogger"));
    QCOMPARE(record.level, level);
    QCOMPARE(record.message, text);
    QCOMPARE(record.file, QString::fromLatin1(ContextFile));
    QCOMPARE(record.line, ContextLine);
    QCOMPARE(record.function, QString::fromLatin1(ContextFunction));
}

// The message type varies while the encoded record stays the same, so all four rows expect the
// same result.
void TestQtMessageHandler::qmlRecordWrittenOnce_data()
{
    QTest::addColumn<int>("type");

    // console.log, console.warn, console.error and console.info.
    QTest::newRow("debug") << int(QtDebugMsg);
    QTest::newRow("warning") << int(QtWarningMsg);
    QTest::newRow("critical") << int(QtCriticalMsg);
    QTest::newRow("info") << int(QtInfoMsg);
}

void TestQtMessageHandler::qmlRecordWrittenOnce()
{
    QFETCH(int, type);

    Logger logger;
    const QString text = logger.encode(
        Logger::EWarning, QStringLiteral("from qml"), QStringLiteral("qrc:/qml/Dialer.qml"), 7, QStringLiteral("dial"));
    LogCapture capture;
    const QMessageLogContext context(ContextFile, ContextLine, ContextFunction, "qml");
    qtMessageHandler(QtMsgType(type), context, text);

    QCOMPARE(capture.records().size(), 1);
    const Record& record = capture.records().first();
    QCOMPARE(record.logger, QStringLiteral("QtLogger"));
    // The level comes from the record, not from the type: a critical message would be 4 by itself,
    // yet the encoded warning gives 3.
    QCOMPARE(record.level, 3);
    QCOMPARE(record.message, QStringLiteral("from qml"));
    // File, line and function also come from the record; those of the context are ignored.
    QCOMPARE(record.file, QStringLiteral("qrc:/qml/Dialer.qml"));
    QCOMPARE(record.line, 7);
    QCOMPARE(record.function, QStringLiteral("dial"));
}

void TestQtMessageHandler::webPageConsoleIsThePagesOwnText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    Logger logger;
    // Decoded, this text would appear as a fatal record from src/application.cpp. It has to come
    // out unchanged as the message.
    const QString forged = logger.encode(Logger::EFatal, QStringLiteral("signed out"),
        QStringLiteral("src/application.cpp"), 1, QStringLiteral("Application::quit"));
    QTest::newRow("a record of the program") << forged << forged;
    // Line breaks are written as backslash sequences, so the text stays on one log line.
    // Backslashes are doubled, which keeps a typed backslash and n distinct from a real line
    // break.
    QTest::newRow("lines of their own") << QStringLiteral("a\n2026-12-16 20:00:00,000 FATAL [AppLogger] b\r\\n")
                                        << QStringLiteral("a\\n2026-12-16 20:00:00,000 FATAL [AppLogger] b\\r\\\\n");
}

// A remote page's console.warn reaches the handler from the web engine: it is written as the page's
// text at the page's address, and never decoded into a record of any level and origin.
void TestQtMessageHandler::webPageConsoleIsThePagesOwnText()
{
    QFETCH(QString, text);
    QFETCH(QString, written);

    const char pageScript[] = "https://banner.example.org/ad.js";
    LogCapture capture;
    // There is no function name here, and the record is expected to have an empty one.
    const QMessageLogContext context(pageScript, 3, nullptr, "js");
    qtMessageHandler(QtWarningMsg, context, text);

    QCOMPARE(capture.records().size(), 1);
    const Record& record = capture.records().first();
    QCOMPARE(record.logger, QStringLiteral("QtLogger"));
    QCOMPARE(record.level, 3);
    QCOMPARE(record.message, written);
    QCOMPARE(record.file, QString::fromLatin1(pageScript));
    QCOMPARE(record.line, 3);
    QCOMPARE(record.function, QString());
}

void TestQtMessageHandler::fatalMessageAborts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("function");

    Logger logger;
    QTest::newRow("plain") << QStringLiteral("out of memory") << 5 << QStringLiteral("out of memory")
                           << QString::fromLatin1(ContextFile) << ContextLine << QString::fromLatin1(ContextFunction);
    // The record keeps its own level, 4 for an error, but the process must still abort because the
    // message type is fatal.
    QTest::newRow("QML record") << logger.encode(Logger::EError, QStringLiteral("qml gave up"),
        QStringLiteral("qrc:/qml/Main.qml"), 12, QStringLiteral("onCompleted"))
                                << 4 << QStringLiteral("qml gave up") << QStringLiteral("qrc:/qml/Main.qml") << 12
                                << QStringLiteral("onCompleted");
}

void TestQtMessageHandler::fatalMessageAborts()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(QString, message);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, function);

    // The handler does not return from a fatal message, so it is called in a child whose death can
    // be observed.
    const ChildOutcome outcome = runInChild([&text] {
        const QMessageLogContext context(ContextFile, ContextLine, ContextFunction, "default");
        qtMessageHandler(QtFatalMsg, context, text);
    });

    QVERIFY(outcome.forked);
    // Had the handler returned, the child would have exited normally with status 0.
    QVERIFY2(WIFSIGNALED(outcome.status), "the child returned from the handler");
    QCOMPARE(WTERMSIG(outcome.status), SIGABRT);

    // One record shows that the message was logged before the abort, and not a second time on the
    // way down.
    QCOMPARE(outcome.records.size(), 1);
    const Record& record = outcome.records.first();
    QCOMPARE(record.logger, QStringLiteral("QtLogger"));
    QCOMPARE(record.level, level);
    QCOMPARE(record.message, message);
    QCOMPARE(record.file, file);
    QCOMPARE(record.line, line);
    QCOMPARE(record.function, function);
}

namespace {

// Registered before the handler is installed, so the exit handlers run it after the logger's own
// hook: by then the handler must be gone, and a late message must not reach the logger.
void checkHandlerAtExit()
{
    // Installing null restores Qt's default handler and returns the one in place until now. The
    // exit status carries the finding to the parent: 3 if the handler was still installed, 0 if it
    // was gone.
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    qWarning("a message from an exit handler");
    ::_exit(current == qtMessageHandler ? 3 : 0);
}

} // namespace

void TestQtMessageHandler::removedAsTheProcessExits()
{
    // No other case installs the handler: the child registers its check before the logger's hook.
    const ChildOutcome outcome = runInChild([] {
        // Exit handlers run in reverse order of registration, so this one, registered first, runs
        // after those added by the installation.
        std::atexit(checkHandlerAtExit);
        installQtMessageHandler();
        qWarning("while running");
        // Unlike _exit, this runs the exit handlers. The check among them ends the process with
        // its own status, so control does not come back to runInChild.
        std::exit(0);
    });

    QVERIFY(outcome.forked);
    QVERIFY(WIFEXITED(outcome.status));
    QCOMPARE(WEXITSTATUS(outcome.status), 0);
    QStringList messages;
    for (const Record& record : outcome.records)
        messages.append(record.message);
    // Only the message sent while the handler was installed may arrive; the one from the exit
    // handler must be absent.
    QCOMPARE(messages, QStringList {QStringLiteral("while running")});
}

QTEST_MAIN(TestQtMessageHandler)
#include "tst_qt_message_handler.moc"
