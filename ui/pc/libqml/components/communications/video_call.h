#pragma once

#include "Widgets/Custom/video_preview.h"

#include <QSize>

namespace Vorn {
namespace Configuration {
class Config;
}
} // namespace Vorn

namespace QML {
namespace Communications {

// The video pane of the communications window: the remote party's pictures fill it, the own
// camera's preview sits in a small box in its bottom-right corner. Double click and Escape ask the
// window to enter or leave full screen.
class VideoCall : public Widgets::Custom::VideoPreview
{
    Q_OBJECT
public:
    static constexpr int PreviewWidth = 96;
    static constexpr int PreviewHeight = 72;
    static constexpr int Margin = 10;

    VideoCall(const Vorn::Configuration::Config* config, QWidget* parent);
    ~VideoCall() override;

    // The window ids the call draws into.
    QVariant remoteWindowId() const { return windowId(); }
    QVariant previewWindowId() const;
    bool previewVisible() const;
    void setPreviewVisible(bool visible);
    Widgets::Custom::VideoPreview* preview() const { return m_Preview; }
    // Fits the preview box to the camera's picture size, keeping its shape; a size without area
    // changes nothing.
    void fitPreview(const QSize& videoSize);

    // The preview's size for a camera picture size: within 96 x 72, its shape kept; invalid for a
    // size without area.
    static QSize previewSizeFor(const QSize& videoSize);

signals:
    void videoDoubleClicked();
    void videoEscapePressed();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Widgets::Custom::VideoPreview* m_Preview; // a child
};

} // namespace Communications
} // namespace QML
