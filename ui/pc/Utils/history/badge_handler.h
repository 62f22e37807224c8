#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>

namespace Vorn {
namespace Models {
class Timeline;
}
} // namespace Vorn

namespace Utils {

// The number on the history button's badge (new communications plus voice messages) and the
// badge shapes the scenes ask for as "image://badge/<id>". The engine reaches the shapes through
// a BadgeImageProvider, so that the window keeps owning this object.
class BadgeHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int badgeCount READ badgeCount NOTIFY badgeCountChanged)

public:
    // timeline (the session's history, may be null) reports newCommsCountChanged(); messageSource
    // (the session's message-waiting source, may be null) reports messages(QVariant voice,
    // QVariant video).
    BadgeHandler(Vorn::Models::Timeline* timeline, QObject* messageSource, QObject* parent);
    ~BadgeHandler() override;

    int badgeCount() const { return m_NewCommunications + m_VoiceMessages; }

    // "infoBadge" and "infoBadgeActive" draw the warning triangle in the style's colour of that
    // name; other ids give a clear pixmap. A negative requested width or height gives an empty one.
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) const;

public slots:
    // From the history: its count of what is new, read again.
    void communicationCountChanged();
    void onMessages(const QVariant& voice, const QVariant& video);

signals:
    void badgeCountChanged();

private:
    QPointer<Vorn::Models::Timeline> m_Timeline;
    int m_NewCommunications = 0;
    int m_VoiceMessages = 0;
};

} // namespace Utils
