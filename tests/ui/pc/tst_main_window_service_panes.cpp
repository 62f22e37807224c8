// The main window's panes over a live service: the own presence panel shows what the service says
// of the user and publishes what the user types or chooses, with the location and the profile
// photo; entries the service adds reach the history; the search finds people in the directory,
// where the window opens again if the user left it there.
#include "Dialogs/file_dialog.h"
#include "Dialogs/location_publish.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/menus/menu_handler.h"
#include "Utils/presence/presence_helper.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/contacts_pane.h"
#include "libqml/components/panes/directory_pane.h"
#include "libqml/components/panes/history_pane.h"
#include "libqml/components/panes/pane_router.h"
#include "libqml/window/qml_view.h"
#include "main_window_service_fixture.h"
#include "support/file_dialog_test_answer.h"
#include "support/menu_text.h"
#include "support/message_window_test_answer.h"
#include "support/scene_items.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/client.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/presence/presence_data.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using ApplicationSteps::app;
using ServiceScene::User;

// Drives the signed-in program from both ends: a test either changes m_Service and waits for the
// window to follow, or acts on the window and checks what reached m_Service. Qt Test runs
// initTestCase once and wraps each test, and each data row, in init and cleanup, so the program
// starts once while every test gets its own session. Most checks of an effect use the QTRY macros,
// which keep the event loop running until it arrives. Tests that sign out and in again midway must
// fetch m_Window anew, since the window goes with its session. What outlasts a session, such as
// the network location and the last view, is put back by the test that set it.
class TestMainWindowServicePanes : public MainWindowServiceFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void init() { signIn(); }
    void cleanup() { signOut(); }

    void historyFollowsTheService_data();
    void historyFollowsTheService();
    void ownPresencePanelFollowsTheService();
    void statusTextTypedInThePanelIsPublished();
    void locationRowOpensTheDialog();
    void networkLocationIsPublishedAtSignIn();
    void profilePhotoFromTheOwnContactMenu();
    void sessionEndsWithTheLocationDialogOpen_data();
    void sessionEndsWithTheLocationDialogOpen();
    void searchFieldFindsPeopleInTheDirectory();
    void windowOpensOnTheDirectoryWhereTheUserLeftIt();
};

void TestMainWindowServicePanes::historyFollowsTheService_data()
{
    // The type travels as a plain int, the form getItemType() is compared in, and is cast back to
    // the enum when the record is built.
    QTest::addColumn<int>("type");
    QTest::newRow("voice mail") << int(Vorn::History::Record::VoiceMail);
    QTest::newRow("call log") << int(Vorn::History::Record::Call);
}

// Qt Test runs this once for each row of the function with the same name plus _data.
void TestMainWindowServicePanes::historyFollowsTheService()
{
    QFETCH(int, type);

    Vorn::Models::Timeline* timeline = m_Window->historyPane()->timeline();
    QVERIFY(timeline);
    timeline->fetchCallLogs();
    // Counts from what the history already holds instead of assuming it is empty. With 3 rows
    // before, the test waits for 4 and finds the new entry at index 3, the last one.
    const int before = timeline->rowCount();
    Vorn::History::Record record;
    record.type = Vorn::History::Record::Type(type);
    // The record carries a number and no name, so the contact name checked at the end can only
    // come from matching this number to a contact.
    record.address = QStringLiteral("+49 30 555");
    record.time = QDateTime::currentDateTimeUtc();
    record.unread = true;
    QVERIFY(m_Service.history().addRecord(User, record));
    QTRY_COMPARE(timeline->rowCount(), before + 1);
    Vorn::Models::TimelineEntry* entry = timeline->entryAt(before);
    QCOMPARE(entry->getItemType(), type);
    QVERIFY(entry->getContact());
    QCOMPARE(entry->getContact()->getUiName(), QStringLiteral("Ada Lovelace"));
}

