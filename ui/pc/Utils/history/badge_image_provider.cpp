/*
 * Passes image requests to the handler while it exists; afterwards the answer is a null pixmap and
 * an invalid size, so the engine may outlive the handler.
 */
#include "Utils/history/badge_image_provider.h"

#include "Utils/history/badge_handler.h"

namespace Utils {

BadgeImageProvider::BadgeImageProvider(BadgeHandler* handler)
    : QQuickImageProvider(QQuickImageProvider::Pixmap)
    , m_Handler(handler)
{
}

QPixmap BadgeImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    if (m_Handler)
        return m_Handler->requestPixmap(id, size, requestedSize);
    if (size)
        *size = QSize();
    return QPixmap();
}

} // namespace Utils
