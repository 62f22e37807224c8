/*
 * Keeps one program-wide set of surface addresses and turns a window id back into a surface only
 * while its address is in that set, so the id of a removed surface yields null.
 */
#include "vorn/media_engine/video_surfaces.h"

#include <QSet>

namespace Vorn {
namespace MediaEngine {

namespace {

QSet<void*>& registered()
{
    static QSet<void*> sinks;
    return sinks;
}

} // namespace

QVariant VideoSurfaces::add(VideoSink* sink)
{
    // A surface added twice is held once, so a single remove() drops it.
    registered().insert(sink);
    return QVariant::fromValue<void*>(sink);
}

void VideoSurfaces::remove(VideoSink* sink)
{
    registered().remove(sink);
}

VideoSink* VideoSurfaces::find(const QVariant& windowId)
{
    if (!windowId.canConvert<void*>())
        return nullptr;
    void* id = windowId.value<void*>();
    // Only a registered surface is ever dereferenced.
    return id && registered().contains(id) ? static_cast<VideoSink*>(id) : nullptr;
}

} // namespace MediaEngine
} // namespace Vorn
