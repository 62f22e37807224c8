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

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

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

// Looks for leaks now and returns the bytes found leaked, 0 for none; the report's summary goes to
// standard error. While a QML engine lives, what only its script heap holds (objects made by its
// scenes, strings of its bindings) reads as leaked: the heap is mapped memory the checker does not
// search. A long-running test compares two such readings: a leak of the program's grows.
inline qint64 leakedBytesNow()
{
#ifdef ZARN_HEAP_FIGURES
    QTemporaryFile report(QDir::tempPath() + QStringLiteral("/leak-check-XXXXXX.txt"));
    report.setAutoRemove(false);
    if (!report.open())
        return -1;
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(report.handle(), STDERR_FILENO);
    const int found = __lsan_do_recoverable_leak_check();
    dup2(saved, STDERR_FILENO);
    close(saved);
    if (!found)
        return 0;
    report.seek(0);
    const QString text = QString::fromLocal8Bit(report.readAll());
    static const QRegularExpression summary(QStringLiteral("SUMMARY: \\w+: (\\d+) byte\\(s\\) leaked[^\\n]*"));
    const QRegularExpressionMatch match = summary.match(text);
    std::fprintf(stderr, "%s\n", qPrintable(match.captured(0)));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
#else
    return 0;
#endif
}

} // namespace HeapFigures
