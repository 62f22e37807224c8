// The tray on its own: the menu's sub-menus and fixed commands with their separators, commands left
// out, sub-menus cleared and added again, which activations open the application, the icon shown
// only where the desktop has a tray, and a failed icon load keeping the image.
#include "support/menu_text.h"
#include "support/tray_availability.h"
#include "tray.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The menu as MenuText::describe() reports it when all four commands are given, with "-" for a
// separator. Four commands and two separators make the six entries that the clearing test counts,
// and the sub-menu tests append this list to their own lines.
const QStringList Fixed {"Open Application", "-", "About", "-", "Sign Out", "Exit"};

} // namespace

// Each test builds its own Tray on the stack from the member actions, so a tray is gone before
// init() replaces the actions it points to.
class TestTray : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again before each data row, so trigger
    // counts and the application name never carry over.
    void init();
    void fixedCommandsWithoutSubMenus();
    void subMenusComeFirstInTheirOrder();
    void missingCommandsAreLeftOut_data();
    void missingCommandsAreLeftOut();
    void clearMenusKeepsTheFixedCommands();
    void subMenuDeletedFirstIsDropped();
    void activationOpensTheApplication_data();
    void activationOpensTheApplication();
    void iconShownOnlyWithATray_data();
    void iconShownOnlyWithATray();
    void failedIconLoadKeepsTheImage();

private:
    // The test owns the four actions and hands out raw pointers, so a Tray must not delete them.
    // They are declared in the order of the constructor's first four parameters, which differs
    // from the order in the menu.
    std::unique_ptr<QAction> m_SignOut;
    std::unique_ptr<QAction> m_Exit;
    std::unique_ptr<QAction> m_About;
    std::unique_ptr<QAction> m_Open;
};

void TestTray::init()
{
    // Set before a Tray is built, since the tool tip is compared with this name right after
    // construction. It also undoes the rename made by fixedCommandsWithoutSubMenus().
    QCoreApplication::setApplicationName(QStringLiteral("Tray Test"));
    m_SignOut = std::make_unique<QAction>(QStringLiteral("Sign Out"));
    m_Exit = std::make_unique<QAction>(QStringLiteral("Exit"));
    m_About = std::make_unique<QAction>(QStringLiteral("About"));
    m_Open = std::make_unique<QAction>(QStringLiteral("Open Application"));
}

void TestTray::fixedCommandsWithoutSubMenus()
{
    Tray tray(m_SignOut.get(), m_Exit.get(), m_About.get(), m_Open.get(), nullptr);
    QCOMPARE(MenuText::describe(tray.menu()), Fixed);
    QCOMPARE(tray.icon()->contextMenu(), tray.menu());
    QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Tray Test"));
    // The window keeps its opacity in 8 bits.
    QCOMPARE(qRound(tray.menu()->windowOpacity() * 100), 90);

    // A language change brings the name anew.
    QCoreApplication::setApplicationName(QStringLiteral("Renamed"));
    // The refresh is an explicit call, so code that renames the application has to make it as
    // well.
    tray.updateToolTip();
    QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Renamed"));
}

void TestTray::subMenusComeFirstInTheirOrder()
{
    Tray tray(m_SignOut.get(), m_Exit.get(), m_About.get(), m_Open.get(), nullptr);
    // The sub-menus are declared after the tray and so are destroyed before it. The tray has to
    // cope with that at the end of this test too, not just in subMenuDeletedFirstIsDropped().
    QMenu availability(QStringLiteral("Available"));
    availability.addAction(QStringLiteral("Busy"));
    QMenu callType(QStringLiteral("Default Call Type"));
    callType.addAction(QStringLiteral("Call"));
    tray.addMenu(&availability);
    // A null sub-menu must add neither an entry nor a separator: the expected text has exactly one
    // "-" between the two real ones.
    tray.addMenu(nullptr);
    tray.addMenu(&callType);
    // Each sub-menu brings a separator after itself, so the last one also divides the sub-menus
    // from "Open Application". Entries inside a sub-menu are indented by two blanks.
    QCOMPARE(MenuText::describe(tray.menu()),
        QStringList({"Available >", "  Busy", "-", "Default Call Type >", "  Call", "-"}) + Fixed);
}

void TestTray::missingCommandsAreLeftOut_data()
{
    QTest::addColumn<QList<bool>>("present"); // sign out, exit, about, open
    QTest::addColumn<QStringList>("expected");

    // "Open Application" takes its separator with it: six entries become four, and the menu does
    // not begin with a line.
    QTest::newRow("no open") << QList<bool> {true, true, true, false} << QStringList {"About", "-", "Sign Out", "Exit"};
    QTest::newRow("no about") << QList<bool> {true, true, false, true}
                              << QStringList {"Open Application", "-", "Sign Out", "Exit"};
    // "Sign Out" shares its group with "Exit", so leaving it out removes no separator: six entries
    // become five.
    QTest::newRow("no sign out") << QList<bool> {false, true, true, true}
                                 << QStringList {"Open Application", "-", "About", "-", "Exit"};
    // With a single group left there is nothing to divide, hence no "-" at all.
    QTest::newRow("only exit") << QList<bool> {false, true, false, false} << QStringList {"Exit"};
    QTest::newRow("none") << QList<bool> {false, false, false, false} << QStringList();
}

