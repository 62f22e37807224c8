#include "support/build_tree.h"
#include "support/leak_check.h"

#include <QProcess>
#include <QtTest>

// The chat-window tests check for leaks at a quiet point before they end, not at exit. Run as they
// are run (the same environment), that check must report a block lost in the chat's code while the
// page and the web engine run, fail the test that made it, and find nothing in a window that loses
// nothing.
class TestWindowLeakDetection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef ZARN_LEAK_CHECK
        QSKIP("needs the sanitizer build");
#endif
        QVERIFY2(qgetenv("LSAN_OPTIONS").contains("suppressions="), "the suppressions are not in use");
    }

    void cleanupTestCase()
    {
        ZARN_VERIFY_NO_LEAKS();
    }

    void chatPageCallLeak_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("reported");
        QTest::newRow("leak") << "leak" << true;
        QTest::newRow("clean") << "clean" << false;
    }

    void chatPageCallLeak()
    {
        QFETCH(QString, mode);
        QFETCH(bool, reported);

        QProcess window;
        window.setProcessChannelMode(QProcess::SeparateChannels);
        window.start(BuildTree::path(ZARN_LEAKING_CHAT_WINDOW), {mode});
        QVERIFY(window.waitForFinished(240000));
        const QByteArray output = window.readAllStandardOutput();
        const QByteArray errors = window.readAllStandardError();
        const QByteArray all = output + errors;
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        // The window did its part either way: the page's call arrived and the box was answered.
        QVERIFY2(output.contains("PASS   : LeakingChatWindow::pageCallsTheChat()"), all.constData());

        if (reported) {
            QVERIFY2(window.exitCode() != 0, all.constData());
            QVERIFY2(errors.contains("ERROR: LeakSanitizer: detected memory leaks"), all.constData());
            QVERIFY2(errors.contains("Direct leak of 4444 byte(s) in 1 object(s)"), all.constData());
            QVERIFY2(errors.contains("leakFromChatPage"), all.constData());
            QVERIFY2(output.contains("FAIL!  : LeakingChatWindow::cleanupTestCase()"), all.constData());
        } else {
            QVERIFY2(!errors.contains("LeakSanitizer"), all.constData());
            QVERIFY2(output.contains("PASS   : LeakingChatWindow::cleanupTestCase()"), all.constData());
            QCOMPARE(window.exitCode(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestWindowLeakDetection)
#include "tst_window_leak_detection.moc"
