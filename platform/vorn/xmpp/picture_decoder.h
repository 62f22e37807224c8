#pragma once

#include <QByteArray>

#include <functional>

class QObject;

namespace Vorn {
namespace Xmpp {

// Pictures from vCards, which anyone may fill. A picture is checked before it is decoded: PNG, JPEG
// or GIF by its content (the formats a user may choose for the own picture; never SVG, which draws
// whatever it describes), at most MaxSide pixels a side by its header. It is decoded beside the GUI
// thread, on the decoder's one worker, and scaled to what the program shows.
class PictureDecoder
{
public:
    static constexpr int MaxSide = 4096;

    // The picture as PNG data at most Presence::PresenceData::AvatarSize a side; empty when it is
    // none the program shows. Any thread.
    static QByteArray toPng(const QByteArray& photo);
    // toPng on the worker; done hears the result on context's thread, in the order the pictures
    // were given, unless context has gone by then.
    static void decode(const QByteArray& photo, QObject* context, std::function<void(const QByteArray& png)> done);
};

} // namespace Xmpp
} // namespace Vorn
