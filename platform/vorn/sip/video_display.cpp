/*
 * Gives the media engine a display filter that draws nothing and passes call pictures to the
 * program as images. windowFor() hands out an id in place of a native window, the library sets it
 * on the filter, and the filter's process step converts the newest picture of each input and
 * queues it to the display's thread, where deliver() emits frame(). A registry under one mutex
 * maps ids to display and session, and limits each input of a window to one picture under way.
 * install() must have run on a core before its calls can use the filter.
 */
#include "vorn/sip/video_display.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <mutex>

#include <linphone/core.h>
#include <mediastreamer2/msfactory.h>
#include <mediastreamer2/msfilter.h>
#include <mediastreamer2/msinterfaces.h>
#include <mediastreamer2/msvideo.h>

namespace Vorn::Sip {

namespace {

constexpr const char* FilterName = "ZarnVideoDisplay";
// The display's inputs: the other party's picture (0), and the self view from the camera.
constexpr int PreviewPin = 1;
constexpr int Pins = 2;

// A window id handed out, and whose pictures it stands for.
struct Target
{
    VideoDisplay* display = nullptr;
    int session = 0;
    bool pending[Pins] = {false, false}; // a picture on its way to the display's thread
};

// Shared by the program's thread and the media threads of every core.
struct Registry
{
    std::mutex lock;
    QHash<quintptr, Target> targets;
    // Ids count up and are not reused, so a late picture for a forgotten id finds no target. The
    // first is 1, which leaves 0 to mean that no window is set.
    quintptr lastWindow = 0;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Another picture may go out for the window's pin: none is on its way.
bool claim(quintptr window, int pin)
{
    Registry& all = registry();
    const std::lock_guard<std::mutex> guard(all.lock);
    const auto found = all.targets.find(window);
    // While the display's thread is behind, pictures are dropped here instead of piling up in its
    // event queue.
    if (found == all.targets.end() || found->pending[pin])
        return false;
    found->pending[pin] = true;
    return true;
}

int clamped(int value)
{
    return std::clamp(value, 0, 255);
}

// A planar YUV 4:2:0 picture (ITU-R BT.601, studio range) as RGB.
QImage toImage(const MSPicture& picture)
{
    QImage image(picture.w, picture.h, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < picture.h; ++y) {
        // The chroma planes have half the width and height, so each u and v sample serves a block
        // of 2 by 2 pixels.
        const uint8_t* luma = picture.planes[0] + y * picture.strides[0];
        const uint8_t* u = picture.planes[1] + (y / 2) * picture.strides[1];
        const uint8_t* v = picture.planes[2] + (y / 2) * picture.strides[2];
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.w; ++x) {
            // Fixed-point factors scaled by 256, with 128 added to round. With neutral chroma,
            // luma 16 gives 128 >> 8 = 0 and luma 235 gives (65262 + 128) >> 8 = 255; luma 255
            // would give 278, hence the clamping.
            const int c = 298 * (luma[x] - 16);
            const int d = u[x / 2] - 128;
            const int e = v[x / 2] - 128;
            out[x] = qRgb(clamped((c + 409 * e + 128) >> 8), clamped((c - 100 * d - 208 * e + 128) >> 8),
                clamped((c + 516 * d + 128) >> 8));
        }
    }
    return image;
}

} // namespace

// The display filter the media engine makes for each call's video stream.
struct VideoDisplayFilter
{
    struct State
    {
        // Atomic, as the window may be set on another thread than the one that processes pictures.
        std::atomic<quintptr> window {0};
    };

    static State* stateOf(MSFilter* filter) { return static_cast<State*>(filter->data); }

    static void cbInit(MSFilter* filter) { filter->data = new State; }
    static void cbUninit(MSFilter* filter) { delete stateOf(filter); }

    static void cbProcess(MSFilter* filter)
    {
        // Read once, so that both inputs of a tick go to the same window.
        const quintptr window = stateOf(filter)->window;
        for (int pin = 0; pin < Pins; ++pin) {
            MSQueue* queue = filter->inputs[pin];
            if (!queue)
                continue;
            // Only the newest picture of a tick is worth showing.
            mblk_t* newest = nullptr;
            while (mblk_t* picture = ms_queue_get(queue)) {
                if (newest)
                    freemsg(newest);
                newest = picture;
            }
            if (!newest)
                continue;
            MSPicture picture;
            // claim() comes last because it marks the pin as busy until deliver() runs: a picture
            // that could not be read must not claim it, or no further one would go out. The
            // conversion runs outside the lock.
            if (window && ms_yuv_buf_init_from_mblk(&picture, newest) == 0 && claim(window, pin))
                post(window, pin, toImage(picture));
            // toImage() made its own copy of the pixels, so the message can go.
            freemsg(newest);
        }
    }

    static void post(quintptr window, int pin, const QImage& image)
    {
        Registry& all = registry();
        const std::lock_guard<std::mutex> guard(all.lock);
        // Looked up again, since the window may have been forgotten during the conversion; its
        // pending flags went with it.
        const auto found = all.targets.find(window);
        if (found == all.targets.end())
            return;
        // The display cannot go while the lock is held: its destructor takes it first.
        VideoDisplay* display = found->display;
        // Queued, so deliver() runs on the display's thread and not under this lock, which it
        // takes itself. Qt discards the call if the display is destroyed first.
        QMetaObject::invokeMethod(
            display, [display, window, pin, image] { display->deliver(window, pin, image); }, Qt::QueuedConnection);
    }

