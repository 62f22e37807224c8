#pragma once

#include <thread>

// Loads the font configuration on a worker thread while the application object connects to the display.
// The first text the login window lays out would otherwise parse the configuration files on the GUI
// thread, some 7 ms before the window can map. The font library is thread-safe and keeps the
// configuration for the process, so Qt's font database later finds it loaded.
//
// Made first in main(); wait() ends the thread once the application object exists, before anything
// lays out text.
class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();

    void wait();

private:
    std::thread m_Thread;
};
