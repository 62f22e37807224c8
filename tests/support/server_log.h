#pragma once

#include <QByteArray>
#include <QString>

// Writes the end of a test server's log to standard error when the current test function failed: the
// last lines only, so that a long run's log does not bury the failure. Straight to the stream, since
// the program under test may have replaced Qt's message handler (the whole-program tests' qWarning
// goes to the program's own log file). For cleanup(): QTest knows whether a test function failed only
// until that function's cleanup() has run, never in cleanupTestCase().
void printLogTailIfFailed(const QString& server, const QByteArray& log);
