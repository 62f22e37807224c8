#pragma once

// What the benchmarks read of the process's memory.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#include <sys/resource.h>

#include <initializer_list>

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
