#pragma once

#include "Utils/call_settings/call_settings_page.h"
#include "vorn/backend/controllers/supplementary_service.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

namespace Vorn {
namespace Controllers {
class HalcyraAnywhereController;
class IvqServiceObject;
class IvqSupplementaryServicesController2;
class SimultaneousRingController;
} // namespace Controllers
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Utils {

// The main window's call-settings button and its quick menu: switches the server's call services
// (do not disturb, forwarding, remote office, anywhere locations, simultaneous ring, hide number)
// without the call-settings window, and opens that window at the matching page. The menu only
// asks the server; its check marks follow the states the server reports back.
class CallSettingsToolbarHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool sessionOffline READ sessionOffline NOTIFY sessionOfflineChanged)
    Q_PROPERTY(bool toolbarEnabled READ toolbarEnabled CONSTANT)
    Q_PROPERTY(bool callSettingsMenuVisible READ callSettingsMenuVisible NOTIFY callSettingsMenuVisibleChanged)
    Q_PROPERTY(bool remoteOfficeActive READ remoteOfficeActive NOTIFY remoteOfficeActiveChanged)
    Q_PROPERTY(bool callForwardAlwaysActive READ callForwardAlwaysActive NOTIFY callForwardingAlwaysActiveChanged)
    Q_PROPERTY(bool doNotDisturbActive READ doNotDisturbActive NOTIFY doNotDisturbActiveChanged)

public:
    // The entries that open the call-settings window (each "Configure" and "Call Settings...") are
    // enabled as the application's command is; without one they always are.
    CallSettingsToolbarHelper(
        Vorn::Sessions::SessionManagerBase* session, QObject* parent, QAction* callSettingsCommand = nullptr);
    ~CallSettingsToolbarHelper() override;

    bool sessionOffline() const { return m_SessionOffline; }
    bool toolbarEnabled() const { return m_ToolbarEnabled; }
    bool callSettingsMenuVisible() const { return m_CallSettingsMenuVisible; }
    bool remoteOfficeActive() const { return m_RemoteOfficeActive; }
    bool callForwardAlwaysActive() const { return m_CallForwardAlwaysActive; }
    bool doNotDisturbActive() const { return m_DoNotDisturbActive; }
    bool hideNumberActive() const { return m_HideNumberActive; }

    // The menu showCallSettingsMenu() pops up, built apart from being shown. It has no parent and
    // deletes itself once hidden; the helper deletes the last one when it goes first.
    QMenu* buildCallSettingsMenu();
    Q_INVOKABLE void showCallSettingsMenu();
    Q_INVOKABLE QString getCallSettingsTooltip() const;

signals:
    void sessionOfflineChanged();
    void callSettingsMenuVisibleChanged();
    void remoteOfficeActiveChanged();
    void callForwardingAlwaysActiveChanged();
    void doNotDisturbActiveChanged();
    void openCallSettings(Utils::CallSettingsPage page);
    void openCallSettings();

public slots:
    void supplementaryServicesReady();
    void serviceObjectReady();
    void cbReconnectionStateChanged(Vorn::Sessions::SessionManagerBase* session, bool reconnecting);
    void rebuildHalcyraAnywhereMenu();
    void halcyraAnywhereLocationChanged();
    void halcyraAnywhereLocationClicked();
    void halcyraAnywhereConfigureClicked();
    void remoteOfficeClicked();
    void remoteOfficeConfigureClicked();
    void callForwardingOptionClicked();
    void callForwardingConfigureClicked();
    void doNotDisturbClicked(bool active);
    void hideNumberClicked(bool hideNumber);
    void rebuildSimultaneousRingingMenu();
    void simultaneousRingConfigureClicked();
    void simultaneousRingEnablerClicked();
    void showingMenu();
    void hidingMenu();

private:
    Vorn::Controllers::IvqSupplementaryServicesController2* supplementaryServices() const;
    Vorn::Controllers::HalcyraAnywhereController* anywhereController() const;
    Vorn::Controllers::SimultaneousRingController* simultaneousRingController() const;
    Vorn::Controllers::IvqServiceObject* service(Vorn::Controllers::SupplementaryService::Id id) const;
    bool configFlag(int id) const;
    void readConfiguration();
    // Connects the service's ready() once and asks for its values; false when it is not offered.
    bool watchService(Vorn::Controllers::SupplementaryService::Id id);
    void buildRemoteOfficeMenu();
    void buildCallForwardingMenu();
    // A configure entry at the end of a submenu, to the slot.
    template <typename Slot> void addConfigureAction(QMenu* menu, Slot slot);
    // The entry follows the enabled state of the call-settings command.
    void followCallSettingsCommand(QAction* entry) const;
    void refreshSubmenuTexts();
    void setDoNotDisturbActive(bool active);
    void setCallForwardAlwaysActive(bool active);
    bool anyForwardingChecked() const;
    bool anywhereActive() const;
    bool simultaneousRingActive() const;
    // Row insertions and removals of the model rebuild a submenu; connected exactly once.
    template <typename Slot> void followRows(QObject* model, Slot slot);

    QPointer<Vorn::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<QAction> m_CallSettingsCommand;
    // The submenus; the helper owns them.
    QPointer<QMenu> m_AnywhereMenu;
    QPointer<QMenu> m_RemoteOfficeMenu;
    QPointer<QMenu> m_SimultaneousRingMenu;
    QPointer<QMenu> m_CallForwardingMenu;
    // Offered forwarding options, in menu order.
    QList<Vorn::Controllers::SupplementaryService::Id> m_ForwardingIds;
    bool m_SessionOffline = false;
    bool m_ToolbarEnabled = false;
    bool m_CallSettingsEntry = false;
    bool m_DoNotDisturbEntry = false;
    bool m_HideNumberEntry = false;
    bool m_RemoteOfficeActive = false;
    bool m_DoNotDisturbActive = false;
    bool m_HideNumberActive = false;
    bool m_CallForwardAlwaysActive = false;
    bool m_CallSettingsMenuVisible = false;
    // The last popup built, while it lives.
    QPointer<QMenu> m_Popup;
};

} // namespace Utils
