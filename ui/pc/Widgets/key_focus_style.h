#pragma once

#include <QProxyStyle>

class QWidget;

namespace Widgets {

// Frames a push button that has the keyboard focus once the keys are in use. Styles such as Fusion
// draw the focused button just as they draw a window's default button, so where a window has a
// default button the user cannot tell whether the keys are on it.
class KeyFocusStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit KeyFocusStyle(QStyle* base);

    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;

    // Gives the push buttons inside the window that frame. One style serves every window.
    static void applyToButtons(QWidget* window);
};

} // namespace Widgets
