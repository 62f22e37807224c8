/*
 * Passes its parent on to QWidget and adds no painting or state.
 */
#include "Widgets/level_indicator_widget.h"

namespace Widgets {

LevelIndicatorWidget::LevelIndicatorWidget(QWidget* parent)
    : QWidget(parent)
{
}

LevelIndicatorWidget::~LevelIndicatorWidget() = default;

} // namespace Widgets
