/*
 * Checks how a renderer process limit of one gets into the web engine's flags: first as a plain
 * function from flags to flags, run over a table of rows, then through the environment variable
 * that apply() reads and rewrites. That variable belongs to the whole process, so the second check
 * sets its own starting value and unsets it at the end.
 */
#include "web_engine_processes.h"
#include "web_engine_sandbox.h"

#include <QtTest>

class TestWebEngineProcesses : public QObject
{
    Q_OBJECT

private slots:
    void withProcessModel_data();
    void withProcessModel();
    void applySetsTheEnginesFlags();
};

void TestWebEngineProcesses::withProcessModel_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("none") << QByteArray() << QByteArray("--renderer-process-limit=1");
    // Blanks count as no flags at all: none of them is left in front of the added limit.
    QTest::newRow("blanks only") << QByteArray("  ") << QByteArray("--renderer-process-limit=1");
    QTest::newRow("others kept") << QByteArray("--no-sandbox --disable-gpu")
                                 << QByteArray("--no-sandbox --disable-gpu --renderer-process-limit=1");
    // A limit already given wins: 4 stays 4, nothing is appended, and the order of the flags is
    // kept.
    QTest::newRow("the user's limit") << QByteArray("--renderer-process-limit=4 --no-sandbox")
                                      << QByteArray("--renderer-process-limit=4 --no-sandbox");
    QTest::newRow("the user's limit, bare")
        << QByteArray("--renderer-process-limit") << QByteArray("--renderer-process-limit");
    // The flag's name has to match as a whole: "limits" only begins with it, so the limit is still
    // appended.
    QTest::newRow("a flag like it") << QByteArray("--renderer-process-limits=3")
                                    << QByteArray("--renderer-process-limits=3 --renderer-process-limit=1");
}

void TestWebEngineProcesses::withProcessModel()
{
    QFETCH(QByteArray, flags);
    QFETCH(QByteArray, expected);
    QCOMPARE(WebEngineProcesses::withProcessModel(flags), expected);
}

void TestWebEngineProcesses::applySetsTheEnginesFlags()
{
    const char* variable = WebEngineSandbox::FlagsVariable;
    qputenv(variable, "--disable-gpu");
    WebEngineProcesses::apply();
    QCOMPARE(qgetenv(variable), QByteArray("--disable-gpu --renderer-process-limit=1"));
    // Applied again (a second start-up in one process), nothing is added twice.
    WebEngineProcesses::apply();
    QCOMPARE(qgetenv(variable), QByteArray("--disable-gpu --renderer-process-limit=1"));
    qunsetenv(variable);
}

QTEST_MAIN(TestWebEngineProcesses)
#include "tst_web_engine_processes.moc"
