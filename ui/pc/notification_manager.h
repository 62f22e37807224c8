#pragma once

#include "Utils/comms/comms_popup_stack.h"
#include "vorn/utils/shared_pointer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

class NoticeKeys;
class QScreen;

namespace Widgets {
namespace Notifications {
class Notification;
}
} // namespace Widgets
class QTimeLine;
class QWidget;

namespace Vorn {
namespace Contacts {
class IContact;
}
} // namespace Vorn

// The stack of popups in the bottom-right corner of the desktop: plain text notices and the
// incoming-communication popups (type 0 call, 1 chat, 2 file transfer, 3 guest request). Index 0
// of the stack sits nearest the corner; when a popup goes away the ones above it slide down. Only
// what fits on the screen shows: the ringing calls and the newest of the others; older ones wait
// hidden in the stack and show as room frees up.
// F6 moves the keys to the newest notice and on through the others (NoticeKeys).
// Created once by the application, without a Qt parent; the popups have no parent either and
// delete themselves when closed.
class NotificationManager : public QObject, public Utils::CommsPopupStack
{
    Q_OBJECT
public:
    // Makes the incoming-communication popup of a session and type, with its content loaded and
    // not yet shown; null when none can be made. Set by the owner of that popup type: until then
    // no incoming-communication popup is shown.
    using CommsNotificationFactory = std::function<QWidget*(QObject* session, int type)>;
    // The guest contact an incoming-communication popup is for (set on the popup after creation).
    // Without a reader every popup counts as having no guest contact.
    using GuestContactReader = std::function<Vorn::Utils::SharedPointer<Vorn::Contacts::IContact>(QWidget* popup)>;

    NotificationManager();

    void setCommsNotificationFactory(CommsNotificationFactory factory);
    void setGuestContactReader(GuestContactReader reader);
    NoticeKeys* keys() const { return m_Keys; }

    // A new popup for the session and type, shown in the stack (calls at the bottom, the others on
    // top); null when there is one already for this session and type (not for guests, which have
    // one per guest) or when none can be made.
    QWidget* addCommsNotification(QObject* session, int type) override;
    // The lowest incoming-communication popup of the session and type, or null. A popup whose
    // session was destroyed counts as having a null session.
    QWidget* findCommsNotification(QObject* session, int type) const override;
    // As findCommsNotification, for the popup whose guest contact is contact (the same object).
    QWidget* findGuestNotification(
        QObject* session, int type, const Vorn::Utils::SharedPointer<Vorn::Contacts::IContact>& contact) const override;
    // Closes the session's call popup, when there is one.
    void closeCommsNotification(QObject* session) override;
    // Closes the session's guest popup for contact, when there is one.
    void closeGuestNotification(
        QObject* session, const Vorn::Utils::SharedPointer<Vorn::Contacts::IContact>& contact) override;

public slots:
    // Shows text as a plain text notice on top of the stack for 7500 ms.
    Widgets::Notifications::Notification* addNotification(const QString& text) override;
    // Closes every popup of the stack.
    void removeNotifications();
    // A popup was destroyed: takes it out of the stack and slides the ones above it down.
    void closed(QObject* popup);
    // Moves the popups above the one that went away to the slide's frame (pixels from the start).
    void moveNotifications(int frame);
    // Puts every popup on its exact place and shows it.
    void repositionNotifications();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Popup
    {
        QWidget* widget;
        // Kept while the popup lives: by the time it is destroyed its size can no longer be read.
        int height;
        bool comms;
        QPointer<QObject> session;
        int type;
        // On the screen at the last layout; one left out for want of room takes none.
        bool shown;
        // When it came: the higher, the newer.
        int arrival = 0;
    };

    void insertPopup(int index, const Popup& popup);
    // Which popups of the stack show, by index, when room pixels of height are free above the corner.
    QVector<bool> fittingPopups(int room) const;
    static bool isCall(const Popup& popup);
    int indexOf(const QObject* widget) const;
    const Popup* findComms(QObject* session, int type, const std::function<bool(QWidget*)>& accept) const;
    void watchScreen(QScreen* screen);
    // The popups on the screen, newest first.
    QList<QWidget*> shownNewestFirst() const;

    QList<Popup> m_Notifications;
    int m_ClosingIndex = 0;
    QTimeLine* m_TimeLine;
    int m_LastFrame = 0;
    CommsNotificationFactory m_CommsFactory;
    GuestContactReader m_GuestContactReader;
    int m_Arrivals = 0;
    NoticeKeys* m_Keys; // a child
};
