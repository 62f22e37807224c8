#pragma once

#include <QWidget>

namespace Widgets {

// The microphone level bar of the preferences form.
class LevelIndicatorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LevelIndicatorWidget(QWidget* parent = nullptr);
    ~LevelIndicatorWidget() override;
};

} // namespace Widgets
