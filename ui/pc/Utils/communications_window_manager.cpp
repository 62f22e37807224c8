/*
 * Answers questions about the open communications windows by walking one shared list of guarded
 * pointers. A window destroyed elsewhere reads as null in that list and is passed over, so no
 * lookup touches a dead widget. The call helper is made here as a child and goes with the manager.
 */
#include "Utils/communications_window_manager.h"

#include "Utils/window_manager_call_helper.h"
#include "libqml/components/communications_window.h"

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

Actions::CommunicationsWindowMenuActions* CommunicationsWindowManager::getMenuActions(
    const Vorn::Controllers::CommunicationSession* session) const
{
    for (const QPointer<QWidget>& widget : m_Windows) {
        auto* window = qobject_cast<QML::CommunicationsWindow*>(widget.data());
        // A null session matches no window, not even one whose own session is null.
        if (window && session && window->getSession() == session)
            return window->menuActions();
    }
    return nullptr;
}

bool CommunicationsWindowManager::anyWindowAlwaysOnTop() const
{
    for (const QPointer<QWidget>& window : m_Windows)
        if (window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

} // namespace Utils
