#pragma once

#include <QPoint>
#include <QSize>
#include <QSizeF>

class QImage;
class QPainter;

namespace QML {

// Geometry the two share views agree on.
namespace ShareFrame {

// Width over height; 0 when either is not above zero (a share without a size has no shape).
double aspectRatio(double width, double height);
// Where a frame drawn unscaled sits in an item: centred where the item is larger, else at the
// edge; whole pixels.
QPoint centredOrigin(const QSizeF& item, const QSize& frame);
// A frame worth drawing: not null and of a size above zero.
bool drawable(const QImage& frame);

} // namespace ShareFrame
} // namespace QML
