#pragma once

#include <QImage>

// More than one colour: a picture, not a blank surface.
inline bool hasContent(const QImage& picture)
{
    if (picture.isNull())
        return false;
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); y += 8) {
        for (int x = 0; x < picture.width(); x += 8) {
            if (picture.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}