void TestTray::missingCommandsAreLeftOut()
{
    QFETCH(QList<bool>, present);
    QFETCH(QStringList, expected);
    // The flags are read in constructor order. For "no about", {true, true, false, true} passes
    // null as the third argument only.
    Tray tray(present.at(0) ? m_SignOut.get() : nullptr, present.at(1) ? m_Exit.get() : nullptr,
        present.at(2) ? m_About.get() : nullptr, present.at(3) ? m_Open.get() : nullptr, nullptr);
    QCOMPARE(MenuText::describe(tray.menu()), expected);
    // Separators are the menu's own entries, not hidden by QMenu's collapsing.
    int separators = 0;
    for (const QAction* action : tray.menu()->actions())
        separators += action->isSeparator() ? 1 : 0;
    // This count() matches whole list entries, giving 1 for "no open", 2 for "no sign out" and 0
    // for "only exit". The cast keeps both sides int, as QCOMPARE wants equal types.
    QCOMPARE(separators, int(expected.count(QStringLiteral("-"))));
}

void TestTray::clearMenusKeepsTheFixedCommands()
{
    Tray tray(m_SignOut.get(), m_Exit.get(), m_About.get(), m_Open.get(), nullptr);
    QMenu availability(QStringLiteral("Available"));
    QMenu callType(QStringLiteral("Default Call Type"));
    tray.addMenu(&availability);
    tray.addMenu(&callType);
    // Clearing only detaches the sub-menus. Both are stack objects that live on, and callType is
    // added again below, so clearMenus() must not delete them.
    tray.clearMenus();
    QCOMPARE(MenuText::describe(tray.menu()), Fixed);
    // Nothing of the sub-menus stays behind, not even their separators.
    QCOMPARE(tray.menu()->actions().size(), 6);

    tray.addMenu(&callType);
    QCOMPARE(MenuText::describe(tray.menu()), QStringList({"Default Call Type >", "-"}) + Fixed);
}

void TestTray::subMenuDeletedFirstIsDropped()
{
    Tray tray(m_SignOut.get(), m_Exit.get(), m_About.get(), m_Open.get(), nullptr);
    // On the heap, so that it can be destroyed while the tray still refers to it.
    auto availability = std::make_unique<QMenu>(QStringLiteral("Available"));
    QMenu callType(QStringLiteral("Default Call Type"));
    tray.addMenu(availability.get());
    availability.reset();
    // Adding another sub-menu makes the tray work on its list after the deletion. A stale pointer
    // would be used here, and a separator left behind would show as an extra "-" in the text.
    tray.addMenu(&callType);
    QCOMPARE(MenuText::describe(tray.menu()), QStringList({"Default Call Type >", "-"}) + Fixed);
}

void TestTray::activationOpensTheApplication_data()
{
    // The reason travels as an int and is cast back to the enum when the signal is emitted.
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("opens");

    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << 1;
    // Linux tray hosts report a click on the icon as a trigger and never a double click.
#ifdef Q_OS_WIN
    QTest::newRow("click") << int(QSystemTrayIcon::Trigger) << 0;
#else
    QTest::newRow("click") << int(QSystemTrayIcon::Trigger) << 1;
#endif
    QTest::newRow("context menu") << int(QSystemTrayIcon::Context) << 0;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << 0;
    QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown) << 0;
}

void TestTray::activationOpensTheApplication()
{
    QFETCH(int, reason);
    QFETCH(int, opens);
    Tray tray(m_SignOut.get(), m_Exit.get(), m_About.get(), m_Open.get(), nullptr);
    // Opening means triggering the open command itself, so whatever is connected to that action
    // runs just as if it were chosen in the menu.
    QSignalSpy opened(m_Open.get(), &QAction::triggered);
    QSignalSpy others(m_About.get(), &QAction::triggered);
    // Emitting the icon's signal directly stands in for the desktop, so the test needs no real
    // tray.
    emit tray.icon()->activated(QSystemTrayIcon::ActivationReason(reason));
    QCOMPARE(opened.size(), opens);
    QCOMPARE(others.size(), 0);

    // Without the open command an activation does nothing.
    Tray bare(m_SignOut.get(), m_Exit.get(), m_About.get(), nullptr, nullptr);
    // The first tray still holds m_Open but hears only its own icon. The count therefore stays
    // put: a double click gives 1 after the first emission and still 1 after this one.
    emit bare.icon()->activated(QSystemTrayIcon::ActivationReason(reason));
    QCOMPARE(opened.size(), opens);
}

void TestTray::iconShownOnlyWithATray_data()
{
    QTest::addColumn<bool>("available");
    QTest::newRow("tray") << true;
    QTest::newRow("no tray") << false;
}

void TestTray::iconShownOnlyWithATray()
{
    QFETCH(bool, available);
    // Has to come before the Tray, whose icon is checked for visibility right after construction.
    TrayAvailability tray(available);
    QCOMPARE(Utils::SystemTray::isAvailable(), available);
    Tray shown(m_SignOut.get(), m_Exit.get(), m_About.get(), m_Open.get(), nullptr);
    QCOMPARE(shown.icon()->isVisible(), available);
}

void TestTray::failedIconLoadKeepsTheImage()
{
    // This test has no theme, so ":/app_icon.ico" does not load.
    QVERIFY(!QFile::exists(QStringLiteral(":/app_icon.ico")));
    Tray tray(m_SignOut.get(), m_Exit.get(), m_About.get(), m_Open.get(), nullptr);
    QVERIFY(tray.icon()->icon().isNull());
    // A visible image is set first because the icon starts out null: with nothing to lose, keeping
    // the image and clearing it would look the same.
    QPixmap red(16, 16);
    red.fill(Qt::red);
    tray.icon()->setIcon(QIcon(red));
    // The cache key identifies the icon's contents, so an equal key afterwards means the image was
    // not replaced, not even by an empty one.
    const qint64 before = tray.icon()->icon().cacheKey();
    tray.updateIcon();
    QCOMPARE(tray.icon()->icon().cacheKey(), before);
}

// Menus and pixmaps need a GUI application, which QTEST_MAIN creates here.
QTEST_MAIN(TestTray)
#include "tst_tray.moc"
