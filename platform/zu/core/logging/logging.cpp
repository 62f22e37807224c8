#include "zu/core/logging/logging.h"

#include "zu/core/backtrace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <log4cxx/fileappender.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/spi/location/locationinfo.h>

namespace Zu {
namespace Core {
namespace Logging {

namespace {

// Every member is read and written under the lock: records come from any thread, while the GUI
// thread restarts the back end or a test adds an observer.
struct BackEnd
{
    std::recursive_mutex lock;
    QString configurationDir;
    bool started = false;
    bool enabled = true;
    // Set at process exit: nothing reaches log4cxx any more, whose own objects are going.
    bool closed = false;
    int nextObserver = 1;
    QMap<int, ApacheLogger::Observer> observers;
    QList<void (*)()> exitHooks;
    // The loggers asked for so far, by name: log4cxx finds one by name under a lock of its own and
    // with a string made for the look-up, while a record that goes nowhere (trace records of every
    // window event) is to cost next to nothing. A reconfiguration keeps the loggers.
    std::vector<std::pair<std::string, log4cxx::LoggerPtr>> loggers;
};

// Never destroyed: a thread may still write while the process exits.
BackEnd& backEnd()
{
    static BackEnd* instance = new BackEnd;
    return *instance;
}

using Lock = std::lock_guard<std::recursive_mutex>;

const log4cxx::LoggerPtr& loggerNamed(BackEnd& state, const char* name)
{
    for (const auto& known : state.loggers) {
        if (known.first == name)
            return known.second;
    }
    state.loggers.emplace_back(name, log4cxx::Logger::getLogger(name));
    return state.loggers.back().second;
}

log4cxx::LevelPtr toLog4cxx(int level)
{
    switch (level) {
    case Trace:
        return log4cxx::Level::getTrace();
    case Debug:
        return log4cxx::Level::getDebug();
    case Info:
        return log4cxx::Level::getInfo();
    case Warning:
        return log4cxx::Level::getWarn();
    case Error:
        return log4cxx::Level::getError();
    default:
        return log4cxx::Level::getFatal();
    }
}

const char* shortName(const char* file)
{
    const char* slash = std::strrchr(file, '/');
    return slash ? slash + 1 : file;
}

void stopBackEnd()
{
    if (backEnd().started)
        log4cxx::LogManager::resetConfiguration();
    backEnd().started = false;
}

// The log holds what the user did and with whom: only the user may read it.
void makeLogFilesPrivate()
{
    log4cxx::LoggerList loggers = log4cxx::LogManager::getCurrentLoggers();
    loggers.push_back(log4cxx::Logger::getRootLogger());
    for (const log4cxx::LoggerPtr& logger : loggers) {
        for (const log4cxx::AppenderPtr& appender : logger->getAllAppenders()) {
            const auto file = log4cxx::cast<log4cxx::FileAppender>(appender);
            if (!file || file->getFile().empty())
                continue;
            const QString path = QString::fromStdString(file->getFile());
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            // A file that rolls over is made again with the user's default mode: its folder keeps it private.
            QFile::setPermissions(
                QFileInfo(path).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
}

void runExitHooks()
{
    BackEnd& state = backEnd();
    QList<void (*)()> hooks;
    {
        const Lock lock(state.lock);
        hooks = state.exitHooks;
    }
    for (auto hook : hooks)
        hook();
    const Lock lock(state.lock);
    state.closed = true;
    state.started = false;
}

} // namespace

QString ApacheLogger::configurationFileName()
{
    return QStringLiteral("log4cxx.properties");
}

bool ApacheLogger::CopyLogConfiguration(const QString& installDir, const QString& dataDir)
{
    const QString source = QDir(installDir).filePath(configurationFileName());
    const QString target = QDir(dataDir).filePath(configurationFileName());
    {
        const Lock lock(backEnd().lock);
        backEnd().configurationDir = dataDir;
    }
    if (!QFileInfo::exists(source))
        return false;
    // Running from the data directory itself: the configuration is already in place.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source, target);
}

void ApacheLogger::ReStart()
{
    const Lock lock(backEnd().lock);
    stopBackEnd();
    if (!backEnd().enabled || backEnd().closed)
        return;
    const QString dir = backEnd().configurationDir.isEmpty() ? QDir::currentPath() : backEnd().configurationDir;
    const QString file = QDir(dir).filePath(configurationFileName());
    if (!QFileInfo::exists(file))
        return;
    log4cxx::PropertyConfigurator::configure(log4cxx::File(QFile::encodeName(file).toStdString()));
    makeLogFilesPrivate();
    backEnd().started = true;
}

void ApacheLogger::clearLogs(bool keepLogging)
{
    const Lock lock(backEnd().lock);
    stopBackEnd();
    QDirIterator it(QStringLiteral("logs"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::remove(it.next());
    if (keepLogging)
        ReStart();
}

void ApacheLogger::setLoggingEnabled(bool enabled)
{
    const Lock lock(backEnd().lock);
    backEnd().enabled = enabled;
}

bool ApacheLogger::isLoggingEnabled()
{
    const Lock lock(backEnd().lock);
    return backEnd().enabled;
}

bool ApacheLogger::isStarted()
{
    const Lock lock(backEnd().lock);
    return backEnd().started;
}

void ApacheLogger::runAtExit(void (*hook)())
{
    BackEnd& state = backEnd();
    const Lock lock(state.lock);
    if (state.exitHooks.contains(hook))
        return;
    if (state.exitHooks.isEmpty()) {
        // log4cxx's objects are made now, so that the exit handlers run this before they go.
        log4cxx::LogManager::getLoggerRepository();
        log4cxx::Logger::getRootLogger();
        std::atexit(runExitHooks);
    }
    state.exitHooks.append(hook);
}

bool ApacheLogger::isEnabledFor(int level, const char* logger)
{
    BackEnd& state = backEnd();
    const Lock lock(state.lock);
    if (!state.observers.isEmpty())
        return true;
    return state.started && loggerNamed(state, logger)->isEnabledFor(toLog4cxx(level));
}

void ApacheLogger::write(
    const char* file, int line, const char* function, int level, const char* logger, const QString& message)
{
    BackEnd& state = backEnd();
    // One record at a time, in full: the records of several threads never mix.
    const Lock lock(state.lock);
    if (!state.observers.isEmpty()) {
        const Record record {
            QString::fromUtf8(file), line, QString::fromUtf8(function), level, QString::fromLatin1(logger), message};
        // Observers may remove themselves while being called.
        const auto observers = state.observers;
        for (const auto& observer : observers)
            observer(record);
    }
    if (!state.started)
        return;
    const log4cxx::LoggerPtr target = loggerNamed(state, logger);
    const log4cxx::LevelPtr log4cxxLevel = toLog4cxx(level);
    // As a wide string: a narrow one is decoded with the locale's charset, which loses non-ASCII text under "C".
    if (target->isEnabledFor(log4cxxLevel))
        target->forcedLog(
            log4cxxLevel, message.toStdWString(), log4cxx::spi::LocationInfo(file, shortName(file), function, line));
}

int ApacheLogger::addObserver(Observer observer)
{
    const Lock lock(backEnd().lock);
    const int handle = backEnd().nextObserver++;
    backEnd().observers.insert(handle, std::move(observer));
    return handle;
}

void ApacheLogger::removeObserver(int handle)
{
    const Lock lock(backEnd().lock);
    backEnd().observers.remove(handle);
}

Logger::Logger(const char* file, int line, const char* function, int level, const char* logger)
    : m_File(file)
    , m_Line(line)
    , m_Function(function)
    , m_Level(level)
    , m_Logger(logger)
{
    m_Stream.emplace(&m_Text);
    m_Stream->nospace().noquote();
}

Logger::~Logger()
{
    m_Stream.reset();
    ApacheLogger::write(m_File, m_Line, m_Function, m_Level, m_Logger, m_Text);
}

CTraceScope::CTraceScope(const char* file, int line, const char* function, const char* logger)
    : m_File(file)
    , m_Line(line)
    , m_Function(function)
    , m_Logger(logger)
{
    ApacheLogger::write(m_File, m_Line, m_Function, Trace, m_Logger, QStringLiteral("Enter"));
}

CTraceScope::~CTraceScope()
{
    ApacheLogger::write(m_File, m_Line, m_Function, Trace, m_Logger, QStringLiteral("Exit"));
}

void assertionFailed(const char* expression, const char* reason, const char* file, int line, const char* function)
{
    ApacheLogger::write(file, line, function, Error, "AppLogger",
        QStringLiteral("Assertion '%1' failed: %2").arg(QLatin1String(expression), QLatin1String(reason)));
    do_backtrace();
}

void preconditionFailed(const char* expression, bool withValue, const char* file, int line, const char* function)
{
    ApacheLogger::write(file, line, function, Error, "AppLogger",
        QLatin1String(expression)
            + (withValue ? QLatin1String(" failed. Returning from failed assertion with return value")
                         : QLatin1String(" failed. Returning from failed assertion")));
}

bool checkConnection(bool connected, int argumentCount, const char* file, int line, const char* function)
{
    if (!connected)
        ApacheLogger::write(file, line, function, Error, "AppLogger",
            QStringLiteral("___connect%1_check___ failed").arg(argumentCount));
    return connected;
}

} // namespace Logging
} // namespace Core
} // namespace Zu
