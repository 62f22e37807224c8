/*
 * Carries a drag from QML through to its end: the bytes are packed as typed data and as text, then
 * a runner set beforehand, or QDrag itself when none is set, performs the move.
 */
#include "application.h"

#include "Utils/window_manager.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace {

Application::DragRunner& dragRunner()
{
    static Application::DragRunner runner;
    return runner;
}

} // namespace

void Application::setDragRunner(DragRunner runner)
{
    dragRunner() = std::move(runner);
}

void Application::startDrag(const QString& mimeType, const QByteArray& data, const QPixmap& pixmap)
{
    if (mimeType.isEmpty() || data.isEmpty())
        return;
    auto* mimeData = new QMimeData;
    mimeData->setData(mimeType, data);
    mimeData->setText(QString::fromUtf8(data));
    // QPointer becomes null if the drag is deleted while it runs its own event loop, so the check
    // at the end never touches a dead object.
    QPointer<QDrag> drag = new QDrag(Utils::WindowManager::mainWindow());
    drag->setMimeData(mimeData);
    if (!pixmap.isNull())
        drag->setPixmap(pixmap);
    if (dragRunner())
        dragRunner()(drag.data(), Qt::MoveAction);
    else
        drag->exec(Qt::MoveAction);
    // Qt disposes of a drag it ran; one it never ran (no source window, a test) goes here.
    if (drag)
        drag->deleteLater();
}
