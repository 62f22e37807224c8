#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QSizeF>

class QWidget;

namespace QML {

// The video of a voice mail in the history list. The in-list surface (video) is a QtMultimedia
// VideoOutput made from QML when the item is first shown, and the full-screen surface
// (fullScreenVideo) a video widget of the media back end made on first use, so that neither loads
// the media stack before a video mail is shown. The history entry plays into whichever it is given.
class VoiceMailVideo : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem* video READ video NOTIFY videoChanged)
    Q_PROPERTY(QObject* fullScreenVideo READ fullScreenVideo CONSTANT)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)

public:
    explicit VoiceMailVideo(QQuickItem* parent = nullptr);
    ~VoiceMailVideo() override;

    QQuickItem* video() const { return m_Video; }
    // Made on first use; null without the media back end.
    QObject* fullScreenVideo();
    // Width by height of the video; -1.0 while no size is known.
    double aspectRatio() const { return m_AspectRatio; }

public slots:
    void enterFullScreen();
    // Leaves full screen and forgets the video's size.
    void videoPlaybackEnded();
    void videoSizeChanged(QSizeF size);

signals:
    void aspectRatioChanged(double aspectRatio);
    void exitFullScreen();
    void spacePressed();
    void videoChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private slots:
    void onSourceRectChanged();

private:
    void createVideo();

    QPointer<QQuickItem> m_Video;
    QPointer<QWidget> m_FullScreen;
    double m_AspectRatio = -1.0;
};

} // namespace QML
