#pragma once

#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/menus/active_comms_menus.h"
#include "Utils/menus/chat_room_actions.h"
#include "vorn/actions/action_data.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/utils/shared_pointer.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QAction;
class QMenu;

namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Vorn {
namespace Actions {
class ActiveCommsSourceComposite;
class ContactSourceComposite;
class Provider;
class Source;
} // namespace Actions
namespace Configuration {
class Config;
}
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Controllers
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Utils {

class ChatRoomActions;
class CommunicationsWindowManager;
class ContactGroupEntries;
class TextFieldActionsHandler;
class VoiceMailMenuEntries;

// Every pop-up menu of the main window. QML asks for one (a right-click, a button, a text field);
// the handler points its platform provider at what the menu is about, builds a new menu of the
// platform's actions and its own entries, and hands it out through openMenu(). The receiver shows
// it and deletes it once hidden. Entries that carry context belong to their menu. The menus of the
// active communications and the contacts' group entries are built by members of their own.
class MenuHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool addMenuVisible READ addMenuVisible WRITE setAddMenuVisible NOTIFY addMenuVisibleChanged)
    Q_PROPERTY(bool optionsMenuVisible READ optionsMenuVisible NOTIFY optionsMenuVisibleChanged)
    Q_PROPERTY(bool activeCommsMenuVisible READ activeCommsMenuVisible NOTIFY activeCommsMenuVisibleChanged)
    Q_PROPERTY(bool popUpMenuVisible READ popUpMenuVisible NOTIFY popUpMenuVisibleChanged)
    Q_PROPERTY(QObject* textfieldActionsHandler READ textfieldActionsHandler CONSTANT)

public:
    // Any argument may be null; a menu then leaves out what needs it.
    MenuHandler(Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory,
        Providers::MenuActionProvider* menuActionProvider, const Vorn::Configuration::Config* configuration,
        Vorn::Actions::ActiveCommsSourceComposite* activeCommsComposite,
        Vorn::Actions::ContactSourceComposite* contactComposite, ChatRoomActions* chatRoomActions,
        CommunicationsWindowManager* windowManager, QObject* parent);
    ~MenuHandler() override;

    bool addMenuVisible() const { return m_AddMenuVisible; }
    void setAddMenuVisible(bool visible);
    bool optionsMenuVisible() const { return m_OptionsMenu; }
    bool activeCommsMenuVisible() const { return m_ActiveCommsMenu; }
    bool popUpMenuVisible() const { return m_PopUpMenu; }
    QObject* textfieldActionsHandler() const;

    // Makes the application menu action checkable and sets its check state.
    void setMenuActionChecked(int id, bool checked);
    Vorn::Actions::Provider* provider() const { return m_Provider; }

    // Right-click on a contact (no arguments) or a history entry (true, and whether it has new items).
    Q_INVOKABLE void showPopupMenu(bool forHistoryEntry = false, bool newComms = false);
    Q_INVOKABLE void popupGroupMenu(const QVariant& group);
    Q_INVOKABLE void showBlfContactMenu(QObject* contact);
    Q_INVOKABLE void openSearchFieldMenu();
    Q_INVOKABLE void openTextFieldMenu();
    Q_INVOKABLE void showAddMenu();
    Q_INVOKABLE void showMyRoomMenu(bool forLeftPaneIcon = false);
    Q_INVOKABLE void showContactsMenu();
    Q_INVOKABLE void showOwnContactMenu(bool showAvailabilityMenu);
    Q_INVOKABLE void showChatRoomMenu(const QString& roomJid, const QString& roomName);
    Q_INVOKABLE void showOptionsMenu();
    Q_INVOKABLE void showHistoryMenu();
    // Whether an active communication shows its Transfer (4), Conference (6) or Call Park (7) button.
    Q_INVOKABLE bool getButtonEnabled(int actionId) const;
    // Right-click on an active communication (false) or its "more" button (true).
    Q_INVOKABLE void showActiveCommsPopupMenu(bool moreButtonClicked = false);
    // A selection of contacts and active communications together.
    void showMixedPopupMenu();
    // The window action of that type (Utils::Actions::CommunicationsWindowMenuActions::ActionType)
    // of the session's communications window; null while the session has no window.
    Q_INVOKABLE QAction* getCommsWindowAction(Vorn::Controllers::CommunicationSession* session, int actionId) const;
    // The transfer button of an executive's call: the executives the call can go to.
    Q_INVOKABLE void showExecutiveCallTransferMenu(Vorn::Controllers::CommunicationSession* session);
    // The session's window entries for its context menu, starting with a separator; empty without
    // a window.
    QList<QAction*> commsWindowActions(
        Vorn::Controllers::CommunicationSession* session, QMenu* menu, bool moreButtonClicked) const;

signals:
    void openMenu(QMenu* menu);
    void addMenuVisibleChanged();
    void optionsMenuVisibleChanged();
    void activeCommsMenuVisibleChanged();
    void popUpMenuVisibleChanged();
    void commActionTriggered(Vorn::Actions::ActionData& data);
    void startMyRoom();
    void copyMyRoomInvitation();
    void emailMyRoomInvitation();
    void changeAvatarTriggered();
    void clearAvatarTriggered();
    void addContactTriggered();
    void removeContactsTriggered();
    void addGroupTriggered();
    void addContactsToGroup(int groupId);
    void removeContactsFromGroup(int groupId);
    void clearMissedHistory();
    void clearMissedChats();
    void clearMissedCalls();
    void clearUnreadVoiceMails();
    void deleteVoiceMails();

public slots:
    void addMenuAboutToHide();
    void openApplicationMenu();
    void addContactsToGroupTriggered();
    void removeContactsFromGroupTriggered();

private:
    void setAcceptedActions(bool activeComms);
    void onProviderTriggered(Vorn::Actions::ActionData& data);
    Vorn::Contacts::Contacts* contacts() const;
    bool configFlag(int id) const;
    // "Add Room", a child of the menu, where rooms may be created; null otherwise.
    QAction* createAddRoomAction(QMenu* menu) const;
    // Appends the application menu action of that id, when it exists.
    void addMenuAction(QMenu* menu, int id) const;
    // The media, read-state and deletion entries of the selected history entries, before `before`.
    void addCustomTimeLineActionsToMenu(QMenu* menu, bool newComms, QAction* before);
    // Watches the menu for its visibility property.
    void track(QPointer<QMenu>& slot, QMenu* menu, void (MenuHandler::*changed)());

    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    Vorn::Actions::Provider* m_Provider = nullptr;
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Providers::Factory> m_Factory;
    QPointer<Vorn::Controllers::CommsSessionController> m_Controller;
    const Vorn::Configuration::Config* m_Configuration;
    QPointer<Vorn::Actions::ContactSourceComposite> m_ContactComposite;
    QPointer<Vorn::Actions::ActiveCommsSourceComposite> m_ActiveCommsComposite;
    TextFieldActionsHandler* m_TextFieldActions;
    QPointer<ChatRoomActions> m_ChatRoomActions;
    QPointer<Providers::MenuActionProvider> m_MenuActions;
    QPointer<QMenu> m_OptionsMenu;
    QPointer<QMenu> m_ActiveCommsMenu;
    QPointer<QMenu> m_PopUpMenu;
    QPointer<QMenu> m_ApplicationMenu;
    bool m_AddMenuVisible = false;
    ActiveCommsMenus m_ActiveCommsMenus;
    ContactGroupEntries* m_GroupEntries; // a child
    VoiceMailMenuEntries* m_VoiceMailEntries; // a child
};

} // namespace Utils
