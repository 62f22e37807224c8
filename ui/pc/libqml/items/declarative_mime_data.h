#pragma once

#include <QColor>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>

// The data of a drag as QML reads it: every format of the drag, with the item it came from.
class DeclarativeMimeData : public QMimeData
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource NOTIFY sourceChanged)

public:
    DeclarativeMimeData() = default;
    // Copies every format with its bytes, and the source when other is one of ours.
    explicit DeclarativeMimeData(const QMimeData* other);

    // Hide QMimeData's setters so that a change reaches QML.
    void setText(const QString& text);
    void setHtml(const QString& html);
    // The first of the URLs, empty when there is none.
    QUrl url() const;
    // Replaces the URL list by this one URL.
    void setUrl(const QUrl& url);
    // Invalid when the drag carries no colour.
    QColor color() const;
    void setColor(const QColor& color);
    QQuickItem* source() const;
    void setSource(QQuickItem* source);

    Q_INVOKABLE bool hasFormat(const QString& mimeType) const override;

signals:
    void textChanged();
    void htmlChanged();
    void urlChanged();
    void colorChanged();
    void sourceChanged();

private:
    QPointer<QQuickItem> m_Source;
};
