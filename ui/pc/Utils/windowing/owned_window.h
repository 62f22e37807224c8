#pragma once

#include <QPointer>

namespace Utils {

// Owns a top-level window that may also end by itself (a window deletes itself when it is closed,
// the main window when its session closes): a guarded pointer that deletes the window still there
// when it goes. Its place among the owner's members fixes when the window goes.
template <typename T> class OwnedWindow
{
public:
    OwnedWindow() = default;
    ~OwnedWindow() { reset(); }
    OwnedWindow(const OwnedWindow&) = delete;
    OwnedWindow& operator=(const OwnedWindow&) = delete;

    // Null once the window is gone or dismissed.
    T* get() const { return m_Dismissed ? nullptr : m_Window.data(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Deletes the window held, a dismissed one too, and holds window instead.
    void reset(T* window = nullptr)
    {
        T* old = m_Window.data();
        m_Window = window;
        m_Dismissed = false;
        delete old;
    }

    // Hides the window now and deletes it once control is back in the event loop, since handlers
    // of its own scene or menus may still be running. It reads as null from here on; should the
    // owner go before the event loop gets there, the window goes with it.
    void dismiss()
    {
        if (!get())
            return;
        m_Dismissed = true;
        m_Window->hide();
        m_Window->deleteLater();
    }

private:
    QPointer<T> m_Window;
    bool m_Dismissed = false;
};

} // namespace Utils
