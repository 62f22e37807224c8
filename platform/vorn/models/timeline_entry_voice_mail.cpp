#include "vorn/models/timeline_entry_voice_mail.h"

#include "vorn/models/voice_mail_media.h"
#include "zu/core/logging/logging.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Vorn {
namespace Models {

TimelineEntryVoiceMail::TimelineEntryVoiceMail(
    const History::Record& record, Contacts::IContact* contact, Requests::RequestChannel* requests, QObject* parent)
    : TimelineEntry(record, contact, parent)
    , m_Media(new VoiceMailMedia(requests, record.id, this))
    , m_Duration(qint64(record.duration) * 1000)
    , m_ServiceName(record.media)
{
    connect(m_Media, &VoiceMailMedia::fetched, this, &TimelineEntryVoiceMail::onFetched);
    connect(
        m_Media, &VoiceMailMedia::failed, this, [this](VoiceMailMedia::Failure failure) { onFetchFailed(failure); });
    m_Stall.setSingleShot(true);
    m_Stall.setInterval(kStallTimeout);
    connect(&m_Stall, &QTimer::timeout, this, &TimelineEntryVoiceMail::onStalled);
}

// The player goes before the file it plays.
TimelineEntryVoiceMail::~TimelineEntryVoiceMail()
{
    m_Player.reset();
}

QString TimelineEntryVoiceMail::mediaPath() const
{
    return m_Media->path();
}

QString TimelineEntryVoiceMail::suggestedFileName() const
{
    const QString suffix = QFileInfo(m_Media->isFetched() ? mediaPath() : m_ServiceName).suffix();
    const QString name
        = QStringLiteral("Voicemail %1").arg(getTimestamp().toString(QStringLiteral("yyyy-MM-dd hh-mm")));
    return suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
}

void TimelineEntryVoiceMail::downloadMedia()
{
    if (m_Media->isFetched()) {
        if (m_State == MediaNone || m_State == MediaNotReady || m_State == MediaDownloadFailed)
            setState(MediaReady);
        return;
    }
    if (m_Media->isFetching())
        return;
    setState(MediaLoading);
    m_Media->fetch();
}

void TimelineEntryVoiceMail::loadMedia()
{
    if (!m_Media->isFetched()) {
        m_AfterFetch = Then::Load;
        downloadMedia();
        return;
    }
    Media::Backend* backend = Media::backend();
    if (!backend) {
        fail(MediaPlayerMissing);
        return;
    }
    if (!m_Player) {
        m_Player = backend->createPlayer(this);
        m_Player->setVideoOutput(m_VideoArea);
    }
    setSeekable(false);
    setState(MediaLoading);
    m_Stall.start();
    m_Player->load(m_Media->path());
}

void TimelineEntryVoiceMail::playMedia()
{
    m_PlayWanted = true;
    switch (m_State) {
    case MediaReadyToPlay:
    case MediaPaused:
        m_Stall.start();
        m_Player->play();
        break;
    case MediaLoading:
    case MediaPlaying:
        break; // plays once loaded
    default:
        loadMedia();
    }
}

void TimelineEntryVoiceMail::pauseMedia()
{
    m_PlayWanted = false;
    if (m_State == MediaPlaying)
        m_Player->pause();
}

void TimelineEntryVoiceMail::stopMedia()
{
    m_PlayWanted = false;
    if (!m_Player)
        return;
    m_Player->stop();
    m_Stall.stop();
    setPosition(0);
    if (m_State == MediaPlaying || m_State == MediaPaused)
        setState(MediaReadyToPlay);
}

void TimelineEntryVoiceMail::setMediaPosition(qint64 position, bool force)
{
    position = qMax<qint64>(0, position);
    if (force && (m_State == MediaLoading || !m_Player)) {
        m_PendingPosition = position;
        return;
    }
    if (!m_Player || (!m_Seekable && !force))
        return;
    m_Player->setPosition(position);
    setPosition(position);
}

qint64 TimelineEntryVoiceMail::timeAt(double fraction) const
{
    return qint64(qBound(0.0, fraction, 1.0) * double(m_Duration));
}

void TimelineEntryVoiceMail::setVideoArea(QObject* item)
{
    m_VideoArea = item;
    if (m_Player)
        m_Player->setVideoOutput(item);
}

void TimelineEntryVoiceMail::setFullScreenVideoArea(QObject* item)
{
    setVideoArea(item);
}

void TimelineEntryVoiceMail::openFaxMessage()
{
    if (getItemSubType() != Fax)
        return;
    if (m_Media->isFetched()) {
        openFetchedFax();
        return;
    }
    m_AfterFetch = Then::OpenFax;
    downloadMedia();
}

void TimelineEntryVoiceMail::saveMedia(const QString& path)
{
    if (path.isEmpty())
        return;
    if (m_Media->isFetched()) {
        saveTo(path);
        return;
    }
    m_SavePath = path;
    downloadMedia();
}

void TimelineEntryVoiceMail::setState(MediaState state)
{
    if (state == m_State)
        return;
    m_State = state;
    emit mediaStateChanged();
}

void TimelineEntryVoiceMail::setPosition(qint64 position)
{
    if (position == m_Position)
        return;
    m_Position = position;
    emit mediaPositionChanged();
}

void TimelineEntryVoiceMail::setDuration(qint64 duration)
{
    if (duration <= 0 || duration == m_Duration)
        return;
    m_Duration = duration;
    emit mediaDurationChanged();
}

void TimelineEntryVoiceMail::setSeekable(bool seekable)
{
    if (seekable == m_Seekable)
        return;
    m_Seekable = seekable;
    emit mediaSeekableChanged();
}

void TimelineEntryVoiceMail::onFetched()
{
    m_FileSize = m_Media->size();
    emit mediaFileSizeChanged();
    setState(MediaReady);
    if (!m_SavePath.isEmpty())
        saveTo(std::exchange(m_SavePath, QString()));
    const Then then = std::exchange(m_AfterFetch, Then::Nothing);
    if (then == Then::Load)
        loadMedia();
    else if (then == Then::OpenFax)
        openFetchedFax();
}

void TimelineEntryVoiceMail::onFetchFailed(int failure)
{
    m_AfterFetch = Then::Nothing;
    m_SavePath.clear();
    fail(failure == VoiceMailMedia::NotWritten ? MediaSaveFailed : MediaDownloadFailed);
}

void TimelineEntryVoiceMail::fail(MediaState state)
{
    m_PlayWanted = false;
    m_PendingPosition = -1;
    m_Stall.stop();
    setState(state);
}

void TimelineEntryVoiceMail::saveTo(const QString& path)
{
    if (m_Media->saveCopy(path)) {
        emit mediaSaved(path);
        return;
    }
    ZU_LOG_WARNING << "Voice mail not saved to " << path;
    // The player keeps its state; only a player that is not in use shows the failure.
    if (m_State != MediaPlaying && m_State != MediaPaused)
        fail(MediaSaveFailed);
}

void TimelineEntryVoiceMail::openFetchedFax()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_Media->path()));
}

