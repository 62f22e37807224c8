#pragma once

#include <QSize>

class QWidget;

namespace Vorn {
namespace Configuration {
class Config;
}
} // namespace Vorn

namespace QML {

// The main window's size limits and its place, kept in the settings from one session to the next.
class MainWindowGeometry
{
public:
    // Wide enough for the active communications' configured call buttons, high enough for the
    // configured banner; config may be null.
    static QSize minimumSize(const Vorn::Configuration::Config* config);
    // A column: narrow, as high as the primary screen.
    static QSize maximumSize();
    // The stored place; nothing stored yet centres the window on the primary screen.
    static void restore(QWidget* window);
    static void store(const QWidget* window);
};

} // namespace QML
