// Opening the Preferences window from every place that offers it, in the program's own
// application object on the simulated service: the login window's link while signed out, the menu
// action, a page asked for by number, the "Configure My Room" entries; one window at a time, a
// window already open keeps its page, signing in closes it unsaved and signing out takes it away.
#include "Preferences/preferences_widget.h"
#include "Preferences/preferences_window.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/login_window.h"
#include "support/sim_fixtures.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

// Must agree with the account in the fixture below, which spells both values out again.
const QString User = QStringLiteral("ann@example.org");
const QString Password = QStringLiteral("pw1");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [{"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example", "contacts": []}]
})";

using ApplicationSteps::app;

// Fetched anew on each call. initTestCase() checks once that it is not null, and the tests then
// use it unchecked.
QAction* preferencesAction()
{
    return app()->getMenuActionProvider()->action(Providers::MenuActionId::Preferences);
}

// The page the open window shows, by object name.
QString shownPage()
{
    // With no window open the result is an empty string, so a comparison fails with a readable
    // message instead of crashing.
    Dialogs::PreferencesWindow* window = app()->preferencesWindow();
    auto* container = window ? window->findChild<Widgets::PreferencesWidget*>() : nullptr;
    return container ? container->form()->preferencesTabs->currentWidget()->objectName() : QString();
}

int openPreferencesWindows()
{
    int count = 0;
    // The conditional applies to the whole "and" expression: a widget counts as one only if it is
    // a Preferences window and visible.
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<Dialogs::PreferencesWindow*>(widget) && widget->isVisible() ? 1 : 0;
    return count;
}

} // namespace

// Qt Test runs the slots in the order declared, and this class relies on it: the first two tests
// need the signed-out state, the later ones share one session that signInWithEveryPage() opens on
// demand. Only the window is closed after each test. A new test for the login window belongs
// before the first one that signs in.
class TestPreferencesOpening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void loginLinkOpensSignedOut();
    void signingInClosesItUnsaved();
    void pagesByNumber_data();
    void pagesByNumber();
    void configureMyRoomOpensCredentials();
    void openWindowKeepsItsPage();
    void signingOutTakesItAway();

private:
    void signInWithEveryPage();
    void closeWindow();

    Vorn::Sim::Service m_Service;
    // Handed to signin() as a plain pointer, so it has to live as long as the session; it is
    // replaced only while none is open.
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
};

void TestPreferencesOpening::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
    QVERIFY(preferencesAction());
    // The action has to be usable before anyone has signed in.
    QVERIFY(preferencesAction()->isEnabled());
}

void TestPreferencesOpening::cleanup()
{
    closeWindow();
}

void TestPreferencesOpening::closeWindow()
{
    // Closing may delete the window only later, from the event loop. The guarded pointer becomes
    // null at that moment, and with no window it is null from the start, so this can be called at
    // any time.
    QPointer<Dialogs::PreferencesWindow> window = app()->preferencesWindow();
    if (window)
        window->close();
    QTRY_VERIFY(!window);
}

void TestPreferencesOpening::signInWithEveryPage()
{
    // The session is kept over the tests and table rows, so a second call costs nothing and does
    // not replace the configuration in use.
    if (app()->session())
        return;
    // Under this configuration the table of pages expects each number from 0 to 5 to lead to a
    // page of its own.
    m_Config = SimFixtures::config(QStringLiteral("t"), {{85, "true"}, {100, "true"}, {302, "true"}});
    app()->signin(User, Password, m_Config.get(), QString());
    QTRY_VERIFY(app()->mainWindow());
}

void TestPreferencesOpening::loginLinkOpensSignedOut()
{
    QML::LoginWindow* login = app()->loginWindow();
    QVERIFY(login);
    QVERIFY(login->showPreferencesLink());
    login->triggerPreferencesAction();
    QVERIFY(app()->preferencesWindow());
    QVERIFY(app()->preferencesWindow()->isVisible());
    // The login link leads to the proxy page, whereas the menu action opens General for a
    // signed-in user.
    QCOMPARE(shownPage(), QStringLiteral("proxyTab"));

    // Once more from the menu: the same window, raised.
    Dialogs::PreferencesWindow* first = app()->preferencesWindow();
    preferencesAction()->trigger();
    QCOMPARE(app()->preferencesWindow(), first);
    QCOMPARE(openPreferencesWindows(), 1);
}

