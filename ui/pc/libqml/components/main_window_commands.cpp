#include "libqml/components/main_window.h"

#include "Dialogs/call_center_agent_dialog.h"
#include "Dialogs/file_dialog.h"
#include "Dialogs/message_window.h"
#include "Models/time_line_tabs_model.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/history/timeline_ui_helper.h"
#include "Utils/menus/menu_handler.h"
#include "Utils/presence/presence_helper.h"
#include "Utils/rooms/my_room_helper.h"
#include "Utils/search/search_manager.h"
#include "Utils/windowing/window_manager.h"
#include "Widgets/group_name_input.h"
#include "libqml/components/blf_window.h"
#include "libqml/components/call_settings.h"
#include "libqml/components/panes/temporary_contact.h"
#include "libqml/components/presence_rules_window.h"
#include "libqml/components/xmpp_debug_console.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/executive_handler.h"
#include "vorn/models/chat_rooms_filter.h"
#include "vorn/services/presence_rules_handler.h"
#include "vorn/services/web_button_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QMenu>
#include <QQmlEngine>

// What the user asks of the window through its menus and keys: contacts and groups, the own picture,
// voice mail, My Room, executive calls, call settings, the test call and the list options.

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
    // Backspace also reaches here from the list, and removes nothing.
    if (keyCode == Qt::Key_Delete)
        removeContactsTriggered();
}

void MainWindow::addContactTriggered()
{
    Vorn::Contacts::Contacts* manager = contacts();
    const bool onTop = m_Factory && m_Factory->isAlwaysOnTop();
    bool asked = false;
    for (QObject* object : m_Contacts->selectionHandler()->selection()) {
        auto* contact = qobject_cast<Vorn::Contacts::IContact*>(object);
        // Only someone not in the list yet can be added.
        if (!contact || !contact->isTemporary() || !manager)
            continue;
        asked = true;
        if (const Vorn::Contacts::IContact* similar = manager->getSimilarContact(contact, false)) {
            Dialogs::MessageWindow::showInformation(tr("Contact Already Exists"),
                tr("This person is already in your contact list under display name %1").arg(similar->getUiName()),
                onTop, 0, QDialogButtonBox::Ok, false);
        } else if (m_Factory) {
            m_Factory->showContactCard(false, contact, false);
        }
    }
    if (!asked && m_Factory)
        m_Factory->showContactCard(false, nullptr, false);
}

void MainWindow::removeContactsTriggered()
{
    m_Contacts->askToRemoveSelection(m_Factory && m_Factory->isAlwaysOnTop());
}

void MainWindow::addContactsToGroupTriggered(int groupId)
{
    changeSelectedContactsGroup(groupId, true);
}

void MainWindow::removeContactsFromGroupTriggered(int groupId)
{
    changeSelectedContactsGroup(groupId, false);
}

void MainWindow::changeSelectedContactsGroup(int groupId, bool member)
{
    Vorn::Contacts::Contacts* manager = contacts();
    if (!manager)
        return;
    for (QObject* object : m_Contacts->selectionHandler()->selection()) {
        if (auto* contact = qobject_cast<Vorn::Contacts::IContact*>(object))
            manager->requestGroupMembership(contact->getId(), groupId, member);
    }
}

void MainWindow::displayAddGroup()
{
    if (!m_GroupNameDialog) {
        m_GroupNameDialog = new Widgets::GroupNameInput(QString(), m_Factory && m_Factory->isAlwaysOnTop(), nullptr);
        ZU_CONNECT(m_GroupNameDialog, QOverload<const QString&>::of(&Widgets::InputWidget::accepted), this,
            &MainWindow::groupDialogAccepted);
        ZU_CONNECT(this, &QObject::destroyed, m_GroupNameDialog, &QWidget::close);
    }
    m_GroupNameDialog->showAndActivate();
}

void MainWindow::groupDialogAccepted(const QString& text)
{
    addNewGroup(text);
}

void MainWindow::addNewGroup(const QString& text)
{
    if (Vorn::Contacts::Contacts* manager = contacts())
        manager->requestAddGroup(text);
}

Vorn::Presence::PresenceData* MainWindow::ownPresence() const
{
    Vorn::Contacts::Contacts* manager = contacts();
    Vorn::Contacts::IContact* own = manager ? manager->getContact(0) : nullptr;
    return own ? own->getPresence() : nullptr;
}

