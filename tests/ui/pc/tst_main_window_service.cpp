// The main window over a live service: what the user publishes as presence goes to the service
// and comes back to the own contact, the application menu, the call type chosen and the call
// settings follow the signed-in session, and groups and contacts are asked of the service. The
// own presence panel, the history and the directory are tst_main_window_service_panes'.
#include "Providers/contact_cards.h"
#include "Providers/default_call_action_provider.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/call_settings/call_settings_toolbar_helper.h"
#include "Utils/menus/menu_handler.h"
#include "Utils/selection/contact_selection_handler.h"
#include "Widgets/group_name_input.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/contact_card.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/contacts_pane.h"
#include "libqml/components/panes/pane_router.h"
#include "libqml/window/qml_view.h"
#include "main_window_service_fixture.h"
#include "support/menu_text.h"
#include "support/message_window_test_answer.h"
#include "support/scene_items.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/backend/controllers/supplementary_service.h"
#include "vorn/client.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/models/selection_handler.h"
#include "vorn/presence/presence_data.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;
using ServiceScene::User;

// The check items of the session's Default Call Type menu that are checked.
QStringList checkedCallTypes()
{
    QStringList checked;
    Providers::DefaultCallActionProvider* chooser = app()->defaultCallActionProvider();
    QMenu* menu = chooser ? chooser->menu() : nullptr;
    for (const QAction* action : menu ? menu->actions() : QList<QAction*>()) {
        if (action->isChecked())
            checked << action->text();
    }
    return checked;
}

} // namespace

class TestMainWindowService : public MainWindowServiceFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void init() { signIn(); }
    void cleanup() { signOut(); }

    void publishedPresenceComesBackToTheOwnContact();
    void applicationMenuOfTheSession();
    void defaultCallTypeOutlivesTheSession();
    void callSettingsButtonFollowsTheServer();
    void addGroupAsksTheService();
    void selectedContactsJoinAndLeaveAGroup();
    void addContactOpensTheCardOfANewContact();
    // Removes contacts from the service's list: keep it last.
    void deleteKeyAsksBeforeRemovingContacts();
};

void TestMainWindowService::publishedPresenceComesBackToTheOwnContact()
{
    auto* own = qobject_cast<Vorn::Contacts::IContact*>(m_Window->ownContact());
    QVERIFY(own);
    Vorn::Presence::PresenceData* presence = own->getPresence();
    QVERIFY(presence);
    QCOMPARE(presence->getInternalPresence(), int(Vorn::Presence::PresenceData::Available));

    // As the availability menu calls it.
    QVERIFY(QMetaObject::invokeMethod(
        presence, "publishInternalPresence", Q_ARG(int, Vorn::Presence::PresenceData::Meeting), Q_ARG(bool, false)));
    QTRY_COMPARE(m_Service.presence().own(User).state, int(Vorn::Presence::PresenceData::Meeting));
    QTRY_COMPARE(presence->getInternalPresence(), int(Vorn::Presence::PresenceData::Meeting));
    QCOMPARE(m_Service.requestLog().last().kind, Vorn::Backend::Request::PublishPresence);

    // Changed from elsewhere: the window's own contact follows.
    QVERIFY(
        m_Service.presence().setOwnPresence(User, Vorn::Presence::PresenceData::Away, QStringLiteral("Out for lunch")));
    QTRY_COMPARE(presence->getInternalPresence(), int(Vorn::Presence::PresenceData::Away));
    QCOMPARE(presence->getStatusText(), QStringLiteral("Out for lunch"));
}