// The own-presence panel shows what the service says of the user, and its availability menu asks
// the service.
void TestMainWindowServicePanes::ownPresencePanelFollowsTheService()
{
    m_Window->setOwnPresenceExpanded(true);
    QQuickItem* root = m_Window->view()->rootObject();
    QQuickItem* area = SceneItems::named(root, QStringLiteral("ownPresenceArea"));
    QVERIFY(area);
    // The height is waited for, not compared once, so the panel may take time to unfold to its
    // full 63.
    QTRY_COMPARE(area->height(), 63.0);
    QQuickItem* availability = SceneItems::named(area, QStringLiteral("availabilityText"));
    QVERIFY(availability);
    QVERIFY(m_Service.presence().setOwnPresence(User, Vorn::Presence::PresenceData::Available, QString()));
    QTRY_COMPARE(availability->property("text").toString(), QStringLiteral("Available"));

    // The markup in the text is deliberate: the tags must come through unchanged and the field
    // must be in plain text format, so that a status can't style the panel.
    QVERIFY(m_Service.presence().setOwnPresence(
        User, Vorn::Presence::PresenceData::OnCall, QStringLiteral("<i>On a call</i>")));
    // This wait also covers the status text, which is set by the same call and is therefore
    // compared below without waiting.
    QTRY_COMPARE(availability->property("text").toString(), QStringLiteral("Call"));
    QQuickItem* status = SceneItems::named(area, QStringLiteral("statusTextEdit"));
    QVERIFY(status);
    QCOMPARE(status->property("text").toString(), QStringLiteral("<i>On a call</i>"));
    QCOMPARE(status->property("textFormat").toInt(), int(Qt::PlainText));

    // The panel's availability menu is the helper's; a choice goes to the service and comes back.
    Utils::PresenceHelper* helper = app()->factory()->presenceHelper();
    QVERIFY(helper);
    MenuText::entry(helper->menu(), QStringLiteral("Busy"))->trigger();
    // The choice is checked in two steps: first the service holds the state, then the panel shows
    // it. The service tells a chosen busy state apart as BusyChosen, while the panel just says
    // "Busy".
    QTRY_COMPARE(m_Service.presence().own(User).state, int(Vorn::Presence::PresenceData::BusyChosen));
    QTRY_COMPARE(availability->property("text").toString(), QStringLiteral("Busy"));

    // The own presence flag folds the panel away.
    m_Window->setOwnPresenceExpanded(false);
    QTRY_COMPARE(area->height(), 0.0);
}

// Follows the text from the keyboard to the service: the field takes the focus, Return publishes
// what was typed, and the field then gives the focus up.
void TestMainWindowServicePanes::statusTextTypedInThePanelIsPublished()
{
    m_Window->setOwnPresenceExpanded(true);
    m_Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window));
    QQuickItem* status = SceneItems::named(m_Window->view()->rootObject(), QStringLiteral("statusTextEdit"));
    QVERIFY(status);
    status->forceActiveFocus();
    // The keys below are sent to the view, which passes them to whichever item has the active
    // focus, so typing must not start before the field has it.
    QTRY_VERIFY(status->hasActiveFocus());
    QTest::keyClicks(m_Window->view(), QStringLiteral("Lunch"));
    QTest::keyClick(m_Window->view(), Qt::Key_Return);
    QTRY_COMPARE(m_Service.presence().own(User).statusText, QStringLiteral("Lunch"));
    QVERIFY(!status->hasActiveFocus());
}

void TestMainWindowServicePanes::locationRowOpensTheDialog()
{
    m_Window->setOwnPresenceExpanded(true);
    m_Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window));
    QVERIFY(m_Window->xmppConnected());
    QQuickItem* row = SceneItems::named(m_Window->view()->rootObject(), QStringLiteral("locationRow"));
    QVERIFY(row);
    QTRY_VERIFY(row->isVisible());
    QQuickItem* text = SceneItems::named(row, QStringLiteral("locationText"));
    QCOMPARE(text->property("text").toString(), QStringLiteral("Set Location"));
    // Aims a quarter of the way along the row and halfway down: in a row of 200 by 20 that is the
    // point (50, 10), then mapped to the scene coordinates the view takes clicks in.
    const QPointF centre = row->mapToScene(QPointF(row->width() / 4, row->height() / 2));
    QTest::mouseClick(m_Window->view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    Dialogs::LocationPublish* dialog = app()->factory()->presenceHelper()->locationDialog();
    QTRY_VERIFY(dialog->isVisible());
    // Closed here so that the sign-out in cleanup doesn't meet an open dialog; that case has its
    // own test.
    dialog->close();
    QVERIFY(!dialog->isVisible());
}

