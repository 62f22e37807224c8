#include "Widgets/level_indicator_widget.h"

#include <QPainter>

namespace Widgets {

namespace {

const double kGreenEnd = 0.7;
const double kYellowEnd = 0.9;
const int kSegmentWidth = 3;
const int kSegmentStep = 5;

} // namespace

LevelIndicatorWidget::LevelIndicatorWidget(QWidget* parent)
    : QWidget(parent)
{
}

void LevelIndicatorWidget::onSignalLevelNormChanged(double value)
{
    const double width = this->width();
    if (value <= kGreenEnd) {
        m_Green = int(width * value);
        m_Yellow = 0;
        m_Red = 0;
    } else if (value <= kYellowEnd) {
        m_Green = int(width * kGreenEnd);
        m_Yellow = int(width * (value - kGreenEnd));
        m_Red = 0;
    } else {
        m_Green = int(width * kGreenEnd);
        m_Yellow = int(width * (kYellowEnd - kGreenEnd));
        m_Red = int(width * (value - kYellowEnd));
    }
    update();
}

void LevelIndicatorWidget::onSignalLevelAbsChanged(long abs_value)
{
    m_Level = int(abs_value);
    if (m_Limit > 0)
        onSignalLevelNormChanged(double(m_Level) / double(m_Limit));
}

void LevelIndicatorWidget::onSignalLimitAbsChanged(long abs_limit)
{
    m_Limit = int(abs_limit);
    onSignalLevelAbsChanged(m_Level);
}

void LevelIndicatorWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int h = height();
    if (m_Green > 0)
        drawSegments(painter, h, 0, m_Green, Qt::darkGreen);
    if (m_Yellow > 0)
        drawSegments(painter, h, m_Green, m_Yellow, Qt::yellow);
    if (m_Red > 0)
        drawSegments(painter, h, m_Green + m_Yellow, m_Red, Qt::red);
}

void LevelIndicatorWidget::drawSegments(QPainter& painter, int height, int start, int length, const QColor& colour)
{
    painter.setBrush(QBrush(colour, Qt::SolidPattern));
    painter.setPen(QPen(colour));
    for (int x = start; x < start + length; x += kSegmentStep)
        painter.drawRect(QRect(x, 0, kSegmentWidth, height));
}

} // namespace Widgets
