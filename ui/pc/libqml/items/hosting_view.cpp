#include "libqml/items/hosting_view.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWidget>

namespace QML {

QQuickWidget* hostingView(const QQuickItem* item)
{
    const QQuickWindow* window = item ? item->window() : nullptr;
    if (!window)
        return nullptr;
    // A QQuickWidget renders into a window of its own that does not know the widget.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        QQuickWidget* view = qobject_cast<QQuickWidget*>(widget);
        if (view && view->quickWindow() == window)
            return view;
    }
    return nullptr;
}

} // namespace QML