// The demo configuration's commands, linked to the session's platform actions, which it offers; the
// account's call services bring Call Settings; presence brings the availability menu first.
void TestMainWindowService::applicationMenuOfTheSession()
{
    std::unique_ptr<QMenu> menu(app()->getMenuActionProvider()->applicationMenu(false));
    const QString withApplication = QStringLiteral("  With ") + QCoreApplication::applicationName();
    // The account has no call-pull or retrieval code, the desktop no tray (the call type is chosen
    // here), the installation no help file; its call settings are offered.
    QCOMPARE(MenuText::describe(menu.get()).join(QLatin1Char('|')),
        (QStringList {"Availability >", "  Available", "  Away", "  Busy", "  Offline", "-", "Pull Call (disabled)",
             "Retrieve Parked Call >", withApplication + " (disabled)", "  With Phone (disabled)", "-",
             "Sort Contacts >", "  [ ] Sort by First Name", "  [x] Sort by Last Name", "  -",
             "  [x] Show Offline Contacts", "  [x] Show Profile Photos", "  [ ] Show Status", "Default Call Type >",
             "  [x] Call", "  [ ] Call from Phone", "  [ ] Video Call", "Call Settings...", "Preferences...", "-",
             "[ ] Always on Top", "-", "About", "Help (disabled)", "-", "Sign Out", "Exit"})
            .join(QLatin1Char('|')));
}

// The call type chosen in one session is the main window's default action in the next.
void TestMainWindowService::defaultCallTypeOutlivesTheSession()
{
    using Vorn::Actions::Action;
    QCOMPARE(checkedCallTypes(), QStringList {QStringLiteral("Call")});
    QCOMPARE(m_Window->actionsProvider()->getDefaultAction(), int(Action::Call));

    QMenu* menu = app()->defaultCallActionProvider()->menu();
    QAction* video = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == QLatin1String("Video Call"))
            video = action;
    }
    QVERIFY(video);
    video->trigger();
    QCOMPARE(m_Window->actionsProvider()->getDefaultAction(), int(Action::VideoCall));
    QCOMPARE(Vorn::readSetting(Vorn::SettingsCatalogue::DefaultCallAction), int(Action::VideoCall));

    cleanup();
    init();
    QCOMPARE(m_Window->actionsProvider()->getDefaultAction(), int(Action::VideoCall));
    QCOMPARE(checkedCallTypes(), QStringList {QStringLiteral("Video Call")});
}

