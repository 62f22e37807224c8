// Started by the crash handler of a program that has just crashed:
//   crashreporter --signal <n> --crash-id <id> --crash-dir <dir> --build-version <version>
//                 -- <restart executable> <restart arguments...>
// Writes the crash record "<dir>/<id>.json" and exits; it sends nothing anywhere:
//   {"time": "<UTC, ISO 8601>", "signal": n, "buildVersion": "...",
//    "restart": {"program": "...", "arguments": [...]}, "dump": "<id>.dump" (when the service wrote one)}
// Exits 0 when the record is written, 1 when it could not be, 2 on a bad command line.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

namespace {

bool writeRecord(const QString& path, const QJsonObject& record)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(record).toJson());
    return file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption signalOption(QStringLiteral("signal"), QString(), QStringLiteral("number"));
    const QCommandLineOption idOption(QStringLiteral("crash-id"), QString(), QStringLiteral("id"));
    const QCommandLineOption directoryOption(QStringLiteral("crash-dir"), QString(), QStringLiteral("directory"));
    const QCommandLineOption versionOption(QStringLiteral("build-version"), QString(), QStringLiteral("version"));
    parser.addOptions({signalOption, idOption, directoryOption, versionOption});

    // The id names the files; anything but "<digits>-<digits>" could point outside the directory.
    static const QRegularExpression idPattern(QStringLiteral("^[0-9]+-[0-9]+$"));
    bool signalIsNumber = false;
    if (!parser.parse(application.arguments()) || !parser.isSet(directoryOption)
        || !idPattern.match(parser.value(idOption)).hasMatch()) {
        std::fprintf(stderr, "crashreporter: bad command line\n");
        return 2;
    }
    const int signalNumber = parser.value(signalOption).toInt(&signalIsNumber);
    if (!signalIsNumber) {
        std::fprintf(stderr, "crashreporter: bad signal number\n");
        return 2;
    }

    const QDir directory(parser.value(directoryOption));
    const QString id = parser.value(idOption);
    QStringList restart = parser.positionalArguments();

    QJsonObject record;
    record.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    record.insert(QStringLiteral("signal"), signalNumber);
    record.insert(QStringLiteral("buildVersion"), parser.value(versionOption));
    QJsonObject restartCommand;
    restartCommand.insert(QStringLiteral("program"), restart.isEmpty() ? QString() : restart.takeFirst());
    restartCommand.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(restart));
    record.insert(QStringLiteral("restart"), restartCommand);
    const QString dumpName = id + QStringLiteral(".dump");
    if (directory.exists(dumpName))
        record.insert(QStringLiteral("dump"), dumpName);

    if (!QDir().mkpath(directory.path()) || !writeRecord(directory.filePath(id + QStringLiteral(".json")), record)) {
        std::fprintf(stderr, "crashreporter: cannot write the crash record\n");
        return 1;
    }
    return 0;
}