// The network's location at sign-in is published without asking the first time.
void TestMainWindowServicePanes::networkLocationIsPublishedAtSignIn()
{
    // init has already signed in, but the location must be known to the service before a sign-in,
    // so this session is ended first.
    app()->client()->signout();
    QTRY_VERIFY(!app()->session());
    QVERIFY(m_Service.presence().setNetworkLocation(User,
        {{QStringLiteral("ipAddress"), QStringLiteral("192.0.2.7")}, {QStringLiteral("city"), QStringLiteral("Lyon")},
            {QStringLiteral("country"), QStringLiteral("FRANCE")},
            {QStringLiteral("timeZone"), QStringLiteral("+01:00")}}));
    // Drops the requests recorded so far, so that the count of one publish below belongs to the
    // coming sign-in alone.
    m_Service.clearRequests();
    ApplicationSteps::signIn(User, QStringLiteral("pw1"));
    m_Window = app()->mainWindow();
    QTRY_COMPARE(m_Service.requests(Vorn::Backend::Request::PublishLocation).size(), 1);
    auto* own = qobject_cast<Vorn::Contacts::IContact*>(m_Window->ownContact());
    // Only the city and the country make up the shown text; the address and time zone given above
    // do not appear in it.
    QTRY_COMPARE(own->getPresence()->getLocation(), QStringLiteral("Lyon, FRANCE"));
    QVERIFY(!app()->factory()->presenceHelper()->locationDialog()->isVisible());
    // Later sign-ins in these tests start from no network location again.
    QVERIFY(m_Service.presence().setNetworkLocation(User, {}));
}

// "Change Profile Photo" asks for an image and sends it; "Clear Profile Photo" clears it.
void TestMainWindowServicePanes::profilePhotoFromTheOwnContactMenu()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = dir.filePath(QStringLiteral("me.png"));
    QVERIFY(image.save(path));
    Utils::MenuHandler* handler = m_Window->menuHandler();
    // The handler hands over the menu as the first argument of its openMenu signal, so the spy is
    // how the test gets hold of it.
    QSignalSpy opened(handler, &Utils::MenuHandler::openMenu);
    // Asks for the menu afresh for each choice and takes the latest one announced. The signal has
    // to come while showOwnContactMenu runs, because takeLast follows at once and needs an entry
    // in the spy.
    const auto ownMenuEntry = [&](const QString& text) {
        handler->showOwnContactMenu(true);
        QMenu* menu = opened.takeLast().at(0).value<QMenu*>();
        QCOMPARE(MenuText::describe(menu).mid(0, 1), QStringList {"Availability >"});
        MenuText::entry(menu, text)->trigger();
    };

    Dialogs::FileDialogTestAnswer answer;
    // The answer has to be ready before the menu entry is triggered, as that is what brings up the
    // file dialog.
    answer.choose(path);
    ownMenuEntry(QStringLiteral("Change Profile Photo"));
    // Waits for the photo to reach the service, then for it to come back as the own contact's
    // image. Clearing is checked below in the same order.
    QTRY_VERIFY(!m_Service.presence().own(User).avatar.isEmpty());
    auto* own = qobject_cast<Vorn::Contacts::IContact*>(m_Window->ownContact());
    QTRY_VERIFY(!own->getPresence()->avatarImage().isNull());
    QCOMPARE(answer.shown().size(), 1);
    QCOMPARE(answer.shown().first().mode, int(Dialogs::FileDialog::OpenImage));

    ownMenuEntry(QStringLiteral("Clear Profile Photo"));
    QTRY_VERIFY(m_Service.presence().own(User).avatar.isEmpty());
    QTRY_VERIFY(own->getPresence()->avatarImage().isNull());
}

void TestMainWindowServicePanes::sessionEndsWithTheLocationDialogOpen_data()
{
    QTest::addColumn<bool>("forced");
    QTest::newRow("sign out") << false;
    QTest::newRow("signed in elsewhere") << true;
}

// The window registry deletes the dialog with the session's windows; the helper, going with the
// factory, must not reach it again.
void TestMainWindowServicePanes::sessionEndsWithTheLocationDialogOpen()
{
    QFETCH(bool, forced);
    Utils::PresenceHelper* helper = app()->factory()->presenceHelper();
    QVERIFY(helper);
    helper->showLocationPublish();
    // A QPointer turns null when its object is deleted, which is how the end of the test can tell
    // a deleted dialog from a merely hidden one.
    QPointer<Dialogs::LocationPublish> dialog = helper->locationDialog();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    Dialogs::MessageWindowTestAnswer answers;
    if (forced) {
        // The button is chosen before the logout is forced, so the answer is waiting when the
        // message box appears.
        answers.press(QDialogButtonBox::Ok); // "Forced Logout"
        m_Service.forceLogout(User);
    } else {
        app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
    }
    QTRY_VERIFY(!app()->session());
    QTRY_VERIFY(!dialog);
    // Being signed in elsewhere tells the user with exactly one box; an ordinary sign-out shows
    // none.
    QTRY_COMPARE(answers.shown().size(), forced ? 1 : 0);
}

