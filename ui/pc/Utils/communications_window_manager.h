#pragma once

#include "vorn/utils/shared_pointer.h"

#include <QList>
#include <QObject>
#include <QPointer>

class NotificationManager;
class QWidget;

namespace Preferences {
class Watcher;
}
namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Controllers {
class CommunicationSession;
}
namespace Databases {
class Comms;
}
} // namespace Vorn

namespace Utils {
namespace Actions {
class CommunicationsWindowMenuActions;
}

class WindowManagerCallHelper;

// The per-session hub of the communications windows: one window per communication session.
// Created by the application when a session opens, without a Qt parent.
class CommunicationsWindowManager : public QObject
{
    Q_OBJECT
public:
    CommunicationsWindowManager(NotificationManager* notifications,
        const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts, Preferences::Watcher* watcher,
        Vorn::Databases::Comms* commsDb);

    // The actions of the session's window; null while the session has no window.
    Actions::CommunicationsWindowMenuActions* getMenuActions(
        const Vorn::Controllers::CommunicationSession* session) const;
    // Whether an open communications window is pinned on top (kept above other windows).
    bool anyWindowAlwaysOnTop() const;
    // The owned helper of the calls' windows and ringer.
    WindowManagerCallHelper* getCallHelper() const { return m_CallHelper; }

signals:
    void primarySortFieldChanged();

private:
    NotificationManager* m_Notifications;
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    // Every open communications window, in creation order; a destroyed one reads as null.
    QList<QPointer<QWidget>> m_Windows;
    WindowManagerCallHelper* m_CallHelper; // a child
};

} // namespace Utils
