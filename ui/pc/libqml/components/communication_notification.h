#pragma once

#include "libqml/window/qml_view.h"
#include "vorn/utils/shared_pointer.h"

#include <QPoint>
#include <QPointer>

namespace Vorn {
namespace Contacts {
class IContact;
}
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace QML {

// The desktop popup that announces an incoming call, chat, file offer or guest request of one
// communication session. The notification stack creates, stacks and closes it; the call and chat
// helpers wire its answers. It deletes itself when closed, and shows without taking the keyboard.
class CommunicationNotification : public View
{
    Q_OBJECT
    Q_PROPERTY(QObject* session READ sessionObject CONSTANT)
    Q_PROPERTY(NotificationType type READ type CONSTANT)
    Q_PROPERTY(QPoint mousePos READ mousePos)
    Q_PROPERTY(QObject* contact READ contactObject NOTIFY guestContactChanged)

public:
    enum NotificationType {
        CallNotification = 0,
        ChatNotification = 1,
        FiletransferNotification = 2,
        GuestNotification = 3,
    };
    Q_ENUM(NotificationType)

    CommunicationNotification(
        Vorn::Controllers::CommunicationSession* session, NotificationType type, QWidget* parent = nullptr);
    ~CommunicationNotification() override;

    // The scene of the type; false when the type has none or the scene fails to load.
    bool loadQml();

    // Null once the session is gone.
    Vorn::Controllers::CommunicationSession* session() const;
    NotificationType type() const { return m_Type; }
    QPoint mousePos() const;

    void setGuestContact(const Vorn::Utils::SharedPointer<Vorn::Contacts::IContact>& contact);
    Vorn::Utils::SharedPointer<Vorn::Contacts::IContact> guestContact() const { return m_GuestContact; }

    // A new popup of the session and type with its scene loaded, not shown; null when the type has
    // no scene. What the notification stack makes its popups with.
    static CommunicationNotification* create(QObject* session, int type);
    // The scene of a type; empty for an unknown type.
    static QString sceneUrl(int type);

signals:
    void chatNotificationAccepted();
    void callNotificationAccepted();
    void webcollabNotificationAccepted();
    void chatNotificationIgnored();
    void callNotificationIgnored();
    void webcollabNotificationIgnored();
    void guestContactChanged();

private:
    QObject* sessionObject() const;
    QObject* contactObject() const;

    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
    NotificationType m_Type;
    Vorn::Utils::SharedPointer<Vorn::Contacts::IContact> m_GuestContact;
};

} // namespace QML
