#include "libqml/items/drag_picture.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QtMath>

#include <memory>

QPixmap renderDragPicture(QQmlComponent* delegate)
{
    if (!delegate)
        return QPixmap();
    std::unique_ptr<QObject> instance(delegate->create());
    auto* item = qobject_cast<QQuickItem*>(instance.get());
    if (!item)
        return QPixmap();
    const QSize size(qCeil(item->width()), qCeil(item->height()));
    if (size.isEmpty())
        return QPixmap();

    // A window that is never shown: Qt Quick draws it on request, into an image of its own size.
    QQuickWindow window;
    QSurfaceFormat format = window.requestedFormat();
    format.setAlphaBufferSize(8);
    window.setFormat(format);
    window.setColor(Qt::transparent);
    window.resize(size);
    item->setParentItem(window.contentItem());
    window.create();
    const QImage image = window.grabWindow();
    item->setParentItem(nullptr);
    return QPixmap::fromImage(image);
}
