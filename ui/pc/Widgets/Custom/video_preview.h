#pragma once

#include <QWidget>

namespace Widgets {
namespace Custom {

// A surface video frames are drawn on.
class VideoPreview : public QWidget
{
    Q_OBJECT
public:
    explicit VideoPreview(QWidget* parent = nullptr);
};

} // namespace Custom
} // namespace Widgets
