/*
 * Checks when the web engine's sandbox is kept or turned off. The choice is a function of user id,
 * variable and flags, so the table covers root under whatever account runs it; apply() is then
 * tried on the real environment, where a run covers only the branch of its own effective user.
 */
#include "web_engine_sandbox.h"

#include <QtTest>

#include <unistd.h>

// Lets the test table's column carry a Choice, since QTest keeps the cell's type as a Qt metatype.
Q_DECLARE_METATYPE(WebEngineSandbox::Choice)

class TestWebEngineSandbox : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
    void applyTurnsItOffForRootOnly();
};

void TestWebEngineSandbox::choose_data()
{
    QTest::addColumn<unsigned>("user");
    QTest::addColumn<bool>("variableSet");
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<WebEngineSandbox::Choice>("choice");

    QTest::newRow("a user") << 1000u << false << QByteArray() << WebEngineSandbox::Kept;
    QTest::newRow("root") << 0u << false << QByteArray() << WebEngineSandbox::OffForRoot;
    QTest::newRow("root, other flags") << 0u << false << QByteArray("--disable-gpu") << WebEngineSandbox::OffForRoot;
    // The environment comes before the root rule: user 0 with the variable set gives
    // OffByEnvironment, not OffForRoot.
    QTest::newRow("root, variable set") << 0u << true << QByteArray() << WebEngineSandbox::OffByEnvironment;
    QTest::newRow("root, flag given") << 0u << false << QByteArray("--disable-gpu --no-sandbox")
                                      << WebEngineSandbox::OffByEnvironment;
    QTest::newRow("a user, variable set") << 1000u << true << QByteArray() << WebEngineSandbox::OffByEnvironment;
    // Only the whole flag counts: "--no-sandboxing" merely begins with it, so user 1000 keeps the
    // sandbox.
    QTest::newRow("a user, a flag like it")
        << 1000u << false << QByteArray("--no-sandboxing") << WebEngineSandbox::Kept;
}

void TestWebEngineSandbox::choose()
{
    QFETCH(unsigned, user);
    QFETCH(bool, variableSet);
    QFETCH(QByteArray, flags);
    QFETCH(WebEngineSandbox::Choice, choice);
    QCOMPARE(WebEngineSandbox::choose(user, variableSet, flags), choice);
}

void TestWebEngineSandbox::applyTurnsItOffForRootOnly()
{
    // The test environment switches the sandbox off itself; start from the user's plain environment.
    qunsetenv(WebEngineSandbox::DisableVariable);
    // The flags have to go too: a "--no-sandbox" left in them would give OffByEnvironment and fail
    // the first comparison.
    qunsetenv(WebEngineSandbox::FlagsVariable);
    const bool root = ::geteuid() == 0;
    QCOMPARE(WebEngineSandbox::apply(), root ? WebEngineSandbox::OffForRoot : WebEngineSandbox::Kept);
    QCOMPARE(qEnvironmentVariableIsSet(WebEngineSandbox::DisableVariable), root);
    // A second look finds the environment's choice.
    if (root)
        QCOMPARE(WebEngineSandbox::apply(), WebEngineSandbox::OffByEnvironment);
}

QTEST_GUILESS_MAIN(TestWebEngineSandbox)
#include "tst_web_engine_sandbox.moc"