void TestMainWindowService::callSettingsButtonFollowsTheServer()
{
    auto* toolbar = qobject_cast<Utils::CallSettingsToolbarHelper*>(m_Window->callSettingsToolbarHelper());
    QVERIFY(toolbar);
    QVERIFY(toolbar->toolbarEnabled());
    QQuickItem* button = SceneItems::named(m_Window->view()->rootObject(), QStringLiteral("callSettingsButton"));
    QVERIFY(button);
    QQuickItem* badge = SceneItems::named(button, QStringLiteral("callSettingsBadge"));
    QQuickItem* image = SceneItems::named(button, QStringLiteral("button"));
    QVERIFY(badge && image);
    QVERIFY(button->isVisible());
    QVERIFY(image->property("enabled").toBool());
    QTRY_COMPARE(toolbar->getCallSettingsTooltip(), QStringLiteral("Call Settings"));
    QVERIFY(!badge->isVisible());

    // Switched on elsewhere: the badge shows, hide number alone does not count for it.
    QVERIFY(m_Service.callServices().setCallService(User, Vorn::Controllers::SupplementaryService::HideNumber, true));
    QTRY_COMPARE(toolbar->getCallSettingsTooltip(), QStringLiteral("Hide Number enabled"));
    QVERIFY(!badge->isVisible());
    QVERIFY(m_Service.callServices().setCallService(User, Vorn::Controllers::SupplementaryService::DoNotDisturb, true));
    QTRY_VERIFY(badge->isVisible());

    // A click opens the menu, and the button shows pressed while it is open.
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(m_Window->view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTRY_VERIFY(toolbar->callSettingsMenuVisible());
    QVERIFY(image->property("active").toBool());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Do Not Disturb"));
    QVERIFY(menu->actions().first()->isChecked());
    menu->close();
    QVERIFY(!toolbar->callSettingsMenuVisible());
    QVERIFY(!image->property("active").toBool());

    // Reconnecting, the button cannot be used.
    m_Service.dropConnections();
    QTRY_VERIFY(!image->property("enabled").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(image->property("enabled").toBool(), 10000);
}

bool selectContact(QML::MainWindow* window, int id, int modifiers);

// "Add Group" opens one name dialog; its name becomes a group once the service adds it, and a name
// the service refuses (taken) adds nothing.
void TestMainWindowService::addGroupAsksTheService()
{
    using Vorn::Backend::Request;
    auto* handler = qobject_cast<Utils::MenuHandler*>(
        m_Window->view()->viewContext()->contextProperty(QStringLiteral("menuHandler")).value<QObject*>());
    QVERIFY(handler);
    emit handler->addGroupTriggered();
    emit handler->addGroupTriggered();
    QList<Widgets::GroupNameInput*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Widgets::GroupNameInput*>(widget); dialog && dialog->isVisible())
            dialogs << dialog;
    }
    QCOMPARE(dialogs.size(), 1);
    QPointer<Widgets::GroupNameInput> dialog = dialogs.first();
    QVERIFY(dialog->addMode());
    QTest::keyClicks(dialog->nameEdit(), QStringLiteral("Chess Club"));
    dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
    QTRY_VERIFY(!dialog);

    QTRY_COMPARE(m_Service.requests(Request::AddGroup).size(), 1);
    QCOMPARE(m_Service.requests(Request::AddGroup).first().payload.value(QStringLiteral("group")).toString(),
        QStringLiteral("Chess Club"));
    Vorn::Contacts::Contacts* contacts = app()->session()->contactsManager().data();
    QTRY_VERIFY(contacts->getGroupByName(QStringLiteral("Chess Club")));
    const int groups = contacts->getGroups().size();

    m_Window->addNewGroup(QStringLiteral("Chess Club"));
    QTRY_COMPARE(m_Service.requests(Request::AddGroup).size(), 2);
    QTRY_COMPARE(m_Service.requestLog().last().kind, Request::AddGroup);
    QCOMPARE(contacts->getGroups().size(), groups);
}

// The group submenus for several contacts: each selected contact is asked into, or out of, the group.
void TestMainWindowService::selectedContactsJoinAndLeaveAGroup()
{
    using Vorn::Backend::Request;
    QVERIFY(m_Service.contacts().addGroup(User, QStringLiteral("Team")));
    Vorn::Contacts::Contacts* contacts = app()->session()->contactsManager().data();
    QTRY_VERIFY(contacts->getGroupByName(QStringLiteral("Team")));
    const int team = contacts->getGroupByName(QStringLiteral("Team"))->getId();
    QVERIFY(selectContact(m_Window, 1, Qt::NoModifier));
    QVERIFY(selectContact(m_Window, 2, Qt::ControlModifier));
    auto* handler = qobject_cast<Utils::MenuHandler*>(
        m_Window->view()->viewContext()->contextProperty(QStringLiteral("menuHandler")).value<QObject*>());
    QVERIFY(handler);

    emit handler->addContactsToGroup(team);
    QTRY_COMPARE(m_Service.requests(Request::AddToGroup).size(), 2);
    QTRY_VERIFY(
        contacts->getContact(1)->getGroupIds().contains(team) && contacts->getContact(2)->getGroupIds().contains(team));

    // The list regroups its rows, which clears the selection: the user selects again.
    QVERIFY(selectContact(m_Window, 1, Qt::NoModifier));
    QVERIFY(selectContact(m_Window, 2, Qt::ControlModifier));
    emit handler->removeContactsFromGroup(team);
    QTRY_COMPARE(m_Service.requests(Request::RemoveFromGroup).size(), 2);
    QTRY_VERIFY(!contacts->getContact(1)->getGroupIds().contains(team)
        && !contacts->getContact(2)->getGroupIds().contains(team));
}

