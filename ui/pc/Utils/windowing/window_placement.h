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

// Where a window of frame width frameWidth goes beside a frame whose left, top and right edges
// are given: right of it when it fits inside available, else left of it; then kept inside
// available's edges (which need not start at 0: other screens, panels on the left or top).
QPoint besideFrame(const QRect& available, int left, int top, int right, int frameWidth);

// The position that keeps a window of that frame width and client height inside available:
// pulled in from whichever edge it crosses, the top-left edges winning when it is too big.
QPoint clampToAvailable(const QRect& available, const QPoint& position, int frameWidth, int clientHeight);

struct Restored
{
    std::optional<QPoint> position;
    std::optional<QSize> size;
};

// Restoring a stored geometry on the given screens (available geometries); falls back to a
// centred window on primary.
Restored restoreGeometry(const QList<QRect>& screens, const QRect& primary, const QSize& frame, const QRect& stored);

} // namespace Utils::WindowPlacement
