#include "libqml/components/main_window.h"

#include "Models/time_line_tabs_model.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Search/search_manager.h"
#include "Utils/menu_handler.h"
#include "Utils/presence_helper.h"
#include "libqml/components/panes/temporary_contact.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/executive_handler.h"
#include "vorn/services/web_button_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QMenu>
#include <QQmlEngine>

// What the user asks of the window through its menus and keys: the commands of the panes (contacts
// and groups, voice mail, My Room) handed on with the windows' stay-on-top state, executive calls,
// the test call and the list options.

namespace QML {

namespace {

using Providers::MenuActionId;
using Vorn::SettingsCatalogue;
using ConfigId = Vorn::Configuration::Id;

// Marks the "Call As" entry for the user's own calls.
const char* const OwnCallsProperty = "ownCalls";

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
    Vorn::writeSetting(SettingsCatalogue::TimelineFilterFlag, m_TimelineTabs->tabName(type));
}

void MainWindow::setFilterForTimelineTab(int index)
{
    setTimelineFilter(m_TimelineTabs->tabTypeAt(index));
}

void MainWindow::clearAndFetchRooms()
{
    if (m_CurrentView == Panes::Pane::RoomsView)
        m_Rooms->clearAndFetchRooms();
}

QMenu* MainWindow::callAsExecutiveMenu()
{
    // The scene keeps the menu; it is the program's, not the scene's to collect, and goes with the
    // window.
    auto* menu = new QMenu();
    QQmlEngine::setObjectOwnership(menu, QQmlEngine::CppOwnership);
    ZU_CONNECT(this, &QObject::destroyed, menu, &QObject::deleteLater);
    ZU_CONNECT(menu, &QMenu::triggered, this, &MainWindow::callAsExecutiveMenuTriggered);
    // The scene fills the menu with the executives just before it shows; the user's own calls lead
    // it, and the choice in force is checked.
    ZU_CONNECT(menu, &QMenu::aboutToShow, this, [this, menu] {
        const auto* current = qobject_cast<const Vorn::Contacts::IContact*>(executiveCallContact());
        QAction* own = new QAction(tr("Myself"), menu);
        own->setCheckable(true);
        own->setProperty(OwnCallsProperty, true);
        menu->insertAction(menu->actions().value(0), own);
        for (QAction* action : menu->actions())
            action->setChecked(action == own ? !current : current && action->data().toInt() == current->getId());
    });
    return menu;
}

void MainWindow::callAsExecutiveMenuTriggered(QAction* action)
{
    if (!m_Session) {
        ZU_LOG_ERROR << "m_Session failed. Returning from failed assertion";
        return;
    }
    Vorn::Controllers::ExecutiveHandler* handler = m_Session->getExecutiveHandler();
    if (!handler) {
        ZU_LOG_ERROR << "m_Session->getExecutiveHandler() failed. Returning from failed assertion";
        return;
    }
    if (action && action->property(OwnCallsProperty).toBool()) {
        handler->setExecutiveCallContact(nullptr);
        emit executiveCallContactChanged();
        return;
    }
    Vorn::Contacts::Contacts* manager = contacts();
    Vorn::Contacts::IContact* contact = action && manager ? manager->getContact(action->data().toInt()) : nullptr;
    if (!contact)
        return;
    handler->setExecutiveCallContact(contact);
    emit executiveCallContactChanged();
}

QObject* MainWindow::executiveCallContact() const
{
    Vorn::Controllers::ExecutiveHandler* handler = m_Session ? m_Session->getExecutiveHandler() : nullptr;
    return handler ? handler->getExecutiveCallContact() : nullptr;
}

QString MainWindow::lastDialedNumber() const
{
    Vorn::Controllers::CommsSessionController* controller
        = m_Session ? m_Session->getCommsSessionController() : nullptr;
    return controller ? controller->lastDialedNumber() : QString();
}

QString MainWindow::testCallNumber(const QVariant& pairs, const QString& activeLanguage)
{
    // "language=number" pairs joined by ";".
    const QStringList entries = pairs.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QString first;
    for (const QString& entry : entries) {
        const int split = entry.indexOf(QLatin1Char('='));
        const QString language = split < 0 ? QString() : entry.left(split).trimmed();
        const QString number = split < 0 ? entry.trimmed() : entry.mid(split + 1).trimmed();
        if (number.isEmpty())
            continue;
        if (language == activeLanguage)
            return number;
        if (first.isEmpty())
            first = number;
    }
    return first;
}

QString MainWindow::configuredTestCallNumber() const
{
    const Vorn::Configuration::Config* config = configuration();
    if (!config)
        return QString();
    return testCallNumber(config->value(ConfigId::TestCallNumbers),
        Vorn::readSetting(SettingsCatalogue::ActiveLanguage, QStringLiteral("en")));
}

void MainWindow::testCallTriggered()
{
    if (!m_TestCallProvider)
        return;
    const Vorn::Actions::Action* video = m_TestCallProvider->getActionById(Vorn::Actions::Action::VideoCall);
    m_TestCallProvider->trigger(
        video && video->isEnabled() ? Vorn::Actions::Action::VideoCall : Vorn::Actions::Action::Call);
}

void MainWindow::preferencesChanged()
{
    // The number is per language; the language may be the change.
    if (m_TestCallContact)
        m_TestCallContact->setPropertyValue(Panes::kDialledAddressProperty, configuredTestCallNumber());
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
    m_Router->sortListsOf(m_CurrentView);
    if (m_MenuActions) {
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
