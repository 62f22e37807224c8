#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <functional>
#include <memory>

class QWidget;

namespace Vorn {
namespace Media {

// What a player reports, always from the event loop.
class PlayerListener
{
public:
    virtual ~PlayerListener() = default;
    // The media is ready to play (durations in milliseconds, 0 when unknown).
    virtual void cbMediaLoaded(qint64 duration, bool seekable) = 0;
    virtual void cbPlaying() = 0;
    virtual void cbPaused() = 0;
    virtual void cbStopped() = 0;
    // Playback reached the end of the media.
    virtual void cbEnded() = 0;
    virtual void cbPositionChanged(qint64 position) = 0;
    virtual void cbDurationChanged(qint64 duration) = 0;
    virtual void cbSeekableChanged(bool seekable) = 0;
    // The media cannot be played; missingComponent when the desktop lacks what decodes or plays it.
    virtual void cbFailed(bool missingComponent) = 0;
};

// One media file played, with its pictures going to a video output.
class Player
{
public:
    virtual ~Player() = default;
    virtual void load(const QString& path) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setPosition(qint64 position) = 0;
    // A QML VideoOutput item, a video widget made by Backend::createFullScreenVideo, or null for none.
    virtual void setVideoOutput(QObject* output) = 0;
};

// The kind of a sound decides how it is played: a short effect is kept decoded in memory, a ring
// signal is streamed and may be any format the media stack reads.
enum class SoundKind { Effect, RingSignal };

// One alert sound. A machine without an audio device is a normal case: play() then reports false,
// or the sound ends by itself later; nothing waits for the device.
class Sound
{
public:
    virtual ~Sound() = default;
    // Starts from the beginning, once or (loop) until stop(). False when it cannot play.
    virtual bool play(bool loop) = 0;
    virtual void stop() = 0;
    // From play() until stop(), the end of a single play, or a failure.
    virtual bool isPlaying() const = 0;
    // 0 (silent) to 100.
    virtual void setVolume(int volume) = 0;
    // The output device (Device::id) the next play() goes to; empty is the system's default. A
    // back end that cannot choose plays on the default.
    virtual void setOutputDevice(const QByteArray& device) = 0;
    // Called from the event loop when a play ends by itself (its end, or a failure), never for stop().
    virtual void setEndedCallback(std::function<void()> ended) = 0;
};

// Where a camera's pictures go, always from the event loop.
class FrameListener
{
public:
    virtual ~FrameListener() = default;
    virtual void cbFrame(const QImage& frame) = 0;
};

// One camera capturing while started.
class Camera
{
public:
    virtual ~Camera() = default;
    // False when the camera cannot be opened.
    virtual bool start() = 0;
    virtual void stop() = 0;
};

// The input level of one capture device, measured while started.
class LevelMeter
{
public:
    virtual ~LevelMeter() = default;
    // False when the device cannot be opened.
    virtual bool start() = 0;
    virtual void stop() = 0;
    // The peak of the last samples read, as a 16-bit sample's magnitude (0 to 32768); 0 before the
    // first samples and after stop().
    virtual int level() const = 0;
};

// One audio or video device of the machine: its stable identifier and the name a user reads.
struct Device
{
    QByteArray id;
    QString name;
};

// The machine's devices as the media stack lists them; a machine without any is a normal case.
struct Devices
{
    QList<Device> audioInputs;
    QList<Device> audioOutputs;
    QList<Device> cameras;
    // The system's default of each kind; empty when there is none.
    QByteArray defaultAudioInput;
    QByteArray defaultAudioOutput;
    QByteArray defaultCamera;
    // The picture sizes each camera (by id) can capture; none when the media stack could not tell.
    QMap<QByteArray, QList<QSize>> cameraResolutions;
};

// The media stack (Qt Multimedia and what it loads), kept in a plugin of its own so that none of it
// is mapped into the program before something is played.
class Backend
{
public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<Player> createPlayer(PlayerListener* listener) = 0;
    // A video widget for full screen, without parent; it emits exitFullScreen() on Escape, F11 or
    // a double click, and spacePressed() on Space.
    virtual QWidget* createFullScreenVideo() = 0;
    // The devices connected now.
    virtual Devices devices() = 0;
    // A sound for a file path (":/..." names a resource); null when the media stack has no audio.
    virtual std::unique_ptr<Sound> createSound(const QString& path, SoundKind kind) = 0;
    // A camera by its device id (empty: the default one), capturing at resolution (one of the
    // device's; invalid: its own default); null when there is no such camera.
    virtual std::unique_ptr<Camera> createCamera(
        const QByteArray& device, const QSize& resolution, FrameListener* listener)
        = 0;
    // A meter on an audio input by its device id (empty: the default one); never null, but one
    // whose device is missing does not start.
    virtual std::unique_ptr<LevelMeter> createLevelMeter(const QByteArray& device) = 0;
};

// The back end, loaded from its plugin on the first call; null when the plugin is missing or
// broken (logged once).
Backend* backend();
// Whether the plugin has been loaded.
bool backendLoaded();

// What backend() found, and where it looks for the plugin besides "plugins" beside the executable.
// Tests run elsewhere and put back ends of their own in the plugin's place (tests/support/vorn_test_tuning.h).
class BackendSlot
{
    friend Backend* backend();
    friend bool backendLoaded();
    friend struct TestTuning;

    static bool s_Tried;
    static Backend* s_Backend;
    static QStringList s_Directories;
};

} // namespace Media
} // namespace Vorn

#define ZARN_MEDIA_BACKEND_IID "org.zarn.MediaBackend/1.3"
Q_DECLARE_INTERFACE(Vorn::Media::Backend, ZARN_MEDIA_BACKEND_IID)
