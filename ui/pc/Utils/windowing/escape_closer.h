#pragma once

class QShortcut;
class QWidget;

namespace Utils {

// Escape closes the window, unless the widget with the keyboard claims the key for itself (a field
// whose completion list is open, a full-screen video). The shortcut is the window's child.
QShortcut* closeOnEscape(QWidget* window);

} // namespace Utils
