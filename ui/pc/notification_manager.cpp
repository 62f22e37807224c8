/*
 * Lays out a stack of popup windows from the bottom-right corner upwards and keeps it in order as
 * popups come and go and screens change. insertPopup adds an entry and repositionNotifications
 * computes exact places. When a popup is destroyed, closed drops its entry and, if it was on the
 * screen, starts the time line; its frames shift the popups above, and its end brings an exact
 * layout again. m_Notifications is in stack order, not in order of age, so an entry also carries
 * an arrival number.
 */
#include "notification_manager.h"

#include "Utils/windowing/window_manager.h"
#include "Widgets/Notifications/notification.h"
#include "notice_keys.h"
#include "zu/core/logging/logging.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QResizeEvent>
#include <QScreen>
#include <QTimeLine>
#include <QVector>
#include <QWidget>

#include <algorithm>

namespace {

const int NoticeTimeoutMs = 7500;
const int SlideDurationMs = 350;
const int CornerMargin = 5;
const int PopupSpacing = 2;
const int CallType = 0;
const int GuestType = 3;

// Answering or dismissing an incoming-communication popup closes it.
const char* const ClosingSignals[] = {
    "chatNotificationAccepted()",
    "callNotificationAccepted()",
    "webcollabNotificationAccepted()",
    "chatNotificationIgnored()",
    "callNotificationIgnored()",
    "webcollabNotificationIgnored()",
};

// The popup's class is known only at run time, so the signals are looked up by signature in its
// meta-object. One that the class lacks gives index -1 and is passed over.
void connectClosingSignals(QWidget* popup)
{
    const QMetaObject* meta = popup->metaObject();
    const QMetaMethod close = meta->method(meta->indexOfSlot("close()"));
    for (const char* signature : ClosingSignals) {
        const int index = meta->indexOfSignal(signature);
        if (index >= 0)
            ZU_CONNECT(popup, meta->method(index), popup, close);
    }
}

} // namespace

NotificationManager::NotificationManager()
    : m_TimeLine(new QTimeLine(SlideDurationMs, this))
    , m_Keys(new NoticeKeys([this] { return shownNewestFirst(); }, this))
{
    // The easing of the time line's former EaseInCurve shape.
    m_TimeLine->setEasingCurve(QEasingCurve::InCurve);
    ZU_CONNECT(m_TimeLine, &QTimeLine::frameChanged, this, &NotificationManager::moveNotifications);
    ZU_CONNECT(m_TimeLine, &QTimeLine::finished, this, &NotificationManager::repositionNotifications);

    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        watchScreen(screen);
    ZU_CONNECT(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        repositionNotifications();
    });
    ZU_CONNECT(qApp, &QGuiApplication::screenRemoved, this, &NotificationManager::repositionNotifications);
}

void NotificationManager::setCommsNotificationFactory(CommsNotificationFactory factory)
{
    m_CommsFactory = std::move(factory);
}

void NotificationManager::setGuestContactReader(GuestContactReader reader)
{
    m_GuestContactReader = std::move(reader);
}

QWidget* NotificationManager::addCommsNotification(QObject* session, int type)
{
    // A session can have several guest popups at once, so only the other types are refused as
    // duplicates.
    if (type != GuestType && findCommsNotification(session, type))
        return nullptr;
    if (!m_CommsFactory) {
        ZU_LOG_WARNING << "No incoming-communication popup can be made, type" << type;
        return nullptr;
    }
    QWidget* widget = m_CommsFactory(session, type);
    if (!widget)
        return nullptr;

    connectClosingSignals(widget);
    // A call goes in at index 0, nearest the corner, and pushes the rest up; the others are added
    // at the far end.
    insertPopup(type == CallType ? 0 : m_Notifications.size(), Popup {widget, 0, true, session, type, false, 0});
    return widget;
}

QWidget* NotificationManager::findCommsNotification(QObject* session, int type) const
{
    const Popup* popup = findComms(session, type, [](QWidget*) { return true; });
    return popup ? popup->widget : nullptr;
}

