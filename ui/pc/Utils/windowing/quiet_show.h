#pragma once

class QWidget;

namespace Utils {

// Shows a window that comes by itself (a share invitation, a presence request, a call an add-in
// placed) without taking the keyboard from the window the user types in: the desktop is asked not
// to focus it, and it comes forward and flashes in the task bar. What announces it (a popup), a
// click on it or the user's own command activates it.
void showWithoutKeyboard(QWidget* window);

} // namespace Utils
