#include "libqml/items/drag_picture.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>
#include <QtMath>

#include <memory>

namespace {

// The software scene graph draws only windows it shows; a render control draws without one.
QImage renderWithoutWindow(QQuickItem* item, const QSize& size)
{
    QQuickRenderControl control;
    QQuickWindow window(&control);
    window.setColor(Qt::transparent);
    window.resize(size);
    item->setParentItem(window.contentItem());
    control.initialize(nullptr);
    control.polishItems();
    control.sync();
    const QImage image = control.grab();
    // Frees the scene graph's nodes while the item is still in the window.
    control.invalidate();
    item->setParentItem(nullptr);
    return image;
}

// A window that is never shown: the GL scene graph draws it on request, into an image of its size.
QImage renderInHiddenWindow(QQuickItem* item, const QSize& size)
{
    QQuickWindow window;
    if (window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        return renderWithoutWindow(item, size);
    QSurfaceFormat format = window.requestedFormat();
    format.setAlphaBufferSize(8);
    window.setFormat(format);
    window.setColor(Qt::transparent);
    window.resize(size);
    item->setParentItem(window.contentItem());
    window.create();
    const QImage image = window.grabWindow();
    item->setParentItem(nullptr);
    return image;
}

} // namespace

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
    return QPixmap::fromImage(renderInHiddenWindow(item, size));
}
