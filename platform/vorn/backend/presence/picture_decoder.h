#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

class QObject;

namespace Vorn {
namespace Presence {

// Other people's pictures (vCards, the service's reports), which anyone may fill. A picture is
// checked before it is decoded: PNG, JPEG or GIF by its content (the formats a user may choose for
// the own picture; never SVG, which draws whatever it describes), at most MaxSide pixels a side by
// its header. It is decoded beside the GUI thread, on the decoder's one worker, and scaled to what
// the program shows (AvatarSize). The back ends decode with it too.
class PictureDecoder
{
public:
    static constexpr int MaxSide = 4096;
    // The largest picture shown or sent to the service; a bigger one is scaled down, keeping its shape.
    static constexpr int AvatarSize = 96;

    // The picture scaled; null when it is none the program shows. Any thread.
    static QImage toImage(const QByteArray& photo);
    // The same as PNG data; empty for none. Any thread.
    static QByteArray toPng(const QByteArray& photo);
    // toPng or toImage on the worker; done hears the result on context's thread, in the order the
    // pictures were given, unless context has gone by then.
    static void decode(const QByteArray& photo, QObject* context, std::function<void(const QByteArray& png)> done);
    static void decodeImage(const QByteArray& photo, QObject* context, std::function<void(const QImage& image)> done);
};

} // namespace Presence
} // namespace Vorn