QWidget* NotificationManager::findGuestNotification(
    QObject* session, int type, const Vorn::Utils::SharedPointer<Vorn::Contacts::IContact>& contact) const
{
    // Without a reader a null contact matches the first popup of this session and type, and any
    // other contact matches none.
    const Popup* popup = findComms(session, type, [this, &contact](QWidget* widget) {
        if (!m_GuestContactReader)
            return contact.isNull();
        return m_GuestContactReader(widget) == contact;
    });
    return popup ? popup->widget : nullptr;
}

void NotificationManager::closeCommsNotification(QObject* session)
{
    if (QWidget* popup = findCommsNotification(session, CallType))
        popup->close();
}

void NotificationManager::closeGuestNotification(
    QObject* session, const Vorn::Utils::SharedPointer<Vorn::Contacts::IContact>& contact)
{
    if (QWidget* popup = findGuestNotification(session, GuestType, contact))
        popup->close();
}

Widgets::Notifications::Notification* NotificationManager::addNotification(const QString& text)
{
    auto* notice = new Widgets::Notifications::Notification(NoticeTimeoutMs);
    notice->setText(text);
    // Type -1 with comms false keeps a plain notice out of findComms and isCall, so it is never
    // taken for a call or a session's popup.
    insertPopup(m_Notifications.size(), Popup {notice, 0, false, nullptr, -1, false, 0});
    return notice;
}

void NotificationManager::removeNotifications()
{
    // Closing may delete popups and so change the stack.
    QList<QPointer<QWidget>> popups;
    for (const Popup& popup : qAsConst(m_Notifications))
        popups.append(popup.widget);
    for (const QPointer<QWidget>& popup : qAsConst(popups)) {
        if (popup)
            popup->close();
    }
}

void NotificationManager::closed(QObject* popup)
{
    // Runs from destroyed(): popup is no widget any more and serves only to find its entry.
    m_ClosingIndex = indexOf(popup);
    m_LastFrame = 0;
    if (m_ClosingIndex < 0)
        return;
    m_Keys->noticeGone(popup);
    // The entry is still in the list here, so more than one means that at least one popup stays.
    m_Keys->setWatching(m_Notifications.size() > 1);

    if (!m_Notifications.at(m_ClosingIndex).shown) {
        // It took no room: nothing slides, but one waiting may now fit.
        m_Notifications.removeAt(m_ClosingIndex);
        repositionNotifications();
        return;
    }
    // The slide covers the height alone and the final layout adds the spacing: for a popup 80
    // high, those above move 80 pixels by frames and the last 2 in repositionNotifications.
    m_TimeLine->setFrameRange(0, m_Notifications.at(m_ClosingIndex).height);
    // After the removal m_ClosingIndex names the popup that stood just above: with index 1 of 4
    // gone, the slide moves the new indexes 1 and 2.
    m_Notifications.removeAt(m_ClosingIndex);
    // A slide still under way goes on over the new range.
    if (m_TimeLine->state() != QTimeLine::Running)
        m_TimeLine->start();
}

void NotificationManager::moveNotifications(int frame)
{
    // Frames count from the start of the slide, but widgets move relative to where they are:
    // frames 10 and then 25 give steps of 10 and 15.
    const int step = frame - m_LastFrame;
    m_LastFrame = frame;
    if (m_ClosingIndex < 0)
        return;
    for (int index = m_ClosingIndex; index < m_Notifications.size(); ++index) {
        QWidget* widget = m_Notifications.at(index).widget;
        widget->move(widget->x(), widget->y() + step);
    }
}

void NotificationManager::repositionNotifications()
{
    // Every popup is now on its place: a slide still under way would push some below it.
    m_ClosingIndex = -1;
    if (m_TimeLine->state() == QTimeLine::Running)
        m_TimeLine->stop();

    const QRect available = Utils::WindowManager::availableGeometry();
    for (Popup& popup : m_Notifications)
        popup.height = popup.widget->height();
    const QVector<bool> shown = fittingPopups(available.bottom() - CornerMargin - available.top());
    // With the bottom at 1039, y starts at 1034; a popup 100 high goes to 932 and one 80 high
    // above it to 850. Hidden ones leave y alone, so they make no gap.
    int y = available.bottom() - CornerMargin;
    for (int index = 0; index < m_Notifications.size(); ++index) {
        QWidget* widget = m_Notifications.at(index).widget;
        m_Notifications[index].shown = shown.at(index);
        if (!shown.at(index)) {
            widget->hide();
            continue;
        }
        y -= widget->height() + PopupSpacing;
        widget->move(available.right() - CornerMargin - widget->width(), y);
        widget->show();
    }
}

