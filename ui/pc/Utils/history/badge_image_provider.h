#pragma once

#include <QPointer>
#include <QQuickImageProvider>

namespace Utils {

class BadgeHandler;

// The engine's "badge" image provider. The engine owns and deletes what it is given, so it gets
// this small forwarder rather than the window's badge handler; once the handler is gone the
// forwarder gives empty pixmaps.
class BadgeImageProvider : public QQuickImageProvider
{
public:
    explicit BadgeImageProvider(BadgeHandler* handler);

    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    QPointer<BadgeHandler> m_Handler;
};

} // namespace Utils