// The rows the contact list shows now, headers included.
QStringList shownRows(QML::MainWindow* window)
{
    QStringList rows;
    QAbstractItemModel* list = window->contactsPane()->contactModel();
    // Reads the display text of each top-level row in the order shown, which lets callers check
    // positions as well as presence.
    for (int row = 0; row < list->rowCount(); ++row)
        rows << list->index(row, 0).data().toString();
    return rows;
}

void TestMainWindowServicePanes::searchFieldFindsPeopleInTheDirectory()
{
    m_Window->searchTextChanged(QStringLiteral("Ada"));
    // The user's contacts first, then the telephony directory's results once the user paused.
    QTRY_VERIFY(shownRows(m_Window).contains(QStringLiteral("Ada Byron")));
    const QStringList rows = shownRows(m_Window);
    // Expects contact, then header, then directory result, for example at rows 1, 2 and 3. The
    // first test is needed because indexOf gives -1 for a missing row, and -1 would pass as being
    // before the header.
    QVERIFY2(rows.indexOf(QStringLiteral("Ada Lovelace")) >= 0
            && rows.indexOf(QStringLiteral("Ada Lovelace")) < rows.indexOf(QStringLiteral("Telephony Directory"))
            && rows.indexOf(QStringLiteral("Telephony Directory")) < rows.indexOf(QStringLiteral("Ada Byron")),
        qPrintable(rows.join(QLatin1Char('|'))));
    QVERIFY(!rows.contains(QStringLiteral("Grace Hopper")));
    // Keeps the searches made so far: the last must carry the typed text with a trailing wildcard,
    // and their number is the baseline for the final check.
    const QList<Vorn::Backend::Request> asked = m_Service.requests(Vorn::Backend::Request::SearchDirectory);
    QCOMPARE(asked.last().payload.value(QStringLiteral("term")).toString(), QStringLiteral("Ada*"));

    // Too short: the directory's group empties, the user's contacts still match.
    m_Window->searchTextChanged(QStringLiteral("A"));
    QTRY_VERIFY(!shownRows(m_Window).contains(QStringLiteral("Ada Byron")));
    QVERIFY(shownRows(m_Window).contains(QStringLiteral("Ada Lovelace")));
    m_Window->searchTextChanged(QString());
    // That no request is sent can't be waited for, so the event loop runs briefly before the count
    // is compared. Neither "A" nor the empty text may have added a search.
    QTest::qWait(50);
    QCOMPARE(m_Service.requests(Vorn::Backend::Request::SearchDirectory).size(), asked.size());
}

void TestMainWindowServicePanes::windowOpensOnTheDirectoryWhereTheUserLeftIt()
{
    // The whole directory was fetched once for the directory pane.
    QAbstractItemModel* directory = m_Window->directoryPane()->directoryGroups();
    QVERIFY(directory);
    // The groups must have arrived before the view is switched.
    QTRY_COMPARE(directory->rowCount(), 3);
    m_Window->setActiveView(QStringLiteral("directoryView"));
    // The contacts pane's list serves both views: switching to the directory swaps the source
    // beneath its model, so comparing the source shows which one is on screen.
    QCOMPARE(m_Window->contactsPane()->contactModel()->sourceModel(), directory);
    // The left pane remembers the directory button (4) as the user's last view.
    m_Window->leftpaneButtonsModel()->setProperty("lastActiveView", 4);
    app()->client()->signout();
    // Waiting for the old window to go makes sure that the one fetched after the next sign-in is
    // new.
    QTRY_VERIFY(!m_Window);

    ApplicationSteps::signIn(User, QStringLiteral("pw1"));
    m_Window = app()->mainWindow();
    QCOMPARE(m_Window->currentView(), QStringLiteral("directoryView"));
    // Asks the new window's pane for its groups, since the pointer taken above came from the
    // window that is gone.
    QCOMPARE(m_Window->contactsPane()->contactModel()->sourceModel(), m_Window->directoryPane()->directoryGroups());
    // The remembered view has just been shown to survive a sign-out, so it is set back to the
    // contacts for whatever signs in next.
    m_Window->leftpaneButtonsModel()->setProperty("lastActiveView", 0);
    m_Window->setActiveView(QStringLiteral("contactsView"));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestMainWindowServicePanes>(argc, argv);
}

#include "tst_main_window_service_panes.moc"