QVector<bool> NotificationManager::fittingPopups(int room) const
{
    // Ringing calls first, then the newest of the others, as long as each fits whole on the
    // screen; those left out stay in the stack, hidden, until a popup below them goes. The first
    // one chosen shows even on a screen too small for it.
    QVector<int> order;
    for (int index = 0; index < m_Notifications.size(); ++index) {
        if (isCall(m_Notifications.at(index)))
            order.append(index);
    }
    for (int index = m_Notifications.size() - 1; index >= 0; --index) {
        if (!isCall(m_Notifications.at(index)))
            order.append(index);
    }
    QVector<bool> shown(m_Notifications.size(), false);
    int used = 0;
    // With 300 pixels of room, a call of 100, an older notice of 120 and a newer one of 90 are
    // taken as call, newer, older and use 102, 194 and 316, so the older notice is left out. The
    // loop ends there: a still older one that would fit is not shown ahead of it.
    for (int index : qAsConst(order)) {
        used += m_Notifications.at(index).height + PopupSpacing;
        if (used > room && index != order.first())
            break;
        shown[index] = true;
    }
    return shown;
}

bool NotificationManager::isCall(const Popup& popup)
{
    return popup.comms && popup.type == CallType;
}

bool NotificationManager::eventFilter(QObject* watched, QEvent* event)
{
    // Keeps the height up to date for closed, which cannot ask a destroyed widget. The event still
    // reaches the popup, and this alone moves nothing.
    if (event->type() == QEvent::Resize) {
        const int index = indexOf(watched);
        if (index >= 0)
            m_Notifications[index].height = static_cast<QResizeEvent*>(event)->size().height();
    }
    return QObject::eventFilter(watched, event);
}

void NotificationManager::insertPopup(int index, const Popup& popup)
{
    QWidget* widget = popup.widget;
    // Placed before it is first shown, so it must already have the size showing would give it.
    if (!widget->testAttribute(Qt::WA_Resized))
        widget->adjustSize();

    m_Notifications.insert(index, popup);
    m_Notifications[index].height = widget->height();
    // Counted apart from the index because a new call enters at 0, below older popups.
    m_Notifications[index].arrival = ++m_Arrivals;
    m_Keys->setWatching(true);
    widget->installEventFilter(this);
    // The stack holds plain pointers, and this connection is what takes an entry out when its
    // widget dies.
    ZU_CONNECT(widget, &QObject::destroyed, this, &NotificationManager::closed);
    repositionNotifications();
}

QList<QWidget*> NotificationManager::shownNewestFirst() const
{
    QList<const Popup*> shown;
    for (const Popup& popup : m_Notifications) {
        if (popup.shown)
            shown.append(&popup);
    }
    std::sort(shown.begin(), shown.end(), [](const Popup* a, const Popup* b) { return a->arrival > b->arrival; });
    QList<QWidget*> widgets;
    for (const Popup* popup : qAsConst(shown))
        widgets.append(popup->widget);
    return widgets;
}

int NotificationManager::indexOf(const QObject* widget) const
{
    for (int index = 0; index < m_Notifications.size(); ++index) {
        if (m_Notifications.at(index).widget == widget)
            return index;
    }
    return -1;
}

// Searches upwards from the corner, so the lowest match wins. The result points into
// m_Notifications and is good only until the stack changes.
const NotificationManager::Popup* NotificationManager::findComms(
    QObject* session, int type, const std::function<bool(QWidget*)>& accept) const
{
    for (const Popup& popup : m_Notifications) {
        if (popup.comms && popup.session == session && popup.type == type && accept(popup.widget))
            return &popup;
    }
    return nullptr;
}

void NotificationManager::watchScreen(QScreen* screen)
{
    ZU_CONNECT(screen, &QScreen::geometryChanged, this, &NotificationManager::repositionNotifications);
}
