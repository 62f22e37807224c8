/*
 * Plays one sound file, choosing among several ways to do it. The constructor settles on a
 * QSoundEffect, a QMediaPlayer or silence; play() first tries a DeviceSound if an output device
 * was chosen, and falls back to that settled way. m_Playing is the sound's own record of whether
 * it plays: play() sets it, stop() clears it without a report, and the other ways a sound finishes
 * meet in ended(), which calls the callback only if it was still set. A ring signal can move from
 * the effect to the player when the effect fails to load it.
 */
#include "qt_sound.h"

#include "device_sound.h"
#include "wave_file.h"

#include <QAudioOutputSelectorControl>
#include <QFile>
#include <QMediaService>
#include <QTimer>
#include <QUrl>

namespace Media {

namespace {

// Whether the file starts as a WAV file does; what does not is left to the streaming player.
bool looksLikeWave(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A RIFF header is "RIFF", four bytes of size and then "WAVE" at offset 8; a file shorter than
    // 12 bytes fails the size test.
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

} // namespace

bool QtSound::playsFromMemory(const QString& path, Vorn::Media::SoundKind kind)
{
    // The streaming player's media stack costs many times what a tone does.
    return kind == Vorn::Media::SoundKind::Effect || path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

QUrl QtSound::urlOf(const QString& path)
{
    if (path.startsWith(QLatin1String(":/")))
        return QUrl(QLatin1String("qrc") + path);
    return QUrl::fromLocalFile(path);
}

// Sounds that stream get a player whether or not there is a sound server. Of the rest, a server
// means a QSoundEffect; without one, effects and real WAV files are silent, while a ring signal
// that is only named .wav, such as an MP3 called ring.wav, still goes to the player.
QtSound::QtSound(const QString& path, Vorn::Media::SoundKind kind, bool soundServer)
    : m_Path(path)
    , m_Kind(kind)
{
    if (!playsFromMemory(path, kind))
        createPlayer();
    else if (soundServer)
        createEffect();
    else if (kind == Vorn::Media::SoundKind::Effect || looksLikeWave(path))
        m_Silent = true;
    else
        createPlayer();
}

// False means that play() should go on with the default way: no device chosen, a streamed sound, a
// device that is gone, a file that WaveFile cannot parse, or a device that will not play.
bool QtSound::playOnDevice(bool loop)
{
    if (m_Device.isEmpty() || !playsFromMemory(m_Path, m_Kind))
        return false;
    // The DeviceSound is kept between plays, so the file is read again only after another device
    // was chosen or an earlier attempt failed.
    if (!m_DeviceSound || m_DeviceSound->deviceName() != QString::fromUtf8(m_Device)) {
        delete m_DeviceSound;
        // Cleared at once, because the returns below would otherwise leave a dangling pointer for
        // the next play() or stop().
        m_DeviceSound = nullptr;
        const QAudioDeviceInfo device = DeviceSound::outputDevice(m_Device);
        if (device.isNull())
            return false;
        QFile file(m_Path);
        const WaveFile wave = file.open(QIODevice::ReadOnly) ? WaveFile::parse(file.readAll()) : WaveFile();
        if (!wave.isValid())
            return false;
        m_DeviceSound = new DeviceSound(device, wave, this);
        m_DeviceSound->setEndedCallback([this] { ended(); });
    }
    if (!m_DeviceSound->play(loop, m_Volume))
        return false;
    m_Playing = true;
    return true;
}

void QtSound::createEffect()
{
    m_Effect = new QSoundEffect(this);
    // Connected before setSource(), so that no status change from loading is missed.
    connect(m_Effect, &QSoundEffect::playingChanged, this, &QtSound::onEffectPlaying);
    connect(m_Effect, &QSoundEffect::statusChanged, this, [this] {
        if (m_Effect->status() == QSoundEffect::Error)
            onEffectError();
    });
    m_Effect->setSource(urlOf(m_Path));
}

void QtSound::createPlayer()
{
    m_Player = new QMediaPlayer(this);
    connect(m_Player, &QMediaPlayer::mediaStatusChanged, this, &QtSound::onPlayerStatus);
    connect(m_Player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, &QtSound::ended);
    m_Player->setMedia(urlOf(m_Path));
    // This may run long after construction, from onEffectError(), so the volume and device set
    // meanwhile are applied here.
    m_Player->setVolume(m_Volume);
    applyOutputDevice();
}

void QtSound::onEffectError()
{
    if (m_Kind == Vorn::Media::SoundKind::Effect) {
        ended();
        return;
    }
    // A WAV encoding the effect cannot decode: the streaming player may still play the ring signal.
    m_Effect->disconnect(this);
    // This runs inside the effect's own statusChanged signal, so the effect must not be deleted on
    // the spot.
    m_Effect->deleteLater();
    m_Effect = nullptr;
    createPlayer();
    // A play() asked of the effect before it failed is carried on by the player.
    if (m_Playing && m_Player->isAvailable())
        m_Player->play();
}

bool QtSound::play(bool loop)
{
    stop();
    m_Loop = loop;
    m_Started = false;
    if (playOnDevice(loop))
        return true;
    if (m_Silent) {
        // Nothing to be heard: a loop lasts until it is stopped, a single play ends at once.
        m_Playing = true;
        // The number ties the timer to its play: after two quick single plays the first timer
        // holds 1 while the counter is 2, so only the second one ends the sound. After a stop()
        // the number still matches, but ended() finds m_Playing false and stays quiet.
        const int play = ++m_SilentPlays;
        if (!loop)
            QTimer::singleShot(0, this, [this, play] {
                if (play == m_SilentPlays)
                    ended();
            });
        return true;
    }
    if (m_Effect) {
        if (m_Effect->status() == QSoundEffect::Error)
            return false;
        m_Effect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
        m_Playing = true;
        m_Effect->play();
        return true;
    }
    if (!m_Player->isAvailable() || m_Player->error() != QMediaPlayer::NoError)
        return false;
    m_Playing = true;
    m_Player->play();
    return true;
}

void QtSound::stop()
{
    // Cleared before anything is stopped, so that signals raised by the stopping reach ended()
    // without calling the callback.
    m_Playing = false;
    if (m_DeviceSound)
        m_DeviceSound->stop();
    if (m_Effect)
        m_Effect->stop();
    else if (m_Player)
        m_Player->stop();
}

void QtSound::setVolume(int volume)
{
    m_Volume = qBound(0, volume, 100);
    // The effect takes 0.0 to 1.0 and the player 0 to 100, so 80 becomes 0.8 for the one and stays
    // 80 for the other.
    if (m_Effect)
        m_Effect->setVolume(m_Volume / 100.0);
    else if (m_Player)
        m_Player->setVolume(m_Volume);
    applyOutputDevice();
}

void QtSound::setOutputDevice(const QByteArray& device)
{
    m_Device = device;
    applyOutputDevice();
}

void QtSound::applyOutputDevice()
{
    if (!m_Player || !m_Player->service())
        return;
    auto* selector = m_Player->service()->requestControl<QAudioOutputSelectorControl*>();
    if (!selector)
        return;
    selector->setActiveOutput(m_Device.isEmpty() ? selector->defaultOutput() : QString::fromUtf8(m_Device));
    // A control that was requested from the service has to be given back to it.
    m_Player->service()->releaseControl(selector);
}

void QtSound::onEffectPlaying()
{
    if (m_Effect->isPlaying()) {
        m_Started = true;
        return;
    }
    // A play queued while the file loads reports false first; only the end of a started play counts.
    if (m_Started)
        ended();
}

void QtSound::onPlayerStatus(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::InvalidMedia) {
        ended();
        return;
    }
    if (status != QMediaPlayer::EndOfMedia || !m_Playing)
        return;
    if (!m_Loop) {
        ended();
        return;
    }
    // Looping is done by hand: at the end the player is rewound and started again, until stop()
    // clears m_Playing.
    m_Player->setPosition(0);
    m_Player->play();
}

void QtSound::ended()
{
    // The state is reset before the callback runs, so the callback sees a sound that is not
    // playing and may start it again. A second report of the same end finds m_Playing false.
    const bool wasPlaying = m_Playing;
    m_Playing = false;
    m_Started = false;
    if (wasPlaying && m_Ended)
        m_Ended();
}

} // namespace Media
