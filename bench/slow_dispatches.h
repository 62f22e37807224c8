#pragma once

// Where the GUI thread's long answers go: every event delivered on it, timed in wall time and in the thread's
// own processor time, so that the program's work can be told apart from the machine not running it. A span
// runs from one event's delivery to the next thing the loop does (the next event, waking, going to sleep):
// work done inside an event without delivering another counts with it. Sleeping spans are not kept.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMetaEnum>
#include <QObject>
#include <QString>
#include <QThread>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Bench {

class SlowDispatches : public QObject
{
public:
    struct Span
    {
        double atS = 0; // since start()
        double wallMs = 0;
        double cpuMs = 0;
        long involuntarySwitches = 0;
        QString what;
    };

    explicit SlowDispatches(double thresholdMs)
        : m_ThresholdMs(thresholdMs)
    {
        QCoreApplication::instance()->installEventFilter(this);
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { open(QStringLiteral("(awake)")); });
        connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { open(QStringLiteral("(asleep)")); });
        m_Clock.start();
        open(QStringLiteral("(start)"));
    }

    ~SlowDispatches() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }

    double seconds() const { return m_Clock.nsecsElapsed() / 1e9; }
    const std::vector<Span>& spans() const { return m_Spans; }

    // This thread's processor time, and its time spent runnable but waiting for a processor, in ns.
    static qint64 threadCpuNs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    static qint64 threadWaitNs()
    {
        QFile file(QStringLiteral("/proc/thread-self/schedstat"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(1).toLongLong() : 0;
    }

    void print(double fromS, double toS) const
    {
        std::printf("slow spans (over %.0f ms) between %.1f s and %.1f s; 0 s is %.6f s of the monotonic clock:\n",
            m_ThresholdMs, fromS, toS, m_Clock.msecsSinceReference() / 1e3);
        for (const Span& span : m_Spans) {
            if (span.atS >= fromS && span.atS <= toS && span.wallMs >= m_ThresholdMs)
                std::printf("  span at %7.2f s wall %6.1f ms cpu %6.1f ms invol %ld  %s\n", span.atS, span.wallMs,
                    span.cpuMs, span.involuntarySwitches, qPrintable(span.what));
        }
        std::fflush(stdout);
    }

    // The GUI thread's processor time between two moments, summed by what it was delivering, the most first.
    void printBusiest(double fromS, double toS, int count) const
    {
        QHash<QString, QPair<double, int>> byWhat;
        for (const Span& span : m_Spans) {
            if (span.atS >= fromS && span.atS <= toS) {
                byWhat[span.what].first += span.cpuMs;
                ++byWhat[span.what].second;
            }
        }
        QList<QPair<double, QString>> busiest;
        for (auto it = byWhat.cbegin(); it != byWhat.cend(); ++it)
            busiest.append({it->first, QStringLiteral("%1 x%2").arg(it.key()).arg(it->second)});
        std::sort(busiest.begin(), busiest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (int i = 0; i < qMin(count, int(busiest.size())); ++i)
            std::printf("      cpu %5.1f ms  %s\n", busiest.at(i).first, qPrintable(busiest.at(i).second));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (QThread::currentThread() != thread())
            return false;
        QString what = QString::fromLatin1(eventName(event->type()));
        what += QLatin1Char(' ');
        what += QString::fromLatin1(watched->metaObject()->className());
        if (!watched->objectName().isEmpty())
            what += QLatin1Char('"') + watched->objectName() + QLatin1Char('"');
        if (QObject* parent = watched->parent()) {
            what += QLatin1String(" in ") + QString::fromLatin1(parent->metaObject()->className());
            if (QObject* grand = parent->parent())
                what += QLatin1String(" in ") + QString::fromLatin1(grand->metaObject()->className());
        }
        open(what);
        return false;
    }

private:
    static const char* eventName(QEvent::Type type)
    {
        static const QMetaEnum names = QMetaEnum::fromType<QEvent::Type>();
        const char* name = names.valueToKey(type);
        return name ? name : "user";
    }

    static long involuntary()
    {
        rusage usage {};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_nivcsw;
    }

    void close()
    {
        const qint64 wall = m_Clock.nsecsElapsed();
        const double wallMs = (wall - m_SpanWall) / 1e6;
        if (m_SpanWhat == QLatin1String("(asleep)"))
            return;
        // Every span of a millisecond's work or more, for printBusiest().
        const double cpuMs = (threadCpuNs() - m_SpanCpu) / 1e6;
        if (wallMs >= m_ThresholdMs || cpuMs >= 1)
            m_Spans.push_back({m_SpanWall / 1e9, wallMs, cpuMs, involuntary() - m_SpanSwitches, m_SpanWhat});
    }

    void open(const QString& what)
    {
        close();
        m_SpanWhat = what;
        m_SpanWall = m_Clock.nsecsElapsed();
        m_SpanCpu = threadCpuNs();
        m_SpanSwitches = involuntary();
    }

    double m_ThresholdMs;
    QElapsedTimer m_Clock;
    QString m_SpanWhat;
    qint64 m_SpanWall = 0;
    qint64 m_SpanCpu = 0;
    long m_SpanSwitches = 0;
    std::vector<Span> m_Spans;
};

} // namespace Bench