void TestPreferencesOpening::signingInClosesItUnsaved()
{
    QVERIFY(!app()->session());
    app()->openPreferences(0);
    QPointer<Dialogs::PreferencesWindow> window = app()->preferencesWindow();
    QVERIFY(window);
    // Both spies have to be in place before the sign-in closes the window. They keep their counts
    // after the window has gone, so they can be read below.
    QSignalSpy cancelled(window.data(), &Dialogs::SettingsEditor::cancelSettings);
    QSignalSpy saved(window.data(), &Dialogs::SettingsEditor::saveSettings);
    ApplicationSteps::signIn(User, Password);
    QTRY_VERIFY(!window);
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(saved.count(), 0);
    // The later tests need a session with their own configuration, and signInWithEveryPage() does
    // nothing while another one is open.
    ApplicationSteps::signOut();
}

// The numbers 0 to 5 each have a page; -1 and 9 stand for values on either side of that range and
// fall back to General.
void TestPreferencesOpening::pagesByNumber_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("page");
    QTest::newRow("-1") << -1 << "generalTab";
    QTest::newRow("0") << 0 << "generalTab";
    QTest::newRow("1") << 1 << "audioTab";
    QTest::newRow("2") << 2 << "videoTab";
    QTest::newRow("3") << 3 << "credentialsTab";
    QTest::newRow("4") << 4 << "proxyTab";
    QTest::newRow("5") << 5 << "addinsTab";
    QTest::newRow("9") << 9 << "generalTab";
}

void TestPreferencesOpening::pagesByNumber()
{
    QFETCH(int, tab);
    QFETCH(QString, page);
    signInWithEveryPage();
    app()->openPreferences(tab);
    QCOMPARE(shownPage(), page);
    // The action is shared, so the number just asked for must not stay on it, or it could steer
    // the plain trigger further down.
    QVERIFY(!preferencesAction()->property("tab").isValid());
    // The help topic is the page shown.
    QCOMPARE(app()->preferencesWindow()->helpContext(),
        app()->preferencesWindow()->findChild<QTabWidget*>()->tabText(
            app()->preferencesWindow()->findChild<QTabWidget*>()->currentIndex()));
    // An open window keeps its page, so without closing it the check of the plain menu action
    // would still see the page from this row.
    closeWindow();

    // The menu action by itself opens General.
    preferencesAction()->trigger();
    QCOMPARE(shownPage(), QStringLiteral("generalTab"));
}

void TestPreferencesOpening::configureMyRoomOpensCredentials()
{
    signInWithEveryPage();
    // The entry of the main window's My Room menu and of the participant menu.
    std::unique_ptr<QAction> entry(app()->getMenuActionProvider()->createPreferencesEntry(
        QStringLiteral("Configure My Room"), Widgets::PreferencesWidget::CredentialsTab, nullptr));
    QVERIFY(entry->isEnabled());
    entry->trigger();
    QCOMPARE(shownPage(), QStringLiteral("credentialsTab"));
    QCOMPARE(app()->preferencesWindow()->helpContext(), QStringLiteral("Credentials"));
    closeWindow();
    // Only that entry set the page.
    preferencesAction()->trigger();
    // The entry is an action separate from the menu's own, and its page must not carry over to
    // that one.
    QCOMPARE(shownPage(), QStringLiteral("generalTab"));
}

void TestPreferencesOpening::openWindowKeepsItsPage()
{
    signInWithEveryPage();
    app()->openPreferences(4);
    Dialogs::PreferencesWindow* window = app()->preferencesWindow();
    // Asks for page 1 while page 4 is shown: the request must neither open a second window nor
    // switch the page.
    app()->openPreferences(1);
    QCOMPARE(app()->preferencesWindow(), window);
    QCOMPARE(shownPage(), QStringLiteral("proxyTab"));
    QCOMPARE(openPreferencesWindows(), 1);
    // The number was not used this time, but it must not wait on the action for the next opening
    // either.
    QVERIFY(!preferencesAction()->property("tab").isValid());
}

void TestPreferencesOpening::signingOutTakesItAway()
{
    signInWithEveryPage();
    app()->openPreferences(2);
    QPointer<Dialogs::PreferencesWindow> window = app()->preferencesWindow();
    QVERIFY(window);
    // Connected before the sign-out, since the window is gone afterwards and could no longer be
    // watched.
    QSignalSpy saved(window.data(), &Dialogs::SettingsEditor::saveSettings);
    ApplicationSteps::signOut();
    QTRY_VERIFY(!window);
    QCOMPARE(saved.count(), 0);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestPreferencesOpening>(argc, argv);
}

#include "tst_preferences_opening.moc"
