#pragma once

#include <QPixmap>
#include <QQuickPaintedItem>
#include <QSize>

namespace QML {

// Paints a pixmap stretched to the item, or, with crop, scaled to cover the item and cut to it
// around its centre. size tells QML how big to make the item: the pixmap fitted into maxSize
// (keeping its proportions), or maxSize itself when cropping. Without a pixmap, a fallbackName
// (an avatar's owner) is shown as its initials on a plain square of maxSize.
class QmlPixmap : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap NOTIFY pixmapChanged)
    Q_PROPERTY(QSize maxSize READ maxSize WRITE setMaxSize NOTIFY maxSizeChanged)
    Q_PROPERTY(QSize size READ pixmapSize NOTIFY sizeChanged)
    Q_PROPERTY(float radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool crop READ crop WRITE setCrop NOTIFY cropChanged)
    Q_PROPERTY(QString fallbackName READ fallbackName WRITE setFallbackName NOTIFY fallbackNameChanged)

public:
    explicit QmlPixmap(QQuickItem* parent = nullptr);
    ~QmlPixmap() override;

    QPixmap pixmap() const { return m_Pixmap; }
    void setPixmap(const QPixmap& pixmap);
    QSize maxSize() const { return m_MaxSize; }
    void setMaxSize(const QSize& maxSize);
    QSize pixmapSize() const;
    // Kept for the QML that sets it; painting ignores it.
    float radius() const { return m_Radius; }
    void setRadius(float radius);
    bool crop() const { return m_Crop; }
    void setCrop(bool crop);
    QString fallbackName() const { return m_FallbackName; }
    void setFallbackName(const QString& name);
    // Up to two capitals: the first letters of a name's first and last words ("Ada Lovelace" gives
    // "AL"); of an address, its part before the "@". Empty when the name has no letter or digit.
    static QString initials(const QString& name);

    void paint(QPainter* painter) override;

signals:
    void pixmapChanged();
    void maxSizeChanged();
    void sizeChanged();
    void radiusChanged();
    void cropChanged();
    void fallbackNameChanged();

private:
    bool showsInitials() const;
    void paintInitials(QPainter* painter, const QSize& itemSize) const;

    QPixmap m_Pixmap;
    QSize m_MaxSize = QSize(0, 0);
    float m_Radius = 0;
    bool m_Crop = false;
    QString m_FallbackName;
    // The pixmap stretched to the item's size, made again when that size changes.
    QPixmap m_Scaled;
};

} // namespace QML
