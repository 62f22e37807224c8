/*
 * Plays the program's sounds, each player holding at most one sound made by the audio handler.
 * Setting a file replaces the sound, and playing restarts it. The players tied to a setting check
 * it at each play(), while the ring players look up their file again when told that preferences
 * changed. The previews share one static list, through which a new preview can stop or replace
 * earlier ones.
 */
#include "Utils/sounds/sounds_player.h"

#include "Utils/sounds/ring_signals.h"
#include "vorn/media_engine/audio_handler.h"
#include "vorn/media_engine/sound.h"
#include "zu/core/logging/logging.h"

#include <QList>
#include <QPointer>

namespace Utils {
namespace Sounds {

using Vorn::SettingsCatalogue;
using Vorn::Media::SoundKind;

const QString SoundFiles::Calling = QStringLiteral(":/sounds/calling.wav");
const QString SoundFiles::IncomingMessage = QStringLiteral(":/sounds/incoming_message.wav");
const QString SoundFiles::CallWaiting = QStringLiteral(":/sounds/call_waiting.wav");
const QString SoundFiles::ContactOnline = QStringLiteral(":/sounds/contact_online.wav");

namespace {

// The sounds page's previews; an entry goes empty when its player is deleted.
QList<QPointer<TemporaryFilePlayer>>& previews()
{
    static QList<QPointer<TemporaryFilePlayer>> list;
    return list;
}

// The user's ring signal, or the list's default when none is stored.
QString ringerFile()
{
    const QString stored = Vorn::readSetting(SettingsCatalogue::DefaultRinger);
    return stored.isEmpty() ? RingSignals::defaultRinger() : stored;
}

// When no file is stored, the fallback also stores the one it finds, so later calls can take it
// from the setting.
QString teamTelephonyFile()
{
    const QString stored = Vorn::readSetting(SettingsCatalogue::DefaultTeamTelephonyRinger);
    return stored.isEmpty() ? RingSignals::defaultTeamTelephony() : stored;
}

} // namespace

TemporaryFilePlayer::TemporaryFilePlayer(const QString& file, QObject* parent)
    : TemporaryFilePlayer(file, SoundKind::Effect, parent)
{
}

TemporaryFilePlayer::TemporaryFilePlayer(const QString& file, SoundKind kind, QObject* parent)
    : QObject(parent)
    , m_Kind(kind)
{
    setFile(file);
}

TemporaryFilePlayer::~TemporaryFilePlayer()
{
    stop();
}

void TemporaryFilePlayer::setFile(const QString& file)
{
    // An empty name leaves the current file and sound in place; silencing a player takes
    // dropSound().
    if (file.isEmpty())
        return;
    // dropSound() also clears m_File, so the new name must be assigned after it.
    dropSound();
    m_File = file;
    Vorn::MediaEngine::AudioHandler* handler = Vorn::MediaEngine::AudioHandler::instance();
    // Without an audio handler the player keeps its file name but has no sound: play() does
    // nothing and isStopped() is true.
    if (!handler)
        return;
    m_Sound = handler->createSound(file, m_Kind);
    // The callback belongs to the sound rather than the player, so each new sound needs it set
    // again.
    m_Sound->setEndedCallback([this] { emit finished(); });
}

void TemporaryFilePlayer::dropSound()
{
    stop();
    m_Sound.reset();
    m_File.clear();
}

bool TemporaryFilePlayer::isStopped() const
{
    return !m_Sound || !m_Sound->isPlaying();
}

void TemporaryFilePlayer::play()
{
    if (!m_Sound)
        return;
    m_Sound->stop();
    // The sound is told only whether to loop: an m_Loops of 1 passes false, and any other value,
    // such as 3, passes true.
    if (!m_Sound->play(m_Loops != 1))
        ZU_LOG_WARNING << "Error playing audio; probably no audio output device available";
}

void TemporaryFilePlayer::stop()
{
    if (m_Sound)
        m_Sound->stop();
}

// The new player gets the given parent, but a later call may delete it before the parent does, so
// a caller that keeps the returned pointer must allow for that.
TemporaryFilePlayer* TemporaryFilePlayer::playFile(const QString& file, QObject* parent, bool stopOthers)
{
    QList<QPointer<TemporaryFilePlayer>>& list = previews();
    int entry = -1;
    if (stopOthers) {
        // Deleting a player empties its QPointer but keeps the list entry. After three previews
        // the list still has three entries: the new player takes entry 0, and the other two wait
        // to be reused.
        for (QPointer<TemporaryFilePlayer>& player : list)
            delete player.data();
        entry = list.isEmpty() ? -1 : 0;
    } else {
        // Takes the first entry that is empty or stopped, deleting its old player. With entries
        // playing, stopped, playing, entry 1 is reused; the list grows only when all of its
        // players are still playing.
        for (int i = 0; i < list.size() && entry < 0; ++i) {
            if (!list.at(i) || list.at(i)->isStopped()) {
                delete list.at(i).data();
                entry = i;
            }
        }
    }
    auto* player = new TemporaryFilePlayer(file, SoundKind::RingSignal, parent);
    if (entry < 0)
        list.append(player);
    else
        list[entry] = player;
    player->play();
    return player;
}

SettingsBoolPlayer::SettingsBoolPlayer(const Vorn::BoolSetting& key, const QString& file, QObject* parent)
    : SettingsBoolPlayer(key, file, SoundKind::Effect, parent)
{
}

SettingsBoolPlayer::SettingsBoolPlayer(
    const Vorn::BoolSetting& key, const QString& file, SoundKind kind, QObject* parent)
    : TemporaryFilePlayer(file, kind, parent)
    , m_Key(key)
{
}

void SettingsBoolPlayer::play()
{
    // The setting is read at each call, so switching it off silences the next play but does not
    // stop a sound already playing.
    if (Vorn::readSetting(m_Key))
        TemporaryFilePlayer::play();
}

IncomingMessagePlayer::IncomingMessagePlayer(QObject* parent)
    : SettingsBoolPlayer(SettingsCatalogue::IncomingMessageSoundEnabled, SoundFiles::IncomingMessage, parent)
{
}

IncomingCallPlayer::IncomingCallPlayer(QObject* parent)
    : SettingsBoolPlayer(SettingsCatalogue::IncomingCallSoundEnabled, ringerFile(), SoundKind::RingSignal, parent)
{
}

void IncomingCallPlayer::onPreferencesChanged(bool alternativeRing)
{
    const QString wanted = alternativeRing ? SoundFiles::CallWaiting : ringerFile();
    // An unchanged file returns early, because setting it again would cut off a ring in progress.
    if (wanted == file())
        return;
    // Without any ring signal the ringer goes silent rather than keep the call-waiting sound.
    if (wanted.isEmpty())
        dropSound();
    else
        setFile(wanted);
}

BlfRingPlayer::BlfRingPlayer(QObject* parent)
    : TemporaryFilePlayer(teamTelephonyFile(), SoundKind::RingSignal, parent)
{
}

void BlfRingPlayer::onPreferencesChanged()
{
    // Counts each call, including those that leave the file unchanged.
    ++m_Reloads;
    const QString wanted = teamTelephonyFile();
    // If no alert file is found, setFile() ignores the empty name and the previous alert stays,
    // unlike the incoming-call player, which goes silent.
    if (wanted != file())
        setFile(wanted);
}

} // namespace Sounds
} // namespace Utils
