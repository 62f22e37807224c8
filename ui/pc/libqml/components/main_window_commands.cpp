/*
 * Turns requests from menus, keys and settings into calls on the main window's panes and helpers.
 * Pane commands read alwaysOnTopWindows() at the moment of the call, so each dialog gets the
 * current state. List options reach the lists on show, the stored settings and a change signal or
 * menu check mark. The session, factory, search manager and web button handler may be null and are
 * tested; the panes, m_TestCall, m_ToolWindows, m_Router and m_MenuHandler are used untested, so
 * they must exist before these methods run.
 */
#include "libqml/components/main_window.h"

#include "Models/time_line_tabs_model.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/menus/menu_handler.h"
#include "Utils/presence/presence_helper.h"
#include "Utils/search/search_manager.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/services/web_button_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QMenu>

// What the user asks of the window through its menus and keys: the commands of the panes (contacts
// and groups, voice mail, My Room) handed on with the windows' stay-on-top state, executive calls,
// the test call and the list options.

namespace QML {

namespace {

using Providers::MenuActionId;
using Vorn::SettingsCatalogue;

} // namespace

void MainWindow::triggerDeleteAction(int keyCode)
{
    m_Contacts->removeSelectionOnKey(keyCode, alwaysOnTopWindows());
}

void MainWindow::addContactTriggered()
{
    m_Contacts->addSelectedContacts(alwaysOnTopWindows());
}

void MainWindow::removeContactsTriggered()
{
    m_Contacts->askToRemoveSelection(alwaysOnTopWindows());
}

void MainWindow::displayAddGroup()
{
    m_Contacts->showAddGroupDialog(alwaysOnTopWindows());
}

void MainWindow::popupAvailabilityMenu(const QPointF& scenePos)
{
    // Without a factory, helper, menu or view nothing opens. The position is rounded to whole
    // pixels and taken as view coordinates, so (10.6, 20.2) becomes (11, 20) before it is mapped
    // to the screen.
    Utils::PresenceHelper* helper = m_Factory ? m_Factory->presenceHelper() : nullptr;
    if (helper && helper->menu() && view())
        helper->menu()->popup(view()->mapToGlobal(scenePos.toPoint()));
}

void MainWindow::deleteVoiceMails()
{
    m_History->deleteSelectedVoiceMails(alwaysOnTopWindows());
}

void MainWindow::handleVoicemailDeleteKeyAction(int key)
{
    m_History->deleteVoiceMailsOnKey(key, alwaysOnTopWindows());
}

void MainWindow::deleteVoicemailsFailed()
{
    m_History->showDeleteFailed(alwaysOnTopWindows());
}

void MainWindow::settingVoicemailsReadStatusFailed()
{
    m_History->showReadStateFailed(alwaysOnTopWindows());
}

void MainWindow::setTimelineFilter(int type)
{
    m_History->setTimelineFilter(type);
    // The filter is stored under its tab's name, while the pane takes the numeric type.
    Vorn::writeSetting(SettingsCatalogue::TimelineFilterFlag, m_TimelineTabs->tabName(type));
}

void MainWindow::setFilterForTimelineTab(int index)
{
    // A tab's position is not its filter type, so the model translates the index first.
    setTimelineFilter(m_TimelineTabs->tabTypeAt(index));
}

void MainWindow::clearAndFetchRooms()
{
    // In any other view the request is dropped, not kept for later.
    if (m_CurrentView == Panes::Pane::RoomsView)
        m_Rooms->clearAndFetchRooms();
}

QString MainWindow::lastDialedNumber() const
{
    Vorn::Controllers::CommsSessionController* controller
        = m_Session ? m_Session->getCommsSessionController() : nullptr;
    return controller ? controller->lastDialedNumber() : QString();
}

void MainWindow::preferencesChanged()
{
    // The test number is per language; the language may be the change.
    m_TestCall->followLanguage();
    // The language falls back to "en" when none is stored.
    if (m_WebButtonHandler)
        m_WebButtonHandler->setActiveLanguage(
            Vorn::readSetting(SettingsCatalogue::ActiveLanguage, QStringLiteral("en")));
    if (m_SearchManager)
        m_SearchManager->preferencesChanged();
    m_ToolWindows->placeBlfWindow();
}

void MainWindow::showOfflineContactsTriggered(bool checked)
{
    m_Contacts->setShowOfflineContacts(checked);
    Vorn::writeSetting(SettingsCatalogue::ShowOfflineContacts, checked);
    // The member is updated before the signal, so a slot that reads the property back sees the new
    // value.
    m_ShowOfflineContacts = checked;
    emit showOfflineContactsChanged();
}

void MainWindow::showStatusTriggered(bool checked)
{
    m_ShowStatus = checked;
    Vorn::writeSetting(SettingsCatalogue::ShowPresenceStatus, checked);
    emit showStatusChanged();
}

void MainWindow::alwaysOnTopTriggered()
{
    // The new state is the inverse of the stored setting, not the action's check state: stored
    // false gives true for the window, factory, setting and check mark alike.
    const bool onTop = !Vorn::readSetting(SettingsCatalogue::AlwaysOnTop);
    setAlwaysOnTop(onTop);
    if (m_Factory)
        m_Factory->setAlwaysOnTop(onTop);
    Vorn::writeSetting(SettingsCatalogue::AlwaysOnTop, onTop);
    m_MenuHandler->setMenuActionChecked(MenuActionId::AlwaysOnTop, onTop);
}

void MainWindow::contactSortByFirstNameTriggered()
{
    setPrimarySortField(true);
}

void MainWindow::contactSortByLastNameTriggered()
{
    setPrimarySortField(false);
}

void MainWindow::setPrimarySortField(bool byFirstName)
{
    Vorn::writeSetting(
        SettingsCatalogue::ContactListSort, byFirstName ? QStringLiteral("first name") : QStringLiteral("last name"));
    // The router is told only which view to sort, not the order, which was stored just before.
    m_Router->sortListsOf(m_CurrentView);
    if (m_MenuActions) {
        // setChecked() emits toggled() but not triggered(), so updating the check marks does not
        // re-enter the sort commands.
        if (QAction* action = m_MenuActions->action(MenuActionId::SortByFirstName))
            action->setChecked(byFirstName);
        if (QAction* action = m_MenuActions->action(MenuActionId::SortByLastName))
            action->setChecked(!byFirstName);
    }
    m_ToolWindows->sortBlfWindow(byFirstName);
    // The executive selector follows with its own part.
    emit primarySortFieldChanged();
}

} // namespace QML