void TimelineEntryVoiceMail::onStalled()
{
    ZU_LOG_WARNING << "Voice mail playback stalled";
    m_Player.reset();
    setPosition(0);
    fail(MediaPlayBackFailed);
}

void TimelineEntryVoiceMail::cbMediaLoaded(qint64 duration, bool seekable)
{
    m_Stall.stop();
    setDuration(duration);
    setSeekable(seekable);
    setState(MediaReadyToPlay);
    if (m_PendingPosition >= 0) {
        m_Player->setPosition(m_PendingPosition);
        setPosition(std::exchange(m_PendingPosition, -1));
    }
    if (m_PlayWanted) {
        m_Stall.start();
        m_Player->play();
    }
}

void TimelineEntryVoiceMail::cbPlaying()
{
    if (m_State == MediaLoading)
        return; // a reload under way reports its own state
    setState(MediaPlaying);
}

void TimelineEntryVoiceMail::cbPaused()
{
    m_Stall.stop();
    if (m_State == MediaPlaying)
        setState(MediaPaused);
}

void TimelineEntryVoiceMail::cbStopped()
{
    m_Stall.stop();
    if (m_State == MediaPlaying || m_State == MediaPaused)
        setState(MediaReadyToPlay);
}

void TimelineEntryVoiceMail::cbEnded()
{
    m_Stall.stop();
    m_PlayWanted = false;
    setPosition(0);
    setState(MediaReadyToPlay);
    emit mediaPlaybackEnded();
}

void TimelineEntryVoiceMail::cbPositionChanged(qint64 position)
{
    if (m_State == MediaPlaying)
        m_Stall.start();
    setPosition(position);
}

void TimelineEntryVoiceMail::cbDurationChanged(qint64 duration)
{
    setDuration(duration);
}

void TimelineEntryVoiceMail::cbSeekableChanged(bool seekable)
{
    setSeekable(seekable);
}

void TimelineEntryVoiceMail::cbFailed(bool missingComponent)
{
    setPosition(0);
    fail(missingComponent ? MediaPlayerMissing : MediaPlayBackFailed);
}

} // namespace Models
} // namespace Vorn