void MainWindow::changeAvatar()
{
    ZU_LOG_INFO << "Change profile photo";
    Vorn::Presence::PresenceData* presence = ownPresence();
    if (!presence)
        return;
    ZU_LOG_INFO << "Contact obj ok.";
    auto* dialog = new Dialogs::FileDialog(this, Dialogs::FileDialog::OpenImage, QString());
    // A guarded receiver: the presence may be gone when the choice arrives.
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, presence,
        [presence](const QString& path) { presence->setAvatarPath(path); });
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, dialog, &QObject::deleteLater);
    dialog->open();
}

void MainWindow::clearAvatar()
{
    ZU_LOG_INFO << "Clear profile photo";
    Vorn::Presence::PresenceData* presence = ownPresence();
    if (!presence)
        return;
    ZU_LOG_INFO << "Contact obj ok.";
    presence->setAvatarPath(QString());
}

void MainWindow::popupAvailabilityMenu(const QPointF& scenePos)
{
    Utils::PresenceHelper* helper = m_Factory ? m_Factory->presenceHelper() : nullptr;
    if (helper && helper->menu() && view())
        helper->menu()->popup(view()->mapToGlobal(scenePos.toPoint()));
}

void MainWindow::deleteVoiceMails()
{
    Dialogs::MessageWindow* box = m_History->askToDeleteSelection(m_Factory && m_Factory->isAlwaysOnTop());
    if (box)
        ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, this, &MainWindow::deleteVoicemailsConfirmed);
}

void MainWindow::deleteVoicemailsConfirmed()
{
    auto* box = qobject_cast<Dialogs::MessageWindow*>(sender());
    if (box)
        m_History->deleteVoiceMails(box->property("entryIds").toStringList());
}

void MainWindow::handleVoicemailDeleteKeyAction(int key)
{
    if (key == Qt::Key_Delete)
        deleteVoiceMails();
}

void MainWindow::deleteVoicemailsFailed()
{
    if (m_TimelineUiHelper)
        m_TimelineUiHelper->showDeleteFailed(m_Factory && m_Factory->isAlwaysOnTop());
}

