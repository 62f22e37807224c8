#pragma once

// What the benchmarks read of the process's memory.

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <thread>

namespace Bench {

// The proportional set size of this process and of all its descendants (the web engine's processes),
// in kB: what the program costs the machine, shared pages split among their users.
struct TreePss
{
    long programKb = 0;
    long childrenKb = 0;
    long totalKb() const { return programKb + childrenKb; }
};

// excludedPid: a descendant counted with neither, and its own descendants (a test server).
inline TreePss processTreePss(qint64 excludedPid = 0)
{
    const QString excluded = QString::number(excludedPid);
    const QString self = QString::number(QCoreApplication::applicationPid());
    QHash<QString, QString> parents;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray text = stat.readAll();
            // After the command's closing parenthesis: the state, then the parent's id.
            parents.insert(pid, QString::fromLatin1(text.mid(text.lastIndexOf(')') + 2).split(' ').value(1)));
        }
    }
    TreePss pss;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        QString ancestor = it.key();
        while (!ancestor.isEmpty() && ancestor != self && ancestor != excluded && ancestor != QLatin1String("0"))
            ancestor = parents.value(ancestor);
        if (ancestor != self)
            continue;
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(it.key()));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                (it.key() == self ? pss.programKb : pss.childrenKb)
                    += line.mid(4).trimmed().split(' ').value(0).toLong();
        }
    }
    return pss;
}

// processTreePss read on a thread of its own while the event loop runs: the read walks every process's
// page tables (tens of milliseconds for the program under the sanitizers), which would otherwise stall the
// GUI thread and leave what it should have answered meanwhile to the next measured phase.
inline TreePss processTreePssAside(qint64 excludedPid = 0)
{
    TreePss pss;
    QEventLoop loop;
    std::thread reader([&] {
        pss = processTreePss(excludedPid);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    reader.join();
    return pss;
}

// The highest PSS of this process (programKb of processTreePss) from its making to stop(), read every
// intervalMs on a thread of its own, so that the readings take nothing from the GUI thread being measured.
class PeakPss
{
public:
    explicit PeakPss(int intervalMs)
    {
        m_Reader = std::thread([this, intervalMs] { read(intervalMs); });
    }
    ~PeakPss() { stop(); }
    PeakPss(const PeakPss&) = delete;
    PeakPss& operator=(const PeakPss&) = delete;

    // Ends the readings with one last; the highest read.
    long stop()
    {
        if (m_Reader.joinable()) {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Stopping = true;
            }
            m_Wake.notify_one();
            m_Reader.join();
        }
        return m_PeakKb;
    }

private:
    void read(int intervalMs)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            lock.unlock();
            const long kb = processTreePss().programKb;
            lock.lock();
            m_PeakKb = std::max(m_PeakKb, kb);
            if (m_Stopping)
                return;
            m_Wake.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return m_Stopping; });
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
    long m_PeakKb = 0;
    std::thread m_Reader;
};

// The sum of those lines of this process's /proc/self/smaps_rollup ("Pss:", ...), in kB; -1 when it cannot be read.
// Safe off the GUI thread.
inline long selfRollupKb(std::initializer_list<const char*> fields)
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    long kb = 0;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        for (const char* field : fields) {
            if (line.startsWith(field))
                kb += line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
        }
    }
    return kb;
}

// The proportional set size of this process alone, in kB.
inline long selfPssKb()
{
    return selfRollupKb({"Pss:"});
}

// The memory only this process maps (private clean and dirty pages), in kB: unlike PSS, it does not move with how
// many other processes of the machine map the same libraries.
inline long selfPrivateKb()
{
    return selfRollupKb({"Private_Clean:", "Private_Dirty:"});
}

// The process's peak resident memory so far, in kB.
inline long peakRssKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace Bench
