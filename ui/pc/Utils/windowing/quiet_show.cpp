#include "Utils/windowing/quiet_show.h"

#include <QApplication>
#include <QWidget>

namespace Utils {

void showWithoutKeyboard(QWidget* window)
{
    if (!window)
        return;
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    QApplication::alert(window, 0);
}

} // namespace Utils
