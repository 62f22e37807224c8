#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtPlugin>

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
};

// The back end, loaded from its plugin on the first call; null when the plugin is missing or
// broken (logged once).
Backend* backend();
// Whether the plugin has been loaded.
bool backendLoaded();
// Where the plugin is looked for besides "plugins" beside the executable (tests run elsewhere).
void addPluginDirectory(const QString& directory);

} // namespace Media
} // namespace Vorn

#define ZARN_MEDIA_BACKEND_IID "org.zarn.MediaBackend/1.1"
Q_DECLARE_INTERFACE(Vorn::Media::Backend, ZARN_MEDIA_BACKEND_IID)