    static int cbSetWindow(MSFilter* filter, void* argument)
    {
        // The argument points to the id, which is only a key into the registry and is never used
        // as a pointer.
        stateOf(filter)->window = reinterpret_cast<quintptr>(*static_cast<void**>(argument));
        return 0;
    }

    static int cbGetWindow(MSFilter* filter, void* argument)
    {
        *static_cast<void**>(argument) = reinterpret_cast<void*>(quintptr(stateOf(filter)->window));
        return 0;
    }

    // The settings of a display that draws into a window: nothing to do for one that draws none.
    static int cbIgnored(MSFilter*, void*) { return 0; }
};

namespace {

// The entry with a null function ends the table.
MSFilterMethod filterMethods[] = {
    {MS_VIDEO_DISPLAY_SET_NATIVE_WINDOW_ID, &VideoDisplayFilter::cbSetWindow},
    {MS_VIDEO_DISPLAY_GET_NATIVE_WINDOW_ID, &VideoDisplayFilter::cbGetWindow},
    {MS_VIDEO_DISPLAY_ENABLE_AUTOFIT, &VideoDisplayFilter::cbIgnored},
    {MS_VIDEO_DISPLAY_SET_LOCAL_VIEW_MODE, &VideoDisplayFilter::cbIgnored},
    {MS_VIDEO_DISPLAY_ENABLE_MIRRORING, &VideoDisplayFilter::cbIgnored},
    {MS_VIDEO_DISPLAY_SET_LOCAL_VIEW_SCALEFACTOR, &VideoDisplayFilter::cbIgnored},
    {MS_VIDEO_DISPLAY_SET_BACKGROUND_COLOR, &VideoDisplayFilter::cbIgnored},
    {MS_VIDEO_DISPLAY_SHOW_VIDEO, &VideoDisplayFilter::cbIgnored},
    {MS_VIDEO_DISPLAY_ZOOM, &VideoDisplayFilter::cbIgnored},
    {MS_VIDEO_DISPLAY_SET_DEVICE_ORIENTATION, &VideoDisplayFilter::cbIgnored},
    {MS_VIDEO_DISPLAY_SET_MODE, &VideoDisplayFilter::cbIgnored},
    {0, nullptr},
};

// Two inputs and no outputs: the pictures leave through the registry, not through the filter
// graph.
MSFilterDesc filterDescription = {
    MS_FILTER_PLUGIN_ID,
    FilterName,
    "Hands the pictures of a call to the program",
    MS_FILTER_OTHER,
    nullptr,
    Pins,
    0,
    &VideoDisplayFilter::cbInit,
    nullptr,
    &VideoDisplayFilter::cbProcess,
    nullptr,
    &VideoDisplayFilter::cbUninit,
    filterMethods,
    0,
};

} // namespace

VideoDisplay::VideoDisplay(QObject* parent)
    : QObject(parent)
{
}

VideoDisplay::~VideoDisplay()
{
    Registry& all = registry();
    const std::lock_guard<std::mutex> guard(all.lock);
    // Removes the windows of all its sessions, so that media threads no longer find this display.
    for (auto target = all.targets.begin(); target != all.targets.end();) {
        if (target->display == this)
            target = all.targets.erase(target);
        else
            ++target;
    }
}

void VideoDisplay::install(LinphoneCore* core)
{
    // Registered before it is chosen, because the core picks its display filter by name.
    ms_factory_register_filter(linphone_core_get_ms_factory(core), &filterDescription);
    linphone_core_set_video_display_filter(core, FilterName);
}

void* VideoDisplay::windowFor(int session)
{
    Registry& all = registry();
    const std::lock_guard<std::mutex> guard(all.lock);
    // A session keeps its id until forget(). If sessions 7 and 8 got ids 1 and 2 and 7 is then
    // forgotten, asking for 7 again gives 3.
    for (auto target = all.targets.cbegin(); target != all.targets.cend(); ++target) {
        if (target->display == this && target->session == session)
            return reinterpret_cast<void*>(target.key());
    }
    const quintptr window = ++all.lastWindow;
    Target target;
    target.display = this;
    target.session = session;
    all.targets.insert(window, target);
    return reinterpret_cast<void*>(window);
}

void VideoDisplay::forget(int session)
{
    Registry& all = registry();
    const std::lock_guard<std::mutex> guard(all.lock);
    for (auto target = all.targets.begin(); target != all.targets.end(); ++target) {
        if (target->display == this && target->session == session) {
            all.targets.erase(target);
            return;
        }
    }
}

void VideoDisplay::deliver(quintptr window, int pin, const QImage& picture)
{
    int session = 0;
    {
        Registry& all = registry();
        const std::lock_guard<std::mutex> guard(all.lock);
        const auto found = all.targets.find(window);
        // Forgotten while the picture was queued: it is dropped.
        if (found == all.targets.end())
            return;
        // Cleared before the signal, so that the next picture can set out while this one is being
        // shown.
        found->pending[pin] = false;
        session = found->session;
    }
    // Emitted after the lock is released: a slot may call windowFor() or forget(), which take the
    // same non-recursive mutex and would deadlock.
    emit frame(session, pin == PreviewPin, picture);
}

} // namespace Vorn::Sip
