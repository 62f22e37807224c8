/*
 * Checks that the shown pane and the router agree on which pane is in view. start() must come
 * first: it settles the opening pane, signals once and sets the router without a signal. After
 * that show() takes a pane by its QML name, and a real switch is signalled by both objects. A name
 * that is unknown, empty or already shown changes nothing. Each test gets a new pair of objects,
 * so no pane carries over from one row to the next.
 */
#include "libqml/components/panes/pane_router.h"
#include "libqml/components/shown_pane.h"

#include <QSignalSpy>
#include <QtTest>

using QML::Panes::Pane;
using QML::Panes::PaneRouter;

// The pane the main window's scene shows: none until the scene starts, the pane the user had last
// from then (the contact list where that is gone), and every switch told once to the window and
// to the router.
class TestShownPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nothingIsShownBeforeTheStart();
    void startsOnTheLastPane_data();
    void startsOnTheLastPane();
    void switches_data();
    void switches();

private:
    PaneRouter* m_Router = nullptr;
    QML::ShownPane* m_Shown = nullptr;
};

void TestShownPane::init()
{
    m_Router = new PaneRouter({}, nullptr);
    m_Shown = new QML::ShownPane(m_Router, m_Router);
}

// The router is also the shown pane's parent, so deleting the router deletes both. Deleting
// m_Shown as well would free it twice.
void TestShownPane::cleanup()
{
    delete m_Router;
    m_Router = nullptr;
    m_Shown = nullptr;
}

void TestShownPane::nothingIsShownBeforeTheStart()
{
    QCOMPARE(m_Shown->pane(), Pane::NoView);
    QVERIFY(m_Shown->name().isEmpty());
}

void TestShownPane::startsOnTheLastPane_data()
{
    QTest::addColumn<Pane>("last");
    QTest::addColumn<Pane>("shown");
    QTest::addColumn<QString>("name");
    // NoView is what comes in when no last pane was kept, and it must not be shown as such, so the
    // contacts pane takes its place.
    QTest::newRow("none kept") << Pane::NoView << Pane::ContactsView << "contactsView";
    QTest::newRow("contacts") << Pane::ContactsView << Pane::ContactsView << "contactsView";
    QTest::newRow("history") << Pane::HistoryView << Pane::HistoryView << "historyView";
    QTest::newRow("dial pad") << Pane::DialpadView << Pane::DialpadView << "dialpadView";
    QTest::newRow("directory") << Pane::DirectoryView << Pane::DirectoryView << "directoryView";
}

void TestShownPane::startsOnTheLastPane()
{
    QFETCH(Pane, last);
    QFETCH(Pane, shown);
    QFETCH(QString, name);
    // Both spies are attached before start(), so that its one signal, and the router's silence,
    // are part of what is counted.
    QSignalSpy changed(m_Shown, &QML::ShownPane::changed);
    QSignalSpy routed(m_Router, &PaneRouter::currentViewChanged);
    m_Shown->start(last);
    QCOMPARE(m_Shown->pane(), shown);
    QCOMPARE(m_Shown->name(), name);
    QCOMPARE(changed.count(), 1);
    // The router starts there without what a switch does.
    QCOMPARE(m_Router->currentPane(), shown);
    QCOMPARE(routed.count(), 0);
}

// Each row begins on the contacts pane. The count is of real switches and not of calls: there and
// back makes 2 although it ends where it began, and the dial pad twice makes 1.
void TestShownPane::switches_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Pane>("shown");
    QTest::addColumn<int>("switches");
    QTest::newRow("to the rooms") << QStringList {"roomsView"} << Pane::RoomsView << 1;
    QTest::newRow("there and back") << QStringList {"historyView", "contactsView"} << Pane::ContactsView << 2;
    QTest::newRow("the pane shown") << QStringList {"contactsView"} << Pane::ContactsView << 0;
    QTest::newRow("twice the same") << QStringList {"dialpadView", "dialpadView"} << Pane::DialpadView << 1;
    QTest::newRow("unknown") << QStringList {"noSuchView"} << Pane::ContactsView << 0;
    QTest::newRow("empty") << QStringList {QString()} << Pane::ContactsView << 0;
    // A bad name after a good one leaves the rooms pane in place and doesn't fall back to
    // contacts.
    QTest::newRow("unknown between") << QStringList {"roomsView", "noSuchView"} << Pane::RoomsView << 1;
}

void TestShownPane::switches()
{
    QFETCH(QStringList, names);
    QFETCH(Pane, shown);
    QFETCH(int, switches);
    m_Shown->start(Pane::ContactsView);
    // Attached after start(), whose own signal would otherwise add one to each expected count.
    QSignalSpy changed(m_Shown, &QML::ShownPane::changed);
    QSignalSpy routed(m_Router, &PaneRouter::currentViewChanged);
    for (const QString& name : names)
        m_Shown->show(name);
    QCOMPARE(m_Shown->pane(), shown);
    QCOMPARE(changed.count(), switches);
    QCOMPARE(routed.count(), switches);
    QCOMPARE(m_Router->currentPane(), shown);
}

QTEST_GUILESS_MAIN(TestShownPane)
#include "tst_shown_pane.moc"
