#pragma once

#include "Widgets/Custom/video_preview.h"

#include <QSize>

namespace Vorn {
namespace Configuration {
class Config;
}
} // namespace Vorn

namespace Widgets {
namespace Custom {

// The remote party's video with the local preview in its bottom-right corner. Only what the
// communications window uses exists yet.
class VideoCall : public VideoPreview
{
    Q_OBJECT
public:
    VideoCall(const Vorn::Configuration::Config* config, QWidget* parent);
    ~VideoCall() override;

    bool previewVisible() const;
    void setPreviewVisible(bool visible);
    void fitPreview(const QSize& localVideoSize);

signals:
    void videoDoubleClicked();
    void videoEscapePressed();

private:
    VideoPreview* m_Preview;
};

} // namespace Custom
} // namespace Widgets
