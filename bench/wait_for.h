#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace Bench {

// Runs the event loop until done() holds; false once timeoutMs have passed.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace Bench
