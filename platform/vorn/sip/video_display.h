#pragma once

#include <QImage>
#include <QObject>

typedef struct _LinphoneCore LinphoneCore;

namespace Vorn::Sip {

// Where the media engine draws the video of calls: a display of the engine's own kind that paints
// nothing, but converts each picture it is given - the other party's decoded picture, and the
// camera's picture of the self view - into a QImage and hands it to the session the call's window
// id names (windowFor), on this object's thread. A picture that comes while the one before is still
// on its way is dropped, so a busy program never queues pictures. The engine calls the display from
// its own media thread; what it hands on after forget() or this object's end goes nowhere.
class VideoDisplay : public QObject
{
    Q_OBJECT
public:
    explicit VideoDisplay(QObject* parent);
    ~VideoDisplay() override;
    VideoDisplay(const VideoDisplay&) = delete;
    VideoDisplay& operator=(const VideoDisplay&) = delete;

    // The core's calls draw their video through this kind of display.
    static void install(LinphoneCore* core);

    // The window id that makes a call's pictures come here as the session's; the same id while the
    // session is known.
    void* windowFor(int session);
    void forget(int session);

signals:
    // A picture of the session's call: the other party's, or the camera's (preview).
    void frame(int session, bool preview, const QImage& picture);

private:
    void deliver(quintptr window, int pin, const QImage& picture);

    friend struct VideoDisplayFilter;
};

} // namespace Vorn::Sip
