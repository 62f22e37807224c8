/*
 * Computes window positions from rectangles alone; the functions keep no state and move nothing,
 * so the caller applies the result. centeredRect supplies the starting point for cascadePosition
 * and the fallback for restoreGeometry, while besideFrame picks a side and lets clampToAvailable
 * correct it. Because right and bottom are inclusive, the first free column after a rectangle is
 * right() + 1, which explains the ones added in the comparisons.
 */
#include "Utils/windowing/window_placement.h"

#include "zu/core/logging/logging.h"

#include <algorithm>

namespace Utils::WindowPlacement {

namespace {

// A spot counts as taken when a window stands within -5..+4 px of it.
constexpr int HitBefore = 5;
constexpr int HitAfter = 4;
constexpr int CascadeStep = 20;

QRect hitArea(int x, int y)
{
    return QRect(QPoint(x - HitBefore, y - HitBefore), QPoint(x + HitAfter, y + HitAfter));
}

} // namespace

CenteredRect centeredRect(const QRect& available, const QSize& frame, const QRect& wanted)
{
    QSize size = frame;
    if (!wanted.isNull())
        size = size.expandedTo(wanted.size());
    // In an available area of 1920x1080 at (0, 0), a frame of 200x100 gets a box of 640x360 at
    // (639, 359).
    const QSize box(std::max(size.width(), available.width() / 3), std::max(size.height(), available.height() / 3));
    const QPoint position((available.left() + available.right()) / 2 - box.width() / 2,
        (available.top() + available.bottom()) / 2 - box.height() / 2);
    return {position, box};
}

QPoint cascadePosition(const QRect& available, const QSize& frame, const QSize& margins, QList<QPoint> others)
{
    const CenteredRect centred = centeredRect(available, frame);
    const QPoint start = centred.position;
    QRect target(start, centred.box + margins);
    QRect hit = hitArea(start.x(), start.y());
    int rowOffset = CascadeStep;
    int columnOffset = CascadeStep;

    bool taken = true;
    // Ends because a pass that finds the spot taken also removes at least one point from others.
    while (taken) {
        taken = false;
        // Iterates over a copy, since the loop body removes points from others.
        const QList<QPoint> pass = others;
        for (const QPoint& other : pass) {
            ZU_LOG(0) << "Point of Wnd: " << other.x() << ", " << other.y();
            ZU_LOG(0) << "Robust area: " << hit.left() << ", " << hit.top() << ", " << hit.left() + 10 << ", "
                      << hit.top() + 10;
            if (!hit.contains(other))
                continue;
            taken = true;
            ZU_LOG(0) << "Wnd pos inside ranges.";
            others.removeAll(other);
            target.translate(CascadeStep, CascadeStep);
            // The strict test also rejects a target that merely touches the border.
            if (available.contains(target, true)) {
                ZU_LOG(0) << "Did not meet border, moving on...";
                hit.translate(CascadeStep, CascadeStep);
                // Points earlier in this pass may lie on the new spot; taken is already true, so
                // another pass checks them.
                continue;
            }
            ZU_LOG(0) << "Desk does not contain next expected.";
            int x = -1;
            int y = -1;
            // The first overrun to the right restarts at (20, 20) from the corner, the next at
            // (20, 40). When the bottom is crossed too, the block below overrides the point using
            // the row offset already increased here, giving (20, 40) at once.
            if (target.right() >= available.right()) {
                ZU_LOG(0) << "Outside to the right.";
                x = available.left() + columnOffset;
                y = available.top() + rowOffset;
                rowOffset += CascadeStep;
            }
            if (target.bottom() >= available.bottom()) {
                ZU_LOG(0) << "Outside to the bottom.";
                x = available.left() + columnOffset;
                y = available.top() + rowOffset;
                columnOffset += CascadeStep;
            }
            ZU_LOG(0) << "Using x: " << x << ", y: " << y;
            hit = hitArea(x, y);
            target.moveTopLeft(QPoint(x, y));
            // The spot has jumped, so the remaining points are checked from the start again.
            break;
        }
    }
    // The area is ten pixels wide and its middle rounds: a start at x 639 with one window on it
    // moves the area from 634..643 to 654..663, which gives 658.
    const QPoint spot((hit.left() + hit.right()) / 2, (hit.top() + hit.bottom()) / 2);
    ZU_LOG(0) << "Found possible position: " << spot.x() << " and " << spot.y();
    return spot;
}

std::optional<QPoint> keepOnScreen(
    const QRect& available, const QRect& frame, const QSize& frameClientSize, const QSize& clientSize)
{
    const QSize decoration = frame.size() - frameClientSize;
    const QRect wanted(frame.topLeft(), clientSize + decoration);
    // A frame as large as the available area, such as a maximised one, could never lie strictly
    // inside and is left alone.
    if (wanted.size() == available.size() || available.contains(wanted, true))
        return std::nullopt;

    // An overhang is pulled back to 5 px inside the edge. With available ending at 1919, a frame
    // at 1500 that becomes 600 wide would end at 2099, so x becomes 1315 and the right edge 1914.
    // Left and top win when both sides are crossed.
    QPoint position = frame.topLeft();
    if (frame.left() < available.left())
        position.setX(available.left() + 5);
    else if (available.right() < wanted.right())
        position.setX(available.right() + frame.left() - wanted.right() - 5);
    if (frame.top() < available.top())
        position.setY(available.top() + 5);
    else if (available.bottom() < wanted.bottom())
        position.setY(available.bottom() + frame.top() - wanted.bottom() - 5);
    return position;
}

Restored restoreGeometry(const QList<QRect>& screens, const QRect& primary, const QSize& frame, const QRect& stored)
{
    Restored restored;
    for (const QRect& screen : screens) {
        if (!screen.contains(stored, true))
            continue;
        // A stored corner of exactly (0, 0) leaves the position empty, so only the size is
        // restored.
        if (stored.topLeft() != QPoint(0, 0))
            restored.position = stored.topLeft();
        if (!stored.isNull())
            restored.size = stored.size();
        return restored;
    }
    const CenteredRect centred = centeredRect(primary, frame, stored);
    restored.position = centred.position;
    // The stored size is dropped when it would not fit on the primary screen from the centred
    // position.
    if (!stored.isNull() && primary.contains(QRect(centred.position, stored.size()), true))
        restored.size = stored.size();
    return restored;
}

QPoint besideFrame(const QRect& available, int left, int top, int right, int frameWidth)
{
    // With available ending at 1919 and the neighbour at 1499, a width of 420 just fits at x 1500;
    // 421 goes to the left side.
    const bool fitsRight = right + 1 + frameWidth <= available.right() + 1;
    const QPoint wanted(fitsRight ? right + 1 : left - frameWidth, top);
    return clampToAvailable(available, wanted, frameWidth, 0);
}

QPoint clampToAvailable(const QRect& available, const QPoint& position, int frameWidth, int clientHeight)
{
    int x = position.x();
    int y = position.y();
    // The far edge comes first so that the near edge has the last word: a width of 1000 in 0..799
    // gives -200, then 0.
    if (x + frameWidth > available.right() + 1)
        x = available.right() + 1 - frameWidth;
    if (x < available.left())
        x = available.left();
    if (y + clientHeight > available.bottom() + 1)
        y = available.bottom() + 1 - clientHeight;
    if (y < available.top())
        y = available.top();
    return {x, y};
}

} // namespace Utils::WindowPlacement
