#include "support/server_log.h"

#include <QTest>

#include <cstdio>

namespace {

constexpr int MaxLines = 300;
constexpr int MaxBytes = 48 * 1024;

// The last whole lines of the log, at most MaxLines of them and MaxBytes.
QByteArray tailOf(const QByteArray& log)
{
    int start = log.size();
    int lines = 0;
    // A log that ends in a line break: that break closes the last line.
    int search = log.endsWith('\n') ? log.size() - 2 : log.size() - 1;
    while (search >= 0 && lines < MaxLines) {
        const int newline = log.lastIndexOf('\n', search);
        if (log.size() - (newline + 1) > MaxBytes)
            break;
        start = newline + 1;
        ++lines;
        search = newline - 1;
        if (newline < 0)
            break;
    }
    // One line longer than that: its end.
    return start == log.size() ? log.right(MaxBytes) : log.mid(start);
}

} // namespace

void printLogTailIfFailed(const QString& server, const QByteArray& log)
{
    if (!QTest::currentTestFailed() || log.isEmpty())
        return;
    const QByteArray tail = tailOf(log);
    QByteArray text = "--- " + server.toUtf8() + "'s log";
    if (tail.size() < log.size())
        text += ", its last " + QByteArray::number(tail.count('\n')) + " lines";
    text += " ---\n" + tail + (tail.endsWith('\n') ? "" : "\n") + "--- end of " + server.toUtf8() + "'s log ---\n";
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}
