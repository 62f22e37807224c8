#pragma once

#include <thread>

// Loads the font configuration on a worker thread while the start-up steps before the login window
// run. The login form's first text would otherwise parse the configuration files on the GUI thread,
// some 7 ms before the window can map. The font library is thread-safe and keeps the configuration
// for the process, so Qt's font database later finds it loaded.
//
// The library reads the environment and the locale: made only once the application object exists,
// since its creation sets the locale and the environment it needs; wait() before any text is laid out.
class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();

    void wait();

private:
    std::thread m_Thread;
};
