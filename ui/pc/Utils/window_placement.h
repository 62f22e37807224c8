#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Placement rules over plain geometry, so that they hold without real screens. Rectangles use
// Qt's inclusive right and bottom.
namespace Utils::WindowPlacement {

struct CenteredRect
{
    QPoint position;
    QSize box;
};

// Centres a box of at least a third of available (and at least frame, and wanted when not null).
CenteredRect centeredRect(const QRect& available, const QSize& frame, const QRect& wanted = QRect());

// Where a new window of frame size frame goes when windows of its kind stand at others: centred,
// then 20 px right and down for every window on the spot, restarting from the top left when the
// cascade would leave available. margins is the frame-minus-client size of those windows, or
// (-1, -1) when there are none.
QPoint cascadePosition(const QRect& available, const QSize& frame, const QSize& margins, QList<QPoint> others);

// Keeping a frame on screen when its client area becomes clientSize; frameClientSize is the
// current client size. Empty when the frame may stay where it is.
std::optional<QPoint> keepOnScreen(
    const QRect& available, const QRect& frame, const QSize& frameClientSize, const QSize& clientSize);

struct Restored
{
    std::optional<QPoint> position;
    std::optional<QSize> size;
};

// Restoring a stored geometry on the given screens (available geometries); falls back to a
// centred window on primary.
Restored restoreGeometry(const QList<QRect>& screens, const QRect& primary, const QSize& frame, const QRect& stored);

} // namespace Utils::WindowPlacement
