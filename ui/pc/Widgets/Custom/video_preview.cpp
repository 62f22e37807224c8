#include "Widgets/Custom/video_preview.h"

namespace Widgets {
namespace Custom {

VideoPreview::VideoPreview(QWidget* parent)
    : QWidget(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

} // namespace Custom
} // namespace Widgets
