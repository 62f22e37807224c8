/*
 * A video surface that carries a second one as its child, each registered separately.
 */
#include "Widgets/Custom/video_call.h"

namespace Widgets {
namespace Custom {

VideoCall::VideoCall(const Vorn::Configuration::Config* config, QWidget* parent)
    : VideoPreview(parent)
    , m_Preview(new VideoPreview(this))
{
    Q_UNUSED(config)
}

VideoCall::~VideoCall()
{
    delete m_Preview;
}

bool VideoCall::previewVisible() const
{
    // Relative to this widget, so the answer holds while the call itself is hidden.
    return m_Preview && m_Preview->isVisibleTo(this);
}

void VideoCall::setPreviewVisible(bool visible)
{
    m_Preview->setVisible(visible);
}

void VideoCall::fitPreview(const QSize& localVideoSize)
{
    Q_UNUSED(localVideoSize)
}

} // namespace Custom
} // namespace Widgets
