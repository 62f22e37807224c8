// Fay of the demo declines a call after five seconds, however the demo user reaches her number:
// typed on the dial pad, her row of the history pane, or a directory result carrying it. The box
// that says so names her as the list does, however long the call rang.
#include "demo_refused_calls_fixture.h"
#include "isolated_application_main.h"

#include <QtTest>

class TestDemoRefusedCallsByNumber : public DemoRefusedCallsFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startOnDemo(); }
    void refusalNamesTheContact_data();
    void refusalNamesTheContact() { placeRefusedCall(); }
    void cleanupTestCase() { ApplicationSteps::signOut(); }
};

void TestDemoRefusedCallsByNumber::refusalNamesTheContact_data()
{
    addColumns();

    const QString faysNumber = QStringLiteral("+49 30 5550106");
    const QString declined = QStringLiteral("\u2068Fay Vance\u2069: Call Declined");
    QTest::newRow("declined after a while, dialled") << Way::Dialled << QString() << faysNumber << declined;
    // The row above leaves the history row of its call.
    QTest::newRow("declined after a while, from the history pane")
        << Way::HistoryRow << QString() << faysNumber << declined;
    QTest::newRow("declined after a while, a directory result")
        << Way::DirectoryResult << QString() << faysNumber << declined;
}

int main(int argc, char* argv[])
{
    return runInIsolatedHome<TestDemoRefusedCallsByNumber>(argc, argv);
}

#include "tst_demo_refused_calls_by_number.moc"
