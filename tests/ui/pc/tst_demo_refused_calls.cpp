// The demo's parties that do not take a call, as the demo user meets them: the program's own
// application object on the demo's service and configuration, a call to a contact of the list as
// the contact's Call command places it (the list, its search and the contact card act on the
// stored contact), or a call placed while another box is open; Dirk is busy at once and Fay
// declines after five seconds; the service refuses a call to the demo's unreachable number before
// it exists. The same calls to Fay's number, dialled, from the history and from the directory:
// tst_demo_refused_calls_by_number.
// The box that says so names the contact as the list does, however long the call rang, and comes
// as a box of its own beside one already open.
#include "demo_refused_calls_fixture.h"
#include "isolated_application_main.h"

#include <QtTest>

class TestDemoRefusedCalls : public DemoRefusedCallsFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startOnDemo(); }
    void refusalNamesTheContact_data();
    void refusalNamesTheContact() { placeRefusedCall(); }
    void cleanupTestCase() { ApplicationSteps::signOut(); }
};

void TestDemoRefusedCalls::refusalNamesTheContact_data()
{
    addColumns();

    const QString fay = QStringLiteral("fay.vance@zarn.example");
    const QString declined = QStringLiteral("\u2068Fay Vance\u2069: Call Declined");
    QTest::newRow("busy at once") << Way::Contact << "dirk.xu@zarn.example" << QString() << "\u2068Dirk Xu\u2069: Busy";
    QTest::newRow("declined after a while") << Way::Contact << fay << QString() << declined;
    QTest::newRow("declined after a while, another box open")
        << Way::ContactWithABoxOpen << fay << QString() << declined;
    // The service refuses the call before it exists: no call, no window, the same kind of box.
    QTest::newRow("refused by the service, dialled") << Way::Dialled << QString() << "+44 20 7946 0958"
                                                     << "\u2068+44 20 7946 0958\u2069: Not Reachable";
}

int main(int argc, char* argv[])
{
    return runInIsolatedHome<TestDemoRefusedCalls>(argc, argv);
}

#include "tst_demo_refused_calls.moc"
