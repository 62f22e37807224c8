/*
 * Plays media files through QMediaPlayer and reports progress to a PlayerListener. Calls go
 * straight to the player, while its signals come back through queued connections and are turned
 * into listener calls. m_Failed, cleared by load(), holds a failure to one report and silences the
 * status and state reports after it. Video goes either directly to a QVideoWidget or, for other
 * outputs, through SurfaceSource, which passes the output's surface on to the player.
 */
#include "qt_player.h"

#include <QUrl>
#include <QVideoWidget>

namespace Media {

SurfaceSource::SurfaceSource(QMediaPlayer* player)
    : m_Player(player)
{
}

void SurfaceSource::setVideoSurface(QAbstractVideoSurface* surface)
{
    m_Surface = surface;
    m_Player->setVideoOutput(surface);
}

QtPlayer::QtPlayer(Vorn::Media::PlayerListener* listener)
    : m_Listener(listener)
    , m_Source(&m_Player)
{
    // Every report reaches the listener from the event loop, never from inside its own call.
    connect(&m_Player, &QMediaPlayer::mediaStatusChanged, this, &QtPlayer::onStatusChanged, Qt::QueuedConnection);
    connect(&m_Player, &QMediaPlayer::stateChanged, this, &QtPlayer::onStateChanged, Qt::QueuedConnection);
    connect(&m_Player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, &QtPlayer::onError,
        Qt::QueuedConnection);
    connect(
        &m_Player, &QMediaPlayer::positionChanged, this,
        [this](qint64 position) { m_Listener->cbPositionChanged(position); }, Qt::QueuedConnection);
    connect(
        &m_Player, &QMediaPlayer::durationChanged, this,
        [this](qint64 duration) { m_Listener->cbDurationChanged(duration); }, Qt::QueuedConnection);
    connect(
        &m_Player, &QMediaPlayer::seekableChanged, this,
        [this](bool seekable) { m_Listener->cbSeekableChanged(seekable); }, Qt::QueuedConnection);
    // While playing, positions come about every 250 ms, roughly four a second.
    m_Player.setNotifyInterval(250);
}

QtPlayer::~QtPlayer()
{
    // The reports are cut before the output is detached, so that detaching cannot lead to a
    // listener call. The output must let go of m_Source, which dies with this object.
    disconnect(&m_Player, nullptr, this, nullptr);
    detachOutput();
}

void QtPlayer::load(const QString& path)
{
    m_Failed = false;
    if (!m_Player.isAvailable()) {
        m_Failed = true;
        // Queued like the signals, so that the listener does not hear of the failure before load()
        // has returned. The argument true says that playback itself is unavailable, false that
        // this media failed.
        QMetaObject::invokeMethod(
            this, [this] { m_Listener->cbFailed(true); }, Qt::QueuedConnection);
        return;
    }
    m_Player.setMedia(QUrl::fromLocalFile(path));
}

void QtPlayer::play()
{
    m_Player.play();
}

void QtPlayer::pause()
{
    m_Player.pause();
}

void QtPlayer::stop()
{
    m_Player.stop();
}

void QtPlayer::setPosition(qint64 position)
{
    m_Player.setPosition(position);
}

void QtPlayer::setVideoOutput(QObject* output)
{
    if (output == m_Output)
        return;
    // The old output is released first, as the player and m_Source serve one output at a time.
    detachOutput();
    m_Output = output;
    // A widget is given to the player itself. Any other object gets m_Source in its "source"
    // property; a QML VideoOutput then writes its surface to videoSurface, and setVideoSurface()
    // hands that to the player.
    if (auto* widget = qobject_cast<QVideoWidget*>(output))
        m_Player.setVideoOutput(widget);
    else if (output)
        output->setProperty("source", QVariant::fromValue<QObject*>(&m_Source));
}

void QtPlayer::detachOutput()
{
    if (m_Output && !qobject_cast<QVideoWidget*>(m_Output))
        m_Output->setProperty("source", QVariant::fromValue<QObject*>(nullptr));
    // The cast picks the widget overload, since a bare nullptr would be ambiguous.
    m_Player.setVideoOutput(static_cast<QVideoWidget*>(nullptr));
    m_Output = nullptr;
}

void QtPlayer::onStatusChanged(QMediaPlayer::MediaStatus status)
{
    if (m_Failed)
        return;
    switch (status) {
    case QMediaPlayer::LoadedMedia:
        m_Listener->cbMediaLoaded(m_Player.duration(), m_Player.isSeekable());
        break;
    case QMediaPlayer::EndOfMedia:
        m_Listener->cbEnded();
        break;
    case QMediaPlayer::InvalidMedia:
        // Bad media can raise both this status and an error; whichever arrives first sets the
        // flag, and the other is dropped.
        m_Failed = true;
        m_Listener->cbFailed(false);
        break;
    default:
        break;
    }
}

void QtPlayer::onStateChanged(QMediaPlayer::State state)
{
    if (m_Failed)
        return;
    switch (state) {
    case QMediaPlayer::PlayingState:
        m_Listener->cbPlaying();
        break;
    case QMediaPlayer::PausedState:
        m_Listener->cbPaused();
        break;
    case QMediaPlayer::StoppedState:
        // At the natural end the player stops as well; cbEnded() tells of that, so cbStopped() is
        // kept for a stop before the end.
        if (m_Player.mediaStatus() != QMediaPlayer::EndOfMedia)
            m_Listener->cbStopped();
        break;
    }
}

void QtPlayer::onError(QMediaPlayer::Error error)
{
    if (m_Failed || error == QMediaPlayer::NoError)
        return;
    m_Failed = true;
    m_Listener->cbFailed(error == QMediaPlayer::ServiceMissingError);
}

} // namespace Media
