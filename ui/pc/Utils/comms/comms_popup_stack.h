#pragma once

#include "vorn/utils/shared_pointer.h"

class QObject;
class QString;
class QWidget;

namespace Widgets {
namespace Notifications {
class Notification;
}
} // namespace Widgets

namespace Vorn {
namespace Contacts {
class IContact;
}
} // namespace Vorn

namespace Utils {

// The desktop's stack of incoming-communication popups (type 0 call, 1 chat, 2 file transfer, 3
// guest request) as the communications windows use it; the application's notification manager is
// the one there is.
class CommsPopupStack
{
public:
    virtual ~CommsPopupStack() = default;

    // A new popup for the session and type, shown; null when the session has one of that type
    // already (guests excepted) or none can be made.
    virtual QWidget* addCommsNotification(QObject* session, int type) = 0;
    virtual QWidget* findCommsNotification(QObject* session, int type) const = 0;
    // The session's popup of that type for the guest contact, or null.
    virtual QWidget* findGuestNotification(
        QObject* session, int type, const Vorn::Utils::SharedPointer<Vorn::Contacts::IContact>& contact) const = 0;
    // Closes the session's call popup, when there is one.
    virtual void closeCommsNotification(QObject* session) = 0;
    virtual void closeGuestNotification(
        QObject* session, const Vorn::Utils::SharedPointer<Vorn::Contacts::IContact>& contact)
        = 0;
    // A plain text notice, shown; it goes by itself and tells clicked() when the user clicks it.
    virtual Widgets::Notifications::Notification* addNotification(const QString& text) = 0;
};

} // namespace Utils
