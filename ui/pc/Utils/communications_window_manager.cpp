#include "Utils/communications_window_manager.h"

#include "Utils/window_manager_call_helper.h"

#include <QWidget>

namespace Utils {

// Only the call and chat helpers need the watcher and the history database.
CommunicationsWindowManager::CommunicationsWindowManager(NotificationManager* notifications,
    const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts, Preferences::Watcher* /*watcher*/,
    Vorn::Databases::Comms* /*commsDb*/)
    : QObject(nullptr)
    , m_Notifications(notifications)
    , m_Contacts(contacts)
    , m_CallHelper(new WindowManagerCallHelper(this))
{
}

bool CommunicationsWindowManager::anyWindowAlwaysOnTop() const
{
    for (const QPointer<QWidget>& window : m_Windows)
        if (window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

} // namespace Utils
