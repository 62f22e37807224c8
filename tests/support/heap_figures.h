#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QtGlobal>

#if defined(__SANITIZE_ADDRESS__)
#define ZARN_HEAP_FIGURES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARN_HEAP_FIGURES 1
#endif
#endif

#ifdef ZARN_HEAP_FIGURES
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>

// What a soak measures of the process under AddressSanitizer: the heap its allocator holds, and
// leaks found on demand. Without the sanitizers there is nothing to read: available() is false.
namespace HeapFigures {

inline constexpr bool available()
{
#ifdef ZARN_HEAP_FIGURES
    return true;
#else
    return false;
#endif
}

// Bytes allocated and not yet freed, once the objects waiting for a deferred delete are gone.
inline qint64 allocatedBytes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
#ifdef ZARN_HEAP_FIGURES
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return 0;
#endif
}

// Whether the leak checker runs at all: ASAN_OPTIONS can turn it off, and then an on-demand check
// finds nothing whatever leaked.
inline bool leakCheckEnabled()
{
#ifdef ZARN_HEAP_FIGURES
    return !qgetenv("ASAN_OPTIONS").contains("detect_leaks=0");
#else
    return false;
#endif
}

// Looks for leaks now (the report goes to standard error); true when none was found.
inline bool noLeaksNow()
{
#ifdef ZARN_HEAP_FIGURES
    return __lsan_do_recoverable_leak_check() == 0;
#else
    return true;
#endif
}

} // namespace HeapFigures
