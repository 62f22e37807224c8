#pragma once

#include "Dialogs/location_publish.h"
#include "vorn/backend/utils/location_info.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QMenu;

namespace Vorn {
namespace Presence {
class PresenceData;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Utils {

// The signed-in user's own presence: the availability menu, the texts of presence states, and
// when to publish the user's location. The network's location and the one published last come
// from the session; the helper publishes the network's location silently, asks first through the
// location dialog (a new IP address after the user accepted publishing), or publishes none (the
// user declined). Nothing of the location happens while location publishing is off.
//
// The factory makes one with configuration id 6; the user's answers are stored under
// "presence/location_publish/". The dialog is held through a guarded pointer: the window registry
// may delete it at the end of the session.
class PresenceHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QMenu* menu READ menu CONSTANT)

public:
    PresenceHelper(Vorn::Presence::PresenceData* presenceData, QObject* parent);
    ~PresenceHelper() override;

    QMenu* menu() const { return m_Menu; }
    // The location dialog; null once the window registry deleted it.
    Dialogs::LocationPublish* locationDialog() const { return m_LocationDialog; }
    // The provider's location switch (configuration id 395); on until set.
    void setLocationPublishingEnabled(bool enabled) { m_LocationEnabled = enabled; }
    bool locationPublishingEnabled() const { return m_LocationEnabled; }
    // The "Configure" entry after a separator, once (presence rules are enabled).
    void addConfigureAction();

    bool event(QEvent* event) override;

signals:
    void ownLocationChanged();
    void locationsReceived(Vorn::Utils::Location::Info automatic, Vorn::Utils::Location::Info manual);
    void configureActionTriggered();

public slots:
    QString availabilityText(int state) const;
    void showLocationPublish();
    void actionTriggered(QAction* action);
    void sessionReconnectionStateChanged(Vorn::Sessions::SessionManagerBase* session, bool reconnecting);
    void cbSoapActionLocationReceived(Vorn::Utils::Location::Info info);
    void cbXmppLocationReceived(Vorn::Utils::Location::Info info);
    void cbSetLocation(Vorn::Utils::Location::Info info, bool dontAskAgain, bool accepted);

private:
    void retranslate();
    // The question a new network address brings, without the keyboard of the window the user types in.
    void askLocation();
    void handleLocations();
    void setLocation(const Vorn::Utils::Location::Info& info, bool force);

    QPointer<Vorn::Presence::PresenceData> m_PresenceData;
    QMenu* m_Menu;
    // Deleted here, unless the window registry deleted it first at the end of the session.
    QPointer<Dialogs::LocationPublish> m_LocationDialog;
    bool m_LocationHandled = false;
    std::unique_ptr<Vorn::Utils::Location::Info> m_NetworkLocation;
    std::unique_ptr<Vorn::Utils::Location::Info> m_XmppLocation;
    QAction* m_ConfigureAction = nullptr;
    bool m_LocationEnabled = true;
};

} // namespace Utils
