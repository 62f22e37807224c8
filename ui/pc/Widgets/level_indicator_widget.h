#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace Widgets {

// A segmented level bar: green up to 70 % of its width, yellow to 90 %, red beyond, drawn as
// 3-pixel segments every 5 pixels.
class LevelIndicatorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LevelIndicatorWidget(QWidget* parent = nullptr);

    // The lengths in pixels of the coloured runs as last computed.
    int greenLength() const { return m_Green; }
    int yellowLength() const { return m_Yellow; }
    int redLength() const { return m_Red; }

public slots:
    // A level as a fraction of the bar (1.0 fills it).
    void onSignalLevelNormChanged(double value);
    // An absolute level, measured against the limit.
    void onSignalLevelAbsChanged(long abs_value);
    // The absolute level that fills the bar; 0 or less leaves the bar as it is.
    void onSignalLimitAbsChanged(long abs_limit);

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void drawSegments(QPainter& painter, int height, int start, int length, const QColor& colour);

private:
    int m_Limit = 100;
    int m_Level = 0;
    int m_Green = 0;
    int m_Yellow = 0;
    int m_Red = 0;
};

} // namespace Widgets
