#pragma once

#include <QImage>
#include <QVariant>

namespace Vorn {
namespace MediaEngine {

// Where the pictures of a call are drawn: a widget of the program that registers itself under a
// window id. The engine paints nothing itself; it hands frames to the surface a call was given.
class VideoSink
{
public:
    virtual ~VideoSink() = default;
    virtual void cbVideoFrame(const QImage& frame) = 0;
    // No more pictures: the surface shows nothing.
    virtual void cbVideoStopped() = 0;
};

// The surfaces by window id (a QVariant holding a void*, as the widgets hand it out), for the
// calls to find. A surface removes itself before it goes.
class VideoSurfaces
{
public:
    static QVariant add(VideoSink* sink);
    static void remove(VideoSink* sink);
    // Null for an empty or unknown id.
    static VideoSink* find(const QVariant& windowId);
};

} // namespace MediaEngine
} // namespace Vorn
