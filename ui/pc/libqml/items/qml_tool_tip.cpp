/*
 * Takes a tip through two single-shot timers: showToolTip() sets the text and starts the first,
 * whose timeout places and shows the view and starts the second, whose timeout hides it. The
 * position comes from the cursor when the tip appears, not when it was requested. Hiding keeps the
 * view for the next text, and works before one was made.
 */
#include "libqml/items/qml_tool_tip.h"

#include "libqml/items/tool_tip_view.h"
#include "zu/core/logging/logging.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace QML {

namespace {

// Off every screen, where a hidden tip waits.
const QPoint Away(-10000, -10000);
// The tip's distance from the cursor: beside it, and below or above the cursor's shape.
const int OffsetX = 2;
const int OffsetY = 21;

} // namespace

QmlToolTip::QmlToolTip(QQuickItem* parent)
    : QQuickItem(parent)
    , m_ShowTimer(new QTimer(this))
    , m_HideTimer(new QTimer(this))
{
    m_ShowTimer->setSingleShot(true);
    m_HideTimer->setSingleShot(true);
    ZU_CONNECT(m_ShowTimer, &QTimer::timeout, this, &QmlToolTip::showTimerTimeout);
    ZU_CONNECT(m_HideTimer, &QTimer::timeout, this, &QmlToolTip::hideTimerTimeout);
}

QmlToolTip::~QmlToolTip() = default;

void QmlToolTip::showToolTip(const QString& text, int showAfterMsec, int msecDisplayTime)
{
    if (!m_View) {
        m_View = std::make_unique<ToolTipView>();
        m_View->move(Away);
    }
    m_View->setText(text);
    m_DisplayTime = msecDisplayTime;
    if (text.isEmpty()) {
        // Also drops a show still pending, which would bring up an empty tip.
        hideToolTip();
        return;
    }
    m_ShowTimer->start(showAfterMsec);
}

void QmlToolTip::hideToolTip()
{
    m_ShowTimer->stop();
    m_HideTimer->stop();
    if (!m_View)
        return;
    m_View->hide();
    m_View->move(Away);
}

// Each axis flips on its own when the tip would cross the right or bottom edge. On a 1920 x 1080
// area at (0, 0), a 200 x 30 tip for a cursor at (1800, 500) would end at 2002, so it goes to x =
// 1598, while y stays below the cursor at 521.
QPoint QmlToolTip::placement(const QPoint& cursor, const QSize& viewSize, const QRect& available)
{
    int x = cursor.x() + OffsetX;
    if (x + viewSize.width() > available.x() + available.width())
        x = cursor.x() - viewSize.width() - OffsetX;
    int y = cursor.y() + OffsetY;
    if (y + viewSize.height() > available.y() + available.height())
        y = cursor.y() - viewSize.height() - OffsetY;
    return QPoint(x, y);
}

void QmlToolTip::showTimerTimeout()
{
    if (!m_View)
        return;
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    // No screen contains the cursor's position, so the primary one supplies the area.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    m_View->move(placement(cursor, m_View->size(), available));
    m_View->show();

    int displayTime = m_DisplayTime;
    // Zero, the default argument, or a negative time selects the computed one: 150 characters give
    // 10000 + 40 * 50 = 12000 ms.
    if (displayTime <= 0)
        displayTime = BaseDisplayMsec + PerCharacterMsec * qMax(0, m_View->text().size() - LongTextLength);
    m_HideTimer->start(displayTime);
}

void QmlToolTip::hideTimerTimeout()
{
    hideToolTip();
}

} // namespace QML
