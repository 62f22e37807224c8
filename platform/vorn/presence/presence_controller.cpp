/*
 * Keeps one offline-mode flag, fed by the sign-in result and by the attached connection through
 * the same setter, which signals only a real change.
 */
#include "vorn/presence/presence_controller.h"

#include "vorn/backend/connection.h"
#include "vorn/backend/sign_in_result.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Presence {

PresenceController::PresenceController(QObject* parent)
    : QObject(parent)
{
}

void PresenceController::attach(Backend::Connection* connection)
{
    // Dropped first, so that at most one connection is followed; attaching null only stops the
    // following.
    disconnect(m_Watch);
    m_Watch = {};
    if (connection)
        m_Watch
            = connect(connection, &Backend::Connection::offlineModeChanged, this, &PresenceController::setOfflineMode);
}

void PresenceController::load(const Backend::SignInResult& result)
{
    setOfflineMode(result.offlineMode);
}

void PresenceController::setOfflineMode(bool offline)
{
    if (offline == m_OfflineMode)
        return;
    // Stored before the signal, so a slot calling getOfflineMode() reads the new value.
    m_OfflineMode = offline;
    ZU_LOG_INFO << "Offline mode " << (offline ? "on" : "off");
    emit offlineModeChanged(offline);
}

} // namespace Presence
} // namespace Vorn
