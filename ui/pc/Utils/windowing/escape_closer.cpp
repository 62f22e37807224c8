#include "Utils/windowing/escape_closer.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace Utils {

QShortcut* closeOnEscape(QWidget* window)
{
    if (!window)
        return nullptr;
    // A window shortcut: the scenes of QML windows keep the keys no item took, so the key would not
    // reach the window as a plain key press.
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    return shortcut;
}

} // namespace Utils
