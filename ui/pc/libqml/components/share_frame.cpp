/*
 * Stateless size calculations for drawing a frame in an item, with a fixed answer for sizes that
 * cannot be used.
 */
#include "libqml/components/share_frame.h"

#include <QImage>

namespace QML {
namespace ShareFrame {

double aspectRatio(double width, double height)
{
    // The negated form also catches NaN, which fails every comparison.
    if (!(width > 0) || !(height > 0))
        return 0;
    return width / height;
}

QPoint centredOrigin(const QSizeF& item, const QSize& frame)
{
    const double x = item.width() > frame.width() ? (item.width() - frame.width()) / 2 : 0;
    const double y = item.height() > frame.height() ? (item.height() - frame.height()) / 2 : 0;
    // An item 101 wide and a frame 50 wide give 25.5, cut to 25.
    return QPoint(int(x), int(y));
}

bool drawable(const QImage& frame)
{
    return !frame.isNull() && frame.width() > 0 && frame.height() > 0;
}

} // namespace ShareFrame
} // namespace QML