void MainWindow::settingVoicemailsReadStatusFailed()
{
    if (m_TimelineUiHelper)
        m_TimelineUiHelper->showReadStateFailed(m_Factory && m_Factory->isAlwaysOnTop());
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

bool MainWindow::hasMyRoom() const
{
    return m_Session && m_Session->myroomController();
}

void MainWindow::myRoomReady()
{
    m_MyRoomReady = true;
    emit myRoomReadyChanged();
}

Utils::MyRoomHelper* MainWindow::myRoomHelper()
{
    if (!m_MyRoomHelper)
        m_MyRoomHelper = new Utils::MyRoomHelper(m_Session, this);
    return m_MyRoomHelper;
}

void MainWindow::copyInvitation()
{
    myRoomHelper()->copyInvitation();
}

void MainWindow::sendInvitation()
{
    myRoomHelper()->sendInvitation();
}

QString MainWindow::getMyRoomToolTip() const
{
    const Vorn::Contacts::Contacts* manager = contacts();
    return Utils::MyRoomHelper::myRoomInfoText(manager ? manager->getContact(0) : nullptr,
        configFlag(ConfigId::ProjectRooms), configFlag(ConfigId::RoomsUseConferenceBridge), false);
}

void MainWindow::clearAndFetchRooms()
{
    auto* filter = qobject_cast<Vorn::Models::ChatRoomsFilter*>(m_Rooms->chatRoomsFilter());
    if (m_CurrentView == Panes::Pane::RoomsView && filter)
        filter->clearAndFetchRooms();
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

void MainWindow::openCallSettings(Utils::CallSettingsPage page)
{
    if (!m_CallSettingsWindow) {
        m_CallSettingsWindow = new CallSettings(m_Session, m_Factory && m_Factory->isAlwaysOnTop(), nullptr);
        if (Utils::WindowManager* registry = Utils::WindowManager::instance())
            registry->registerWindow(m_CallSettingsWindow);
    }
    m_CallSettingsWindow->showAndActivate();
    m_CallSettingsWindow->showTab(page);
}

CallSettings* MainWindow::callSettingsWindow() const
{
    return m_CallSettingsWindow.data();
}

void MainWindow::openCallSettings()
{
    openCallSettings(Utils::NoCallSettingsPage);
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
    placeBlfWindow();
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
    if (m_BlfWindow)
        m_BlfWindow->changePrimarySortField(byFirstName ? 0 : 1);
    // The executive selector follows with its own part.
    emit primarySortFieldChanged();
}

BlfWindow* MainWindow::blfWindow() const
{
    return m_BlfWindow.data();
}

void MainWindow::createBlfWindow()
{
    const Vorn::Configuration::Config* config = configuration();
    if (m_BlfWindow || !Vorn::Configuration::flag(config, Vorn::Configuration::Id::TeamTelephony) || !m_Session)
        return;
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts = m_Session->contactsManager();
    if (!contacts)
        return;
    m_BlfWindow = new BlfWindow(contacts->getModel(Vorn::Contacts::Contacts::BusyLampContacts), m_Session,
        m_MenuHandler, m_Factory, m_WindowManager, Vorn::readSetting(SettingsCatalogue::TeamTelephonyAlwaysOnTop),
        Vorn::Configuration::flag(config, Vorn::Configuration::Id::CallTransfer), nullptr);
    placeBlfWindow();
}

void MainWindow::placeBlfWindow()
{
    if (!m_BlfWindow || Vorn::Configuration::flag(configuration(), Vorn::Configuration::Id::StartMinimised))
        return;
    const QRect frame = frameGeometry();
    m_BlfWindow->placeBeside(frame.left(), frame.top(), frame.right());
    m_BlfWindow->applySettings();
}

void MainWindow::presenceRulesEnabled()
{
    if (m_PresenceRulesHandler || !m_Session)
        return;
    m_PresenceRulesHandler = new Vorn::Services::PresenceRulesHandler(m_Session.data(), this);
    if (m_Client)
        ZU_CONNECT(m_Client, &Vorn::Client::xmppConnectStateChanged, m_PresenceRulesHandler,
            &Vorn::Services::PresenceRulesHandler::xmppConnectedChanged);
    if (Utils::PresenceHelper* helper = m_Factory ? m_Factory->presenceHelper() : nullptr) {
        helper->addConfigureAction();
        ZU_CONNECT(
            helper, &Utils::PresenceHelper::configureActionTriggered, this, &MainWindow::showPresenceRulesWindow);
    }
}

void MainWindow::showPresenceRulesWindow()
{
    if (!m_PresenceRulesHandler)
        return;
    if (!m_PresenceRulesWindow) {
        m_PresenceRulesWindow = new PresenceRulesWindow(m_PresenceRulesHandler, m_Factory, nullptr);
        Utils::WindowManager::instance()->registerWindow(m_PresenceRulesWindow);
    }
    if (!m_PresenceRulesWindow->isVisible())
        m_PresenceRulesHandler->requestPresenceRules();
    m_PresenceRulesWindow->showAndActivate();
}

XmppDebugConsole* MainWindow::xmppDebugConsole() const
{
    return m_XmppConsole.get();
}

void MainWindow::showXmppDebugConsole()
{
    Vorn::Sessions::SubSession* xmpp = m_Session ? m_Session->getSubSession(Vorn::Sessions::SubSession::XMPP) : nullptr;
    QXmppClient* client = xmpp ? xmpp->xmppClient() : nullptr;
    if (!client) {
        ZU_LOG_ERROR << "No XMPP available.";
        return;
    }
    // The back end may have made a new client since the console opened.
    if (!m_XmppConsole || m_XmppConsole->client() != client)
        m_XmppConsole.reset(new XmppDebugConsole(client, nullptr));
    m_XmppConsole->connectAndShow();
    if (m_Client) {
        // Once, however often the console is asked for.
        disconnect(m_Client, &Vorn::Client::startingLogout, m_XmppConsole.get(), &XmppDebugConsole::closeOnSignOut);
        ZU_CONNECT(m_Client, &Vorn::Client::startingLogout, m_XmppConsole.get(), &XmppDebugConsole::closeOnSignOut);
    }
}

Dialogs::CallCenterAgentDialog* MainWindow::callCentreDialog() const
{
    return m_CallCentreDialog.get();
}

void MainWindow::showCallCenterAgentDialog()
{
    m_CallCentreDialog.reset(
        new Dialogs::CallCenterAgentDialog(m_Session, m_Factory && m_Factory->isAlwaysOnTop(), nullptr));
    m_CallCentreDialog->initWidget();
}

} // namespace QML
