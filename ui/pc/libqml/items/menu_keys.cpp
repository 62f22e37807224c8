#include "libqml/items/menu_keys.h"

#include <QKeyEvent>
#include <QQuickItem>

namespace QML {

namespace {

// Set only while requested() runs: menus open synchronously from its handlers.
std::optional<QPoint> s_PendingAnchor;

// ListView.Contain: scrolled just far enough to show the row whole.
constexpr int PositionContain = 4;

} // namespace

MenuKeys::MenuKeys(QObject* parent)
    : QObject(parent)
    , m_List(qobject_cast<QQuickItem*>(parent))
{
    // Key events reach the list from its rows when they pass them on, so one filter serves both.
    if (m_List)
        m_List->installEventFilter(this);
}

MenuKeys::~MenuKeys() = default;

MenuKeys* MenuKeys::qmlAttachedProperties(QObject* object)
{
    return new MenuKeys(object);
}

bool MenuKeys::isMenuKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers pressed = modifiers & ~Qt::KeypadModifier;
    return (key == Qt::Key_Menu && pressed == Qt::NoModifier) || (key == Qt::Key_F10 && pressed == Qt::ShiftModifier);
}

std::optional<QPoint> MenuKeys::pendingAnchor()
{
    return s_PendingAnchor;
}

bool MenuKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_List || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isMenuKey(key->key(), key->modifiers()))
        return false;
    // Claimed before a window's shortcut on the same key takes it.
    if (event->type() == QEvent::ShortcutOverride) {
        const bool hasRow = m_List->property("currentItem").value<QQuickItem*>() != nullptr;
        event->setAccepted(hasRow);
        return hasRow;
    }
    if (!request())
        return false;
    event->accept();
    return true;
}

bool MenuKeys::request()
{
    const int index = m_List->property("currentIndex").toInt();
    if (index < 0 || !m_List->property("currentItem").value<QQuickItem*>())
        return false;
    QMetaObject::invokeMethod(m_List, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, PositionContain));
    auto* row = m_List->property("currentItem").value<QQuickItem*>();
    if (!row)
        return false;
    s_PendingAnchor = row->mapToGlobal(QPointF(0, row->height())).toPoint();
    emit requested();
    s_PendingAnchor.reset();
    return true;
}

} // namespace QML
