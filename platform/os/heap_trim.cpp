/*
 * Emits aboutToTrim() and then, with glibc, trims the heap once DelayMs has passed since the last
 * request(), which restarts the timer.
 */
#include "os/heap_trim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Os {

HeapTrim::HeapTrim(QObject* parent)
    : QObject(parent)
{
    m_Timer.setSingleShot(true);
    m_Timer.setInterval(DelayMs);
    connect(&m_Timer, &QTimer::timeout, this, [this] {
        emit aboutToTrim();
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}

} // namespace Os
