#include "libqml/items/qml_pixmap.h"

#include <QPainter>

namespace QML {

QmlPixmap::QmlPixmap(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

QmlPixmap::~QmlPixmap() = default;

void QmlPixmap::setPixmap(const QPixmap& pixmap)
{
    const QSize oldSize = pixmapSize();
    m_Pixmap = pixmap;
    m_Scaled = QPixmap();
    update();
    if (pixmapSize() != oldSize)
        emit sizeChanged();
    emit pixmapChanged();
}

void QmlPixmap::setMaxSize(const QSize& maxSize)
{
    if (maxSize == m_MaxSize)
        return;
    m_MaxSize = maxSize;
    emit maxSizeChanged();
    emit sizeChanged();
    update();
}

QSize QmlPixmap::pixmapSize() const
{
    if ((m_MaxSize.width() != 0 || m_MaxSize.height() != 0) && !m_Pixmap.isNull())
        return m_Crop ? m_MaxSize : m_Pixmap.size().scaled(m_MaxSize, Qt::KeepAspectRatio);
    return m_Pixmap.size();
}

void QmlPixmap::setRadius(float radius)
{
    if (qFuzzyCompare(radius, m_Radius))
        return;
    m_Radius = radius;
    emit radiusChanged();
}

void QmlPixmap::setCrop(bool crop)
{
    if (crop == m_Crop)
        return;
    const QSize oldSize = pixmapSize();
    m_Crop = crop;
    // QML sizes the item from size, and cropping paints differently.
    update();
    emit cropChanged();
    if (pixmapSize() != oldSize)
        emit sizeChanged();
}

void QmlPixmap::paint(QPainter* painter)
{
    const QSize itemSize(static_cast<int>(width()), static_cast<int>(height()));
    if (m_Pixmap.isNull() || itemSize.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::transparent);
    if (m_Crop) {
        const QPixmap covering = m_Pixmap.scaled(itemSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QPoint offset((covering.width() - itemSize.width()) / 2, (covering.height() - itemSize.height()) / 2);
        painter->drawPixmap(QPoint(0, 0), covering, QRect(offset, itemSize));
        return;
    }
    if (m_Scaled.size() != itemSize)
        m_Scaled = m_Pixmap.scaled(itemSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter->drawPixmap(QPoint(0, 0), m_Scaled);
}

} // namespace QML
