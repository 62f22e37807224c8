#pragma once

#include "vorn/media/media_backend.h"
#include "vorn/settings/settings_catalogue.h"

#include <QObject>
#include <QString>

#include <memory>

namespace Vorn {
namespace MediaEngine {
class Sound;
}
} // namespace Vorn

namespace Utils {
namespace Sounds {

// The theme's fixed sounds.
//
// Tones that tools/tone_wav writes at build time (themes/CMakeLists.txt); the ring signals are
// listed in ":/sounds/ring_signals.xml" (RingSignals).
struct SoundFiles
{
    static const QString Calling; // the ring-back tone of an outgoing call
    static const QString IncomingMessage;
    static const QString CallWaiting; // the ringer while another call is up
    static const QString ContactOnline;
};

// Plays one sound file through the media engine's audio handler. Without a handler or a file it
// has no sound: play() and stop() then do nothing. loops 1 plays once, any other value loops until
// stopped.
class TemporaryFilePlayer : public QObject
{
    Q_OBJECT
public:
    TemporaryFilePlayer(const QString& file, QObject* parent);
    ~TemporaryFilePlayer() override;

    QString file() const { return m_File; }
    // An empty name changes nothing; otherwise the sound playing stops and the new one is made.
    void setFile(const QString& file);
    int loops() const { return m_Loops; }
    void setLoops(int loops) { m_Loops = loops; }
    bool hasSound() const { return bool(m_Sound); }
    bool isStopped() const;

    // The sounds page's preview: a new player for the file, kept in one list for the process, that
    // replaces every earlier preview (stopOthers) or the first one that has finished.
    static TemporaryFilePlayer* playFile(const QString& file, QObject* parent, bool stopOthers);

public slots:
    virtual void play();
    virtual void stop();

signals:
    // A play ended by itself: a single play reached its end, or the device gave up.
    void finished();

protected:
    // A ring signal is streamed; every other sound is a short effect.
    TemporaryFilePlayer(const QString& file, Vorn::Media::SoundKind kind, QObject* parent);
    // Stops and forgets the sound and its file: the player stays silent until setFile().
    void dropSound();

private:
    std::unique_ptr<Vorn::MediaEngine::Sound> m_Sound;
    Vorn::Media::SoundKind m_Kind;
    QString m_File;
    int m_Loops = 1;
};

// Plays only while its setting reads true, read at each play().
class SettingsBoolPlayer : public TemporaryFilePlayer
{
    Q_OBJECT
public:
    SettingsBoolPlayer(const Vorn::BoolSetting& key, const QString& file, QObject* parent);

public slots:
    void play() override;

protected:
    SettingsBoolPlayer(const Vorn::BoolSetting& key, const QString& file, Vorn::Media::SoundKind kind, QObject* parent);

private:
    Vorn::BoolSetting m_Key;
};

// The sound of an incoming chat message.
class IncomingMessagePlayer : public SettingsBoolPlayer
{
    Q_OBJECT
public:
    explicit IncomingMessagePlayer(QObject* parent);
};

// The incoming-call ringer: the user's ring signal, or the call-waiting sound while another call
// is up.
class IncomingCallPlayer : public SettingsBoolPlayer
{
    Q_OBJECT
public:
    explicit IncomingCallPlayer(QObject* parent);

public slots:
    void onPreferencesChanged(bool alternativeRing);
};

// The busy-lamp alert; its handler replays it while a monitored line rings.
class BlfRingPlayer : public TemporaryFilePlayer
{
    Q_OBJECT
public:
    explicit BlfRingPlayer(QObject* parent);

    // How often the sound settings were read again.
    int reloadCount() const { return m_Reloads; }

public slots:
    void onPreferencesChanged();

private:
    int m_Reloads = 0;
};

} // namespace Sounds
} // namespace Utils
