#pragma once

#include <QMetaObject>
#include <QObject>

namespace Vorn {
namespace Backend {
class Connection;
struct SignInResult;
} // namespace Backend

namespace Presence {

// The session's presence state beside the contacts' presences: whether the service holds the
// user's chat and presence in offline mode. Offline mode is a pause the service chose, not a fault:
// while it lasts the error banner has no chat row, the contact list keeps what it shows and the
// own presence is not called out of reach. The sign-in result says where it stands, and each
// connection reports its changes; a dropped connection leaves it as it was.
class PresenceController : public QObject
{
    Q_OBJECT
public:
    explicit PresenceController(QObject* parent);

    // Follows the changes the connection reports.
    void attach(Vorn::Backend::Connection* connection);
    void load(const Vorn::Backend::SignInResult& result);

    bool getOfflineMode() const { return m_OfflineMode; }

signals:
    void offlineModeChanged(bool offline);

private:
    void setOfflineMode(bool offline);

    bool m_OfflineMode = false;
    QMetaObject::Connection m_Watch;
};

} // namespace Presence
} // namespace Vorn
