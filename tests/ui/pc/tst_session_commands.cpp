// What the user's commands reach in a session signed in to the simulated service in the program's
// own application object: saved preferences reach the window, the session's communications and the
// directory, a communication can open a page of the preferences, and the application menu's Add
// Contact reaches the session's factory.
#include "Preferences/preferences_window.h"
#include "Providers/contact_cards.h"
#include "Providers/factory.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Utils/settings/preferences_watcher.h"
#include "isolated_application_main.h"
#include "libqml/components/contact_card.h"
#include "session_setup_fixture.h"
#include "support/main_window_parts.h"
#include "vorn/client.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/search/ldap_contact_search.h"

#include <QAction>
#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>

using namespace SessionSetup;
using ApplicationSteps::app;

class TestSessionCommands : public SessionSetupFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void cleanup();
    void cleanupTestCase() { signOut(); }

    void savedPreferencesReachTheWindowAndTheCommunications();
    void savedDirectorySwitchReachesTheDirectory();
    void addContactEntryOpensANewContactCard();
    // Last: its rows share one session, which the end of the program signs out.
    void communicationOpensAPreferencesPage_data();
    void communicationOpensAPreferencesPage();
};

void TestSessionCommands::cleanup()
{
    // A row that failed may leave the session in any state: the next row signs in afresh.
    if (QTest::currentTestFunction() == QByteArrayLiteral("communicationOpensAPreferencesPage")
        && !QTest::currentTestFailed())
        return;
    signOut();
}

void TestSessionCommands::savedPreferencesReachTheWindowAndTheCommunications()
{
    signInWith({{6, "true"}, {72, "de=+49301;en=+15550100"}});
    QML::MainWindow* window = app()->mainWindow();
    QPointer<Vorn::Contacts::IContact> testCall = testCallOf(window)->contact();
    QVERIFY(testCall);
    QCOMPARE(testCall->getPropertyValue(20).toString(), QStringLiteral("+15550100"));
    Vorn::Controllers::CommsSessionController* comms = app()->session()->getCommsSessionController();
    QVERIFY(comms);
    QSignalSpy commsNotified(comms, &Vorn::Controllers::CommsSessionController::preferencesChanged);

    // The user switches the language and saves: the test call dials the German number.
    Vorn::writeSetting(Vorn::SettingsCatalogue::ActiveLanguage, QStringLiteral("de"));
    app()->preferencesWatcher()->changed();
    QTRY_COMPARE(commsNotified.count(), 1);
    QVERIFY(testCall);
    QCOMPARE(testCall->getPropertyValue(20).toString(), QStringLiteral("+49301"));
}

void TestSessionCommands::savedDirectorySwitchReachesTheDirectory()
{
    // Restored for the tests after this one, whatever happens here.
    const auto restore = qScopeGuard([] { Vorn::writeSetting(Vorn::SettingsCatalogue::LdapSearchEnabled, true); });
    signInWith({{181, "true"}, {182, "ldap://127.0.0.1:1/dc=example,dc=org"}});
    const Vorn::Controllers::Search::LdapContactSearch* directory = app()->session()->getLdapContactSearch();
    QVERIFY(directory);
    QVERIFY(directory->isChecked());

    // The user switches the corporate directory off and saves; then on again.
    Vorn::writeSetting(Vorn::SettingsCatalogue::LdapSearchEnabled, false);
    QVERIFY(directory->isChecked());
    app()->preferencesWatcher()->changed();
    QTRY_VERIFY(!directory->isChecked());
    Vorn::writeSetting(Vorn::SettingsCatalogue::LdapSearchEnabled, true);
    app()->preferencesWatcher()->changed();
    QTRY_VERIFY(directory->isChecked());
}

void TestSessionCommands::addContactEntryOpensANewContactCard()
{
    QAction* addContact = app()->getMenuActionProvider()->action(Providers::MenuActionId::AddContact);
    QVERIFY(addContact);
    // Signed out there is no factory: nothing opens and nothing breaks.
    addContact->trigger();

    signInWith({{6, "true"}});
    const Providers::ContactCards* cards = app()->factory()->contactCards();
    QVERIFY(cards->openCards().isEmpty());
    addContact->trigger();
    QCOMPARE(cards->openCards().size(), 1);
    QML::ContactCard* card = cards->openCards().first();
    QVERIFY(card->addMode());
    QVERIFY(!card->isConference());
    QVERIFY(!card->editMode());
    QCOMPARE(card->windowTitle(), QStringLiteral("Add Contact"));
    // The platform's own Add Contact is not triggered on top: nothing reached the service.
    QVERIFY(m_Service.requests(Vorn::Backend::Request::AddContact).isEmpty());
}

void TestSessionCommands::communicationOpensAPreferencesPage_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("page");
    QTest::newRow("first") << 0 << "generalTab";
    QTest::newRow("third") << 2 << "videoTab";
    QTest::newRow("last") << 5 << "addinsTab";
    QTest::newRow("one past the last") << 6 << "generalTab";
    QTest::newRow("negative") << -1 << "generalTab";
}

void TestSessionCommands::communicationOpensAPreferencesPage()
{
    QFETCH(int, tab);
    QFETCH(QString, page);
    // Every page offered: calls, video and add-ins.
    if (!app()->session())
        signInWith({{6, "true"}, {85, "true"}, {100, "true"}, {302, "true"}});
    QAction* preferences = app()->getMenuActionProvider()->action(Providers::MenuActionId::Preferences);
    QVERIFY(preferences);
    preferences->setProperty("tab", 4);
    QSignalSpy triggered(preferences, &QAction::triggered);

    emit app()->session()->getCommsSessionController()->preferenceActivated(tab);
    QCOMPARE(triggered.count(), 1);
    // The page is taken once: the next opening from the menu starts afresh.
    QVERIFY(!preferences->property("tab").isValid());
    QPointer<Dialogs::PreferencesWindow> window = app()->preferencesWindow();
    QVERIFY(window);
    auto* pages = window->findChild<QTabWidget*>(QStringLiteral("preferencesTabs"));
    QVERIFY(pages);
    QCOMPARE(pages->currentWidget()->objectName(), page);
    window->close();
    QTRY_VERIFY(!window);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSessionCommands>(argc, argv);
}

#include "tst_session_commands.moc"
