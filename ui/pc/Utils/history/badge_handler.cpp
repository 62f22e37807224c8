/*
 * Adds up two counts that arrive separately, the timeline's new communications and the voice
 * messages, and draws the badge images. A report from either source updates only its own count and
 * then emits badgeCountChanged(), on which readers fetch the sum again.
 */
#include "Utils/history/badge_handler.h"

#include "libqml/utils/style.h"
#include "vorn/models/timeline.h"
#include "zu/core/logging/logging.h"

#include <QPainter>
#include <QPolygonF>

namespace Utils {

namespace {

QColor styleColor(const QString& name)
{
    const QML::Style* style = QML::Style::instance();
    const QColor color = style ? style->color(name) : QColor();
    return color.isValid() ? color : QColor(Qt::black);
}

} // namespace

BadgeHandler::BadgeHandler(Vorn::Models::Timeline* timeline, QObject* messageSource, QObject* parent)
    : QObject(parent)
    , m_Timeline(timeline)
{
    if (timeline) {
        ZU_CONNECT(
            timeline, &Vorn::Models::Timeline::newCommsCountChanged, this, &BadgeHandler::communicationCountChanged);
        m_NewCommunications = timeline->newCommsCount();
    }
    // The source is known only as a QObject, so its signal has to be named by string and is
    // matched at run time.
    if (messageSource)
        ZU_CONNECT(messageSource, SIGNAL(messages(QVariant, QVariant)), this, SLOT(onMessages(QVariant, QVariant)));
    emit badgeCountChanged();
}

BadgeHandler::~BadgeHandler()
{
    // Cleared before the signal, so that a listener still connected reads a count of 0.
    m_NewCommunications = 0;
    m_VoiceMessages = 0;
    emit badgeCountChanged();
}

void BadgeHandler::communicationCountChanged()
{
    // Only the history's own report counts.
    if (!m_Timeline || sender() != m_Timeline)
        return;
    m_NewCommunications = m_Timeline->newCommsCount();
    emit badgeCountChanged();
}

void BadgeHandler::onMessages(const QVariant& voice, const QVariant& /*video*/)
{
    const int count = voice.toInt();
    if (count == m_VoiceMessages)
        return;
    m_VoiceMessages = count;
    emit badgeCountChanged();
}

QPixmap BadgeHandler::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) const
{
    // A default QSize is -1 by -1 and so ends here.
    if (requestedSize.width() < 0 || requestedSize.height() < 0) {
        QPixmap empty;
        if (size)
            *size = empty.size();
        return empty;
    }
    QPixmap pixmap(requestedSize);
    // A zero width or height gives a null pixmap, which cannot be painted on.
    if (!pixmap.isNull()) {
        pixmap.fill(Qt::transparent);
        if (id == QLatin1String("infoBadge") || id == QLatin1String("infoBadgeActive")) {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(styleColor(QStringLiteral("infoBadgeActive")));
            painter.setBrush(styleColor(id));
            // The corners are fixed pixels: the requested size sets the canvas, not the triangle,
            // so 36 by 36 leaves it in the top left quarter.
            painter.drawPolygon(QPolygonF({QPointF(1, 17), QPointF(9, 3), QPointF(17, 17)}));
        }
    }
    if (size)
        *size = pixmap.size();
    return pixmap;
}

} // namespace Utils
