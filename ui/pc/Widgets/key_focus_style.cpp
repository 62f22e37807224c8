/*
 * Draws a dotted frame over a push button after the base style has painted it, and hands one
 * shared style object to the buttons a window has at the time of the call.
 */
#include "Widgets/key_focus_style.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace Widgets {

KeyFocusStyle::KeyFocusStyle(QStyle* base)
    : QProxyStyle(base)
{
}

void KeyFocusStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_PushButton || !(option->state & State_HasFocus) || !(option->state & State_KeyboardFocusChange))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen covers one pixel more than the rectangle's size, hence -4: on an
    // 80-pixel-wide button the frame runs from 3 to 76, three pixels from either edge.
    painter->drawRect(option->rect.adjusted(3, 3, -4, -4));
    painter->restore();
}

void KeyFocusStyle::applyToButtons(QWidget* window)
{
    // The application's style underneath; the application keeps it until it ends.
    static QPointer<KeyFocusStyle> shared;
    if (!shared) {
        // QProxyStyle takes ownership of its base, so it gets a new instance, not the
        // application's own style object.
        QStyle* base = QStyleFactory::create(QApplication::style()->objectName());
        shared = new KeyFocusStyle(base);
        shared->setParent(qApp);
    }
    for (QPushButton* button : window->findChildren<QPushButton*>())
        button->setStyle(shared);
}

} // namespace Widgets
