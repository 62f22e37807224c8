/*
 * Copies a drag's formats into an object QML can read and change, and adds change signals to the
 * setters. Each setter compares with the current value first, so writing an equal value emits
 * nothing. The source item is no MIME format and travels separately, in a guarded pointer that
 * turns null when the item is destroyed.
 */
#include "libqml/items/declarative_mime_data.h"

DeclarativeMimeData::DeclarativeMimeData(const QMimeData* other)
{
    if (!other)
        return;
    const QStringList formats = other->formats();
    for (const QString& format : formats)
        setData(format, other->data(format));
    // Plain QMimeData, such as that of a drag from another application, fails this cast and leaves
    // the source null.
    if (const auto* ours = qobject_cast<const DeclarativeMimeData*>(other))
        m_Source = ours->source();
}

void DeclarativeMimeData::setText(const QString& text)
{
    if (text == QMimeData::text())
        return;
    QMimeData::setText(text);
    emit textChanged();
}

void DeclarativeMimeData::setHtml(const QString& html)
{
    if (html == QMimeData::html())
        return;
    QMimeData::setHtml(html);
    emit htmlChanged();
}

QUrl DeclarativeMimeData::url() const
{
    const QList<QUrl> all = urls();
    return all.isEmpty() ? QUrl() : all.first();
}

void DeclarativeMimeData::setUrl(const QUrl& url)
{
    if (url == this->url())
        return;
    setUrls({url});
    emit urlChanged();
}

QColor DeclarativeMimeData::color() const
{
    return qvariant_cast<QColor>(colorData());
}

void DeclarativeMimeData::setColor(const QColor& color)
{
    if (color == this->color())
        return;
    setColorData(color);
    emit colorChanged();
}

QQuickItem* DeclarativeMimeData::source() const
{
    return m_Source.data();
}

void DeclarativeMimeData::setSource(QQuickItem* source)
{
    if (source == m_Source)
        return;
    m_Source = source;
    emit sourceChanged();
}

bool DeclarativeMimeData::hasFormat(const QString& mimeType) const
{
    return QMimeData::hasFormat(mimeType);
}
