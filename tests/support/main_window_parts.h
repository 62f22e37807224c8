#pragma once

#include "Utils/drag_drop/active_comms_drag_drop_handler.h"
#include "libqml/components/main_window.h"
#include "libqml/components/test_call.h"
#include "libqml/components/tool_windows.h"

// The parts of a main window that a test looks into and the window does not hand out: each is
// the window's one child of its type, found as such. window: any pointer to the MainWindow.
template <class Window> QML::ToolWindows* toolWindowsOf(const Window& window)
{
    return window->template findChild<QML::ToolWindows*>();
}

template <class Window> QML::TestCall* testCallOf(const Window& window)
{
    return window->template findChild<QML::TestCall*>();
}

// Null without a communications-session controller.
template <class Window> Utils::ActiveCommsDragDropHandler* activeCommsDropsOf(const Window& window)
{
    return window->template findChild<Utils::ActiveCommsDragDropHandler*>();
}
