// Started by the crash handler of a program that has just crashed, and waited for while that
// process still exists:
//   ZarnCrashService --pid <pid> --signal <n> --crash-id <id> --crash-dir <dir>
// Writes "<dir>/<id>.dump": what can be read of the crashed process from outside, enough to place
// the addresses of a report later:
//   pid=<pid>
//   signal=<n>
//   program=<executable path>
//   threads=<thread names, comma separated>
//   [maps]
//   <the process's memory map, as the kernel gives it>
// Exits 0 when the dump is written, 1 when it could not be, 2 on a bad command line.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

namespace {

QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray threadNames(const QString& processDirectory)
{
    const QDir tasks(processDirectory + QStringLiteral("/task"));
    QByteArrayList names;
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& thread : threads)
        names.append(readProcFile(tasks.filePath(thread + QStringLiteral("/comm"))).trimmed());
    return names.join(',');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption pidOption(QStringLiteral("pid"), QString(), QStringLiteral("pid"));
    const QCommandLineOption signalOption(QStringLiteral("signal"), QString(), QStringLiteral("number"));
    const QCommandLineOption idOption(QStringLiteral("crash-id"), QString(), QStringLiteral("id"));
    const QCommandLineOption directoryOption(QStringLiteral("crash-dir"), QString(), QStringLiteral("directory"));
    parser.addOptions({pidOption, signalOption, idOption, directoryOption});

    static const QRegularExpression idPattern(QStringLiteral("^[0-9]+-[0-9]+$"));
    bool pidIsNumber = false;
    bool signalIsNumber = false;
    const bool parsed = parser.parse(application.arguments());
    const qint64 pid = parser.value(pidOption).toLongLong(&pidIsNumber);
    const int signalNumber = parser.value(signalOption).toInt(&signalIsNumber);
    if (!parsed || !pidIsNumber || pid <= 0 || !signalIsNumber || !parser.isSet(directoryOption)
        || !idPattern.match(parser.value(idOption)).hasMatch()) {
        std::fprintf(stderr, "ZarnCrashService: bad command line\n");
        return 2;
    }

    const QString process = QStringLiteral("/proc/%1").arg(pid);
    QByteArray dump;
    dump += "pid=" + QByteArray::number(pid) + '\n';
    dump += "signal=" + QByteArray::number(signalNumber) + '\n';
    dump += "program=" + QFile::encodeName(QFile::symLinkTarget(process + QStringLiteral("/exe"))) + '\n';
    dump += "threads=" + threadNames(process) + '\n';
    dump += "[maps]\n" + readProcFile(process + QStringLiteral("/maps"));

    const QDir directory(parser.value(directoryOption));
    QSaveFile file(directory.filePath(parser.value(idOption) + QStringLiteral(".dump")));
    if (!QDir().mkpath(directory.path()) || !file.open(QIODevice::WriteOnly) || file.write(dump) != dump.size()
        || !file.commit()) {
        std::fprintf(stderr, "ZarnCrashService: cannot write the dump\n");
        return 1;
    }
    return 0;
}
