/*
 * Paints either a picture or the initials of a name, and reports through pixmapSize() the size QML
 * should give the item. showsInitials() makes that choice for both sizing and painting, so the two
 * agree. Setters that can alter the result request a repaint, and the picture, crop and name
 * setters compare the size before and after to emit sizeChanged() only on a real change. The
 * stretched copy in m_Scaled is made during painting and reused while picture and item size stay
 * the same.
 */
#include "libqml/items/qml_pixmap.h"

#include "libqml/utils/style.h"

#include <QFont>
#include <QPainter>
#include <QStringList>
#include <algorithm>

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
    // The cached copy is checked by size alone, so without this reset a new picture in an item of
    // unchanged size would still paint the old one.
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
    if (showsInitials())
        return m_MaxSize;
    // A maxSize of 0 x 0 means no limit. With 50 x 50, a 200 x 100 picture gives 50 x 25, and a 20
    // x 10 one is enlarged to the same 50 x 25; cropping gives 50 x 50 for both.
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

void QmlPixmap::setFallbackName(const QString& name)
{
    if (name == m_FallbackName)
        return;
    const QSize oldSize = pixmapSize();
    m_FallbackName = name;
    update();
    emit fallbackNameChanged();
    if (pixmapSize() != oldSize)
        emit sizeChanged();
}

QString QmlPixmap::initials(const QString& name)
{
    QString text = name;
    const int at = text.indexOf(QLatin1Char('@'));
    // An "@" at the very start leaves nothing before it, so the text is kept whole and the "@"
    // merely separates words.
    if (at > 0)
        text = text.left(at);
    QStringList words;
    QString word;
    // Words are runs of letters and digits: "(", "+" or "." in a name start none, and a number
    // (a party known by its phone number) has no initials.
    const auto keep = [&words](const QString& run) {
        if (std::any_of(run.cbegin(), run.cend(), [](QChar c) { return c.isLetter(); }))
            words.append(run);
    };
    for (const QChar c : qAsConst(text)) {
        if (c.isLetterOrNumber()) {
            word.append(c);
        } else if (!word.isEmpty()) {
            keep(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        keep(word);
    if (words.isEmpty())
        return QString();
    // "ada.lovelace" gives "AL", a single word "Ada" gives "A", and "Room 101" gives "R" because
    // the number was not kept as a word.
    QString result = words.first().left(1);
    if (words.size() > 1)
        result += words.last().left(1);
    return result.toUpper();
}

bool QmlPixmap::showsInitials() const
{
    return m_Pixmap.isNull() && !initials(m_FallbackName).isEmpty();
}

void QmlPixmap::paintInitials(QPainter* painter, const QSize& itemSize) const
{
    const Style* style = Style::instance();
    painter->fillRect(
        QRect(QPoint(0, 0), itemSize), style ? style->color(QStringLiteral("hoverBackground")) : Qt::lightGray);
    QFont font = painter->font();
    if (style)
        font.setFamily(style->fontFamily().toString());
    // Two fifths of the shorter side: 16 pixels for a 40 x 40 item. The lower bound of 1 matters
    // for tiny items, where the integer division gives 0, which QFont rejects.
    font.setPixelSize(qMax(1, qMin(itemSize.width(), itemSize.height()) * 2 / 5));
    painter->setFont(font);
    painter->setPen(style ? style->color(QStringLiteral("darkText")) : Qt::black);
    painter->drawText(QRect(QPoint(0, 0), itemSize), Qt::AlignCenter, initials(m_FallbackName));
}

void QmlPixmap::paint(QPainter* painter)
{
    const QSize itemSize(static_cast<int>(width()), static_cast<int>(height()));
    if (itemSize.isEmpty())
        return;
    if (m_Pixmap.isNull()) {
        // Where there is no picture the owner's initials stand in, never an empty box.
        if (showsInitials())
            paintInitials(painter, itemSize);
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::transparent);
    if (m_Crop) {
        // A 200 x 100 picture in a 50 x 50 item is scaled to 100 x 50, and the offset (25, 0) cuts
        // away 25 pixels on either side. This copy is not cached, so m_Scaled stays valid when
        // crop is switched.
        const QPixmap covering = m_Pixmap.scaled(itemSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QPoint offset((covering.width() - itemSize.width()) / 2, (covering.height() - itemSize.height()) / 2);
        painter->drawPixmap(QPoint(0, 0), covering, QRect(offset, itemSize));
        return;
    }
    // A reset m_Scaled has size 0 x 0, which cannot equal the non-empty itemSize, so it is made
    // again here.
    if (m_Scaled.size() != itemSize)
        m_Scaled = m_Pixmap.scaled(itemSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter->drawPixmap(QPoint(0, 0), m_Scaled);
}

} // namespace QML
