/*
 * Tracks whether an alert sound is playing and reports each change: play() and stop() emit
 * playingChanged only when the flag flips, so a repeated call is silent.
 */
#include "Utils/sounds_player.h"

namespace Utils {
namespace Sounds {

TemporaryFilePlayer::TemporaryFilePlayer(QObject* parent)
    : QObject(parent)
{
}

TemporaryFilePlayer::TemporaryFilePlayer(const QString& file, QObject* parent)
    : QObject(parent)
    , m_File(file)
{
}

void TemporaryFilePlayer::play()
{
    if (m_Playing)
        return;
    // Set before the signal, so a slot that calls isStopped() or stop() already sees the new
    // state.
    m_Playing = true;
    emit playingChanged(true);
}

void TemporaryFilePlayer::stop()
{
    if (!m_Playing)
        return;
    m_Playing = false;
    emit playingChanged(false);
}

IncomingCallPlayer::IncomingCallPlayer(QObject* parent)
    : TemporaryFilePlayer(parent)
{
}

void IncomingCallPlayer::onPreferencesChanged(bool /*alternativeRing*/) { }

BlfRingPlayer::BlfRingPlayer(QObject* parent)
    : TemporaryFilePlayer(parent)
{
}

void BlfRingPlayer::onPreferencesChanged()
{
    // Counted so that a test sees each re-read of the sound settings.
    ++m_Reloads;
}

} // namespace Sounds
} // namespace Utils
