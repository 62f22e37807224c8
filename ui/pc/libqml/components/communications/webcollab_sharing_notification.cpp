/*
 * Shows a frameless notice above other windows from a QML scene and starts its closing timer in
 * the constructor, so its lifetime counts from creation, not from when it is shown.
 */
#include "libqml/components/communications/webcollab_sharing_notification.h"

#include "zu/core/logging/logging.h"

#include <QTimer>

namespace QML {

const char* const WebcollabSharingNotification::SceneUrl
    = "qrc:/windows/Notifications/WebcollabSharingNotification.qml";

WebcollabSharingNotification::WebcollabSharingNotification(QWidget* parent)
    : View(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setClearColor(Qt::transparent);
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    if (!loadSource(QUrl(QString::fromLatin1(SceneUrl))))
        ZU_LOG_ERROR << "Sharing notice failed to load" << SceneUrl;
    // The toast is the timer's context object: if it is closed and deleted earlier, the pending
    // call goes with it.
    QTimer::singleShot(LifetimeMs, this, &QWidget::close);
}

WebcollabSharingNotification::~WebcollabSharingNotification() = default;

} // namespace QML
