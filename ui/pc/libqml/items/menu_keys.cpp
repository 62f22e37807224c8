#include "libqml/items/menu_keys.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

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
    if (!m_List)
        return;
    m_List->installEventFilter(this);
    connect(m_List, &QQuickItem::windowChanged, this, &MenuKeys::watchWindow);
    watchWindow(m_List->window());
}

void MenuKeys::watchWindow(QQuickWindow* window)
{
    if (m_Window)
        m_Window->removeEventFilter(this);
    m_Window = window;
    if (m_Window)
        m_Window->installEventFilter(this);
}

bool MenuKeys::hasRow() const
{
    return m_List->property("currentItem").value<QQuickItem*>() != nullptr;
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
    const bool shortcut = event->type() == QEvent::ShortcutOverride && watched == m_Window;
    if (!m_List || (!shortcut && (watched != m_List || event->type() != QEvent::KeyPress)))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isMenuKey(key->key(), key->modifiers()))
        return false;
    // Claimed, while the list or a row of it has the keys, before a window's shortcut on the same
    // key takes it: the key press then comes to the list.
    if (shortcut) {
        if (!m_List->hasActiveFocus() || !hasRow())
            return false;
        event->accept();
        return true;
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