// Someone already listed is not added again: with only listed contacts selected, as with none,
// "Add Contact" opens the card of a new contact.
void TestMainWindowService::addContactOpensTheCardOfANewContact()
{
    auto* handler = qobject_cast<Utils::MenuHandler*>(
        m_Window->view()->viewContext()->contextProperty(QStringLiteral("menuHandler")).value<QObject*>());
    QVERIFY(handler);
    const Providers::ContactCards* cards = app()->factory()->contactCards();
    QVERIFY(cards->openCards().isEmpty());
    QVERIFY(selectContact(m_Window, 1, Qt::NoModifier));
    emit handler->addContactTriggered();
    QCOMPARE(cards->openCards().size(), 1);
    QML::ContactCard* card = cards->openCards().first();
    QVERIFY(card->addMode());
    // A new, empty contact of the card's own, not the listed one.
    QVERIFY(card->contact());
    QVERIFY(card->contact()->isTemporary());
    QVERIFY(card->contact()->getUiName().isEmpty());
    card->close();
    QTRY_VERIFY(cards->openCards().isEmpty());
}

// Selects the contact list's row of that contact, adding to the selection with Ctrl.
bool selectContact(QML::MainWindow* window, int id, int modifiers)
{
    Utils::ContactSelectionHandler* selection = window->contactsPane()->selectionHandler();
    QAbstractItemModel* model = selection->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        auto* contact = qobject_cast<Vorn::Contacts::IContact*>(
            model->index(row, 0).data(Utils::SelectionHandlerBase::kContactObjectRole).value<QObject*>());
        if (contact && contact->getId() == id) {
            selection->select(row, modifiers);
            return true;
        }
    }
    return false;
}

void TestMainWindowService::deleteKeyAsksBeforeRemovingContacts()
{
    using Vorn::Backend::Request;
    QVERIFY(selectContact(m_Window, 2, Qt::NoModifier));

    // Backspace removes nothing and asks nothing.
    Dialogs::MessageWindowTestAnswer answers;
    answers.press(QDialogButtonBox::No);
    m_Window->triggerDeleteAction(Qt::Key_Backspace);
    QVERIFY(answers.shown().isEmpty());

    // One contact: named in the question, which does not block; No keeps it.
    m_Window->triggerDeleteAction(Qt::Key_Delete);
    QCOMPARE(answers.shown().size(), 1);
    QTRY_VERIFY(answers.shown().first().answered);
    const Dialogs::MessageWindowTestAnswer::Shown asked = answers.shown().first();
    QCOMPARE(asked.title, QStringLiteral("Confirm Deletion"));
    QVERIFY2(asked.text.contains(QStringLiteral("Alan")), qPrintable(asked.text));
    QCOMPARE(int(asked.focusButton), int(QDialogButtonBox::No));
    QTest::qWait(50);
    QVERIFY(m_Service.requests(Request::RemoveContact).isEmpty());

    // Several: Yes asks the service to remove each, and the list loses them.
    QVERIFY(selectContact(m_Window, 1, Qt::ControlModifier));
    Dialogs::MessageWindowTestAnswer yes;
    yes.press(QDialogButtonBox::Yes);
    m_Window->triggerDeleteAction(Qt::Key_Delete);
    QTRY_VERIFY(!yes.shown().isEmpty() && yes.shown().first().answered);
    QCOMPARE(yes.shown().first().text,
        QStringLiteral("Are you sure you want to remove the selected contacts from your contact list?"));
    QTRY_COMPARE(m_Service.requests(Request::RemoveContact).size(), 2);
    Vorn::Contacts::Contacts* contacts = app()->session()->contactsManager().data();
    QTRY_VERIFY(!contacts->getContact(1) && !contacts->getContact(2));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestMainWindowService>(argc, argv);
}

#include "tst_main_window_service.moc"
