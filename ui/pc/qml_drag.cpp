#include "qml_drag.h"

#include "Utils/windowing/window_manager.h"
#include "zu/core/logging/logging.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace {

QPointer<QDrag>& runningDrag()
{
    static QPointer<QDrag> drag;
    return drag;
}

} // namespace

QmlDrag::Runner& QmlDrag::runner()
{
    static Runner current;
    return current;
}

void QmlDrag::start(const QString& mimeType, const QByteArray& data, const QPixmap& pixmap)
{
    if (mimeType.isEmpty() || data.isEmpty())
        return;
    auto* mimeData = new QMimeData;
    mimeData->setData(mimeType, data);
    mimeData->setText(QString::fromUtf8(data));
    QPointer<QDrag> drag = new QDrag(Utils::WindowManager::mainWindow());
    drag->setMimeData(mimeData);
    if (!pixmap.isNull())
        drag->setPixmap(pixmap);
    runningDrag() = drag;
    if (runner())
        runner()(drag.data(), Qt::MoveAction);
    else
        drag->exec(Qt::MoveAction);
    runningDrag() = nullptr;
    // Qt disposes of a drag it ran; one it never ran (no source window, a test) goes here.
    if (drag)
        drag->deleteLater();
}

void QmlDrag::cancel(QObject* keeper)
{
    QDrag* drag = runningDrag();
    if (!drag)
        return;
    ZU_LOG_INFO << "The session ends during a drag: the drag is cancelled";
    // Its source window goes with the session while the drag's event loop, which ran this, still
    // uses it: the drag stays until that loop has ended.
    drag->setParent(keeper);
    QDrag::cancel();
}
