#pragma once

class QWidget;

namespace Widgets {
namespace Notifications {
class Notification;
}
} // namespace Widgets

namespace Utils {

// Shows a window that comes by itself (a share invitation, a presence request, a call an add-in
// placed, the other party's wish to add video) without taking the keyboard from the window the
// user types in: the desktop is asked not to focus it, and it comes forward and flashes in the task
// bar. What announces it (a popup), a click on it or the user's own command activates it.
void showWithoutKeyboard(QWidget* window);

// The same, with the notice that says the window is there: a click on the notice brings the window
// with the keyboard. A null notice (no popups to show it in) leaves only the flashing.
void showWithoutKeyboard(QWidget* window, Widgets::Notifications::Notification* notice);

} // namespace Utils
