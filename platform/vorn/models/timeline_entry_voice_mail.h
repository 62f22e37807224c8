#pragma once

#include "vorn/media/media_backend.h"
#include "vorn/models/timeline_entry.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace Vorn {
namespace Requests {
class RequestChannel;
}
namespace Models {

class VoiceMailMedia;

// A voice or video mail of the history, and its recording: fetched from the service on demand
// (downloadMedia), loaded into a player (loadMedia) and played into the video area it was given.
// The media stack is loaded at the first loadMedia of the session.
//
// States: MediaNone, then MediaLoading while fetching, MediaReady once fetched, MediaLoading
// again while the player opens it, MediaReadyToPlay, MediaPlaying and MediaPaused. A refused fetch
// ends in MediaDownloadFailed, a local copy that cannot be written in MediaSaveFailed (as does a
// failed saveMedia), media that cannot be played (or a player that stalls) in MediaPlayBackFailed,
// a desktop without the media stack in MediaPlayerMissing. Playing again from a failure tries
// again from the start. Positions and durations are in milliseconds.
class TimelineEntryVoiceMail : public TimelineEntry, private Vorn::Media::PlayerListener
{
    Q_OBJECT
    Q_PROPERTY(int mediaState READ getMediaState NOTIFY mediaStateChanged)
    Q_PROPERTY(qint64 mediaPosition READ getMediaPosition NOTIFY mediaPositionChanged)
    Q_PROPERTY(qint64 mediaDuration READ getMediaDuration NOTIFY mediaDurationChanged)
    Q_PROPERTY(qint64 mediaFileSize READ getMediaFileSize NOTIFY mediaFileSizeChanged)
    Q_PROPERTY(bool mediaSeekable READ isMediaSeekable NOTIFY mediaSeekableChanged)

public:
    // By number: 6 is not playable (loading), 9 is playing.
    enum MediaState {
        MediaNone = 0,
        MediaNotReady = 1,
        MediaDownloadFailed = 2,
        MediaPlayBackFailed = 3,
        MediaPlayerMissing = 4,
        MediaSaveFailed = 5,
        MediaLoading = 6,
        MediaReady = 7,
        MediaReadyToPlay = 8,
        MediaPlaying = 9,
        MediaPaused = 10,
    };
    Q_ENUM(MediaState)

    // How long the player may open the media, or play without moving on, before it counts as failed.
    static const int kStallTimeout = 15000;

    TimelineEntryVoiceMail(const Vorn::History::Record& record, Vorn::Contacts::IContact* contact,
        Vorn::Requests::RequestChannel* requests, QObject* parent);
    ~TimelineEntryVoiceMail() override;

    int getMediaState() const { return m_State; }
    qint64 getMediaPosition() const { return m_Position; }
    qint64 getMediaDuration() const { return m_Duration; }
    qint64 getMediaFileSize() const { return m_FileSize; }
    bool isMediaSeekable() const { return m_Seekable; }
    // The local copy of the recording; empty until fetched.
    QString mediaPath() const;
    // A name to offer when saving a copy.
    QString suggestedFileName() const;

    Q_INVOKABLE void downloadMedia();
    Q_INVOKABLE void loadMedia();
    Q_INVOKABLE void playMedia();
    Q_INVOKABLE void pauseMedia();
    Q_INVOKABLE void stopMedia();
    // Only while seekable, unless forced: a forced position waits for media still loading.
    Q_INVOKABLE void setMediaPosition(qint64 position, bool force = false);
    // The time at a fraction (0 to 1) of the media.
    Q_INVOKABLE qint64 timeAt(double fraction) const;
    // Where the pictures go: the list's video item, or the full-screen widget; null for none.
    Q_INVOKABLE void setVideoArea(QObject* item);
    Q_INVOKABLE void setFullScreenVideoArea(QObject* item);
    // A fax opens in the desktop's viewer once fetched; other media do nothing.
    Q_INVOKABLE void openFaxMessage();
    // A copy of the recording at path (fetched first when needed); MediaSaveFailed when that fails.
    Q_INVOKABLE void saveMedia(const QString& path);

signals:
    void mediaStateChanged();
    void mediaPositionChanged();
    void mediaDurationChanged();
    void mediaFileSizeChanged();
    void mediaSeekableChanged();
    void mediaPlaybackEnded();
    // A copy was written by saveMedia.
    void mediaSaved(const QString& path);

private:
    enum class Then { Nothing, Load, OpenFax };

    void setState(MediaState state);
    void setPosition(qint64 position);
    void setDuration(qint64 duration);
    void setSeekable(bool seekable);
    void onFetched();
    void onFetchFailed(int failure);
    void fail(MediaState state);
    void saveTo(const QString& path);
    void openFetchedFax();
    void onStalled();

    void cbMediaLoaded(qint64 duration, bool seekable) override;
    void cbPlaying() override;
    void cbPaused() override;
    void cbStopped() override;
    void cbEnded() override;
    void cbPositionChanged(qint64 position) override;
    void cbDurationChanged(qint64 duration) override;
    void cbSeekableChanged(bool seekable) override;
    void cbFailed(bool missingComponent) override;

    VoiceMailMedia* m_Media = nullptr;
    std::unique_ptr<Vorn::Media::Player> m_Player;
    QPointer<QObject> m_VideoArea;
    QTimer m_Stall;
    MediaState m_State = MediaNone;
    qint64 m_Position = 0;
    qint64 m_Duration = 0;
    qint64 m_FileSize = 0;
    bool m_Seekable = false;
    bool m_PlayWanted = false;
    qint64 m_PendingPosition = -1;
    Then m_AfterFetch = Then::Nothing;
    QString m_SavePath; // waiting for the fetch
    QString m_ServiceName; // of the recording, for its suffix
};

} // namespace Models
} // namespace Vorn
