/*
 * Declares a media player that reports to a listener, and the helper object through which a QML
 * output gives that player its surface. The helper works on the player's own QMediaPlayer, so the
 * two live and die together.
 */
#pragma once

#include "vorn/media/media_backend.h"

#include <QAbstractVideoSurface>
#include <QMediaPlayer>
#include <QPointer>

namespace Media {

// The source a QML VideoOutput reads: it hands over its surface, which the player then paints.
class SurfaceSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractVideoSurface* videoSurface READ videoSurface WRITE setVideoSurface)
public:
    // The player is not owned and must outlive this object.
    explicit SurfaceSource(QMediaPlayer* player);
    QAbstractVideoSurface* videoSurface() const { return m_Surface; }
    void setVideoSurface(QAbstractVideoSurface* surface);

private:
    QMediaPlayer* m_Player;
    // The surface belongs to the output; the pointer turns null when the surface is destroyed.
    QPointer<QAbstractVideoSurface> m_Surface;
};

// A player over QMediaPlayer, reporting to its listener.
class QtPlayer : public QObject, public Vorn::Media::Player
{
    Q_OBJECT
public:
    explicit QtPlayer(Vorn::Media::PlayerListener* listener);
    ~QtPlayer() override;

    void load(const QString& path) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setPosition(qint64 position) override;
    void setVideoOutput(QObject* output) override;

private:
    void onStatusChanged(QMediaPlayer::MediaStatus status);
    void onStateChanged(QMediaPlayer::State state);
    void onError(QMediaPlayer::Error error);
    void detachOutput();

    Vorn::Media::PlayerListener* m_Listener;
    // Must stay before m_Source, which is built with its address and has to be destroyed first.
    QMediaPlayer m_Player;
    SurfaceSource m_Source;
    // Not owned; reads null once the output is destroyed, so detachOutput() does not touch a dead
    // object.
    QPointer<QObject> m_Output;
    // Set by the first failure after a load(), cleared by the next load().
    bool m_Failed = false;
};

} // namespace Media
