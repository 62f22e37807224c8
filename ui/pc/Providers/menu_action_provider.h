#pragma once

#include "Providers/menu_action_id.h"
#include "vorn/actions/source.h"

#include <QMap>
#include <QMenu>
#include <QPointer>

class QAction;
class QMenu;
class QTimer;
class QWidget;

namespace Vorn {
namespace Actions {
class Provider;
}
namespace MyRoom {
class GuestHandler;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Providers {

class Factory;

// The application-wide menu commands: one QAction for each MenuActionId, owned for the
// whole run and shown by the tray, the login window and the main window's menus. Eight of them are
// linked to platform actions of the signed-in session (source type 9) and follow their enabled
// state; a click carries out the platform action only for the parked-call retrievals and Pull
// Call, the commands that no window or the application receives.
//
// Each signed-in session applies its configuration to them and links them to a new platform provider
// of its factory. A command whose target does not exist is shown disabled: Help without an installed
// help file, Pull Call and the parked-call retrievals without the account's codes; Call Settings
// follows the session's offer of call settings.
class MenuActionProvider : public Vorn::Actions::Source
{
    Q_OBJECT
public:
    enum { LastActionId = MenuActionId::Last };
    static constexpr int InvitationReplyTimeoutMs = 3000;

    // The one provider of the run, of the Windows form, child of application.
    static MenuActionProvider* create(QObject* application);
    ~MenuActionProvider() override;

    // Null for an id that is not in the table.
    QAction* action(int id) const;
    // The untranslated source texts are in the tr context of this class; the two parked-call retrievals read
    // "With <application name>" and "With Phone" only while both are visible.
    QString getActionText(unsigned id) const;
    void setActionVisible(int id, bool visible);

    // Shows the session-dependent commands by the session's configuration, the guest link commands
    // with the session's guest handler, whose signals then drive them, and Call Settings with the
    // session's supplementary-services controller.
    void applySessionConfiguration(Vorn::Sessions::SessionManagerBase* session);
    // The display options only with chat and presence over XMPP; sorting always.
    void applyContactListConfiguration(Vorn::Sessions::SessionManagerBase* session);
    // Replaces (and deletes) the platform provider by a new one of factory and links the menu
    // actions to the platform actions; a null factory changes nothing.
    void setActionsProviderFactory(Providers::Factory* factory);
    // Gives widget an application-wide Help key that triggers the Help action (while it is enabled).
    void installHelpShortcut(QWidget* widget);

    // A new entry (child of parent) that opens the preferences at that tab: the tab is set only
    // for its own trigger. It is enabled as Preferences is.
    QAction* createPreferencesEntry(const QString& text, int tab, QObject* parent) const;
    // Fills menu (a new one titled "Sort Contacts" when null, deleted when hidden if it has no
    // parent) with the sort and display options, checked from the user's settings.
    QMenu* sortContactsMenu(QMenu* menu, QWidget* parent) const;
    // Adds Pull Call and the parked-call retrieval, in retrieveParkedSubmenu when both retrieval
    // actions are visible (one made inside menu when null), then a separator.
    void addCallActions(QMenu* menu, QMenu* retrieveParkedSubmenu) const;

    QList<Vorn::Actions::ActionData> getActions() const override;
    int getSourceType() const override;

    // A hook for the signed-in state; this form only remembers it.
    virtual void setSessionActive(bool active) { m_SessionActive = active; }
    bool isSessionActive() const { return m_SessionActive; }
    virtual void retranslateActions();
    // A new menu without a parent that deletes itself when hidden.
    virtual QMenu* applicationMenu(bool) = 0;
    // No host menu for the availability menu here.
    virtual QMenu* availabilityHostMenu();
    // The session's availability menu, first in the application menu; null for none. The menu
    // stays its owner's.
    void setAvailabilityMenu(QMenu* menu) { m_AvailabilityMenu = menu; }
    QMenu* availabilityMenu() const { return m_AvailabilityMenu; }
    // The session's Default Call Type menu, offered in the application menu where no tray holds it;
    // null for none. The menu stays its owner's.
    void setDefaultCallTypeMenu(QMenu* menu) { m_DefaultCallTypeMenu = menu; }
    QMenu* defaultCallTypeMenu() const { return m_DefaultCallTypeMenu; }

public slots:
    // Disables Copy Guest Join Link until the invitation arrives, for at most the reply timeout
    // after the latest request.
    void waitForInvitation(const QString& room);
    void invitationReady(const QString& room, const QString& invitation);
    void releaseCopyInvitation();
    void enableGuestActions(bool enabled);

protected:
    explicit MenuActionProvider(QObject* application);

private:
    void setupAction(int id, QAction* action);
    // Help is enabled while there is a help file to show.
    void updateHelpEnabled();
    void removeAction(int id);
    void connectGuestHandler(Vorn::MyRoom::GuestHandler* guests);
    bool parkedCallPairShown() const;

    QMap<int, QAction*> m_Actions;
    QPointer<Vorn::Actions::Provider> m_Provider;
    QList<int> m_AcceptedIds;
    // One timer for every wait: a new request restarts it, so the reply time of an older request
    // never re-enables the entry while a newer one is still pending. Tests shorten it and read whether it
    // runs (tests/support/ui_test_tuning.h).
    friend struct TestTuning;
    QTimer* m_InvitationTimer;
    QPointer<QMenu> m_AvailabilityMenu;
    QPointer<QMenu> m_DefaultCallTypeMenu;
    // The platform commands the session has no code for (the service's parked-call retrieval and
    // call-pull numbers): not offered, so their entries show disabled.
    QList<int> m_CommandsWithoutTarget;
    bool m_SessionActive = false;
};

} // namespace Providers
