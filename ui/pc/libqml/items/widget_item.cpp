/*
 * Keeps a plain QWidget lying over the place of a QtQuick item. Changes of the item reach it
 * through itemChange and geometryChanged, changes of its ancestors through the connections made by
 * trackAncestors, and nearly all of them end in place, which either hides the widget or sets its
 * geometry and shows it. attach moves the widget to another view when the item's scene changes.
 * Until setWidget has run there is no widget, and attach, place and updateImplicitSize return
 * early.
 */
#include "libqml/items/widget_item.h"

#include "libqml/items/hosting_view.h"

#include <QApplication>
#include <QQuickWidget>
#include <QWidget>

namespace QML {

WidgetItem::WidgetItem(QQuickItem* parent)
    : QQuickItem(parent)
{
}

WidgetItem::~WidgetItem()
{
    // Qt would drop these connections only in the QObject destructor, after m_Widget and m_View
    // are gone. Cutting them here keeps place from running in between.
    for (const QMetaObject::Connection& connection : qAsConst(m_AncestorConnections))
        disconnect(connection);
    if (m_Widget) {
        hideWidget();
        m_Widget->deleteLater();
    }
}

void WidgetItem::setWidget(QWidget* widget)
{
    m_Widget = widget;
    m_Widget->hide();
    // A new implicit size can change the item's geometry and so call place before attach has run.
    // m_View is still null then, so the widget just stays hidden.
    updateImplicitSize();
    attach();
}

void WidgetItem::updateImplicitSize()
{
    if (!m_Widget)
        return;
    const QSize hint = m_Widget->sizeHint();
    setImplicitSize(hint.width(), hint.height());
}

void WidgetItem::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    switch (change) {
    case ItemSceneChange:
        attach();
        break;
    case ItemParentHasChanged:
        trackAncestors();
        place();
        break;
    case ItemVisibleHasChanged:
    case ItemOpacityHasChanged:
        place();
        break;
    case ItemEnabledHasChanged:
        if (m_Widget)
            m_Widget->setEnabled(isEnabled());
        break;
    default:
        break;
    }
}

void WidgetItem::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    place();
}

void WidgetItem::attach()
{
    if (!m_Widget)
        return;
    QQuickWidget* view = hostingView(this);
    if (view != m_View) {
        // This must come before m_View changes, since hideWidget gives the focus to the view the
        // widget is leaving. setParent leaves the widget hidden, and place shows it again at the
        // end.
        hideWidget();
        m_View = view;
        // Without a view the widget waits hidden, as a window that is never shown.
        m_Widget->setParent(view);
    }
    trackAncestors();
    m_Widget->setEnabled(isEnabled());
    place();
}

void WidgetItem::trackAncestors()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_AncestorConnections))
        disconnect(connection);
    m_AncestorConnections.clear();
    // Own changes arrive through itemChange and geometryChanged; the ancestors' moves, fades and
    // re-parenting do not.
    for (QQuickItem* ancestor = parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        // An ancestor's visibility needs no connection: QtQuick passes it down and the item gets
        // ItemVisibleHasChanged.
        m_AncestorConnections << connect(ancestor, &QQuickItem::xChanged, this, &WidgetItem::place)
                              << connect(ancestor, &QQuickItem::yChanged, this, &WidgetItem::place)
                              << connect(ancestor, &QQuickItem::opacityChanged, this, &WidgetItem::place)
                              << connect(ancestor, &QQuickItem::parentChanged, this, [this] {
                                     // A new parent anywhere above changes the rest of the chain,
                                     // so the connections are rebuilt before placing.
                                     trackAncestors();
                                     place();
                                 });
    }
}

bool WidgetItem::shown() const
{
    if (!m_View || !isVisible())
        return false;
    // isVisible ignores opacity, and opacity is not passed down as a value, so the whole chain is
    // checked: an item at 1 under a parent at 0 is not shown.
    for (const QQuickItem* item = this; item; item = item->parentItem()) {
        if (item->opacity() <= 0)
            return false;
    }
    return true;
}

void WidgetItem::place()
{
    if (!m_Widget)
        return;
    if (!shown()) {
        hideWidget();
        return;
    }
    const QPoint topLeft = mapToScene(QPointF(0, 0)).toPoint();
    m_Widget->setGeometry(QRect(topLeft, QSize(qRound(width()), qRound(height()))));
    m_Widget->show();
}

void WidgetItem::hideWidget()
{
    // Hidden while it has the keys, the widget sends Qt looking for the view's next Tab stop, which
    // never ends when the scene's items around it are hidden too: the view takes the keys first.
    const QWidget* focus = QApplication::focusWidget();
    if (m_View && focus && (focus == m_Widget || m_Widget->isAncestorOf(focus)))
        m_View->setFocus(Qt::OtherFocusReason);
    m_Widget->hide();
}

} // namespace QML
