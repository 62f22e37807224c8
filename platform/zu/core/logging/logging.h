#pragma once

#include <QDebug>
#include <QString>

#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Zu {
namespace Core {
namespace Logging {

enum Level { Trace = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Fatal = 5 };

// One log record as the back end receives it.
struct Record
{
    QString file;
    int line = 0;
    QString function;
    int level = Info;
    QString logger;
    QString message;
};

// The base library's back end: routes records into log4cxx and manages its configuration.
// Nothing is written to disk until ReStart() has configured the back end. Every operation may be
// called from any thread; records are written one at a time. Log files are readable by their owner only.
class ApacheLogger
{
public:
    // Name of the configuration file that the installation ships and the start-up copies.
    static QString configurationFileName();

    // Copies the configuration file from the installation directory into the data directory;
    // later restarts read it from there. Returns false when the copy failed.
    static bool CopyLogConfiguration(const QString& installDir, const QString& dataDir);
    // (Re)reads the configuration and opens the log files; records before this go nowhere. With
    // logging switched off it only closes what is open, so no log file is written.
    static void ReStart();
    static void setLoggingEnabled(bool enabled);
    static bool isLoggingEnabled();
    // Stops writing, removes the log files under "logs" of the data directory and starts
    // again when keepLogging is set.
    static void clearLogs(bool keepLogging);
    static bool isStarted();
    // Runs hook once as the process exits, before log4cxx's own objects go; after the hooks no record
    // reaches log4cxx. What forwards other libraries' messages here goes in such a hook, so that a
    // message during exit never waits on a logger that is being torn down.
    static void runAtExit(void (*hook)());

    // Whether a record of that level and logger goes anywhere: to an observer, or to a started back
    // end whose configuration lets it through. Records that go nowhere are not even formatted.
    static bool isEnabledFor(int level, const char* logger);
    static void write(
        const char* file, int line, const char* function, int level, const char* logger, const QString& message);

    // Extra receivers of every record, whatever the configuration says (diagnostics, tests).
    using Observer = std::function<void(const Record&)>;
    static int addObserver(Observer observer);
    static void removeObserver(int handle);
};

// Builds one record from streamed values and writes it when it goes out of scope.
class Logger
{
public:
    Logger(const char* file, int line, const char* function, int level, const char* logger);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    template <typename T> Logger& operator<<(const T& value)
    {
        *m_Stream << value;
        return *this;
    }

private:
    const char* m_File;
    int m_Line;
    const char* m_Function;
    int m_Level;
    const char* m_Logger;
    QString m_Text;
    std::optional<QDebug> m_Stream;
};

// Turns a streamed record into a void expression, so that the logging macros can skip it whole.
struct Voidify
{
    void operator&(const Logger&) const { }
};

// Traces entry into and exit from a scope at level 0.
class CTraceScope
{
public:
    CTraceScope(const char* file, int line, const char* function, const char* logger = "AppLogger");
    ~CTraceScope();
    CTraceScope(const CTraceScope&) = delete;
    CTraceScope& operator=(const CTraceScope&) = delete;

private:
    const char* m_File;
    int m_Line;
    const char* m_Function;
    const char* m_Logger;
};

// "Assertion '<expression>' failed: <reason>" at level 4, followed by a backtrace. Never stops.
void assertionFailed(const char* expression, const char* reason, const char* file, int line, const char* function);

// "<expression> failed. Returning from failed assertion[ with return value]" at level 4.
void preconditionFailed(const char* expression, bool withValue, const char* file, int line, const char* function);

// "___connect<N>_check___ failed" at level 4 when a signal connection could not be made.
bool checkConnection(bool connected, int argumentCount, const char* file, int line, const char* function);

namespace Detail {

// Whether connect's arguments, the last of them a connection type that asks for a unique
// connection, name a connection that is there already: made again without the uniqueness it
// succeeds, and is taken back at once.
template <typename Tuple, std::size_t... Index> bool madeAlready(const Tuple& args, std::index_sequence<Index...>)
{
    const auto type = Qt::ConnectionType(std::get<sizeof...(Index)>(args) & ~Qt::UniqueConnection);
    const QMetaObject::Connection again = QObject::connect(std::get<Index>(args)..., type);
    return again && QObject::disconnect(again);
}

} // namespace Detail

// QObject::connect, logging a connection that could not be made. A unique connection that exists
// already is no failure: connect returns no connection for it, as Qt does, and nothing is logged.
template <typename... Args>
QMetaObject::Connection checkedConnect(const char* file, int line, const char* function, Args&&... args)
{
    QMetaObject::Connection connection = QObject::connect(args...);
    constexpr std::size_t last = sizeof...(Args) - 1;
    using Last = std::decay_t<std::tuple_element_t<last, std::tuple<Args...>>>;
    if constexpr (std::is_same_v<Last, Qt::ConnectionType>) {
        const auto all = std::forward_as_tuple(args...);
        if (!connection && (std::get<last>(all) & Qt::UniqueConnection)
            && Detail::madeAlready(all, std::make_index_sequence<last>()))
            return connection;
    }
    checkConnection(bool(connection), int(sizeof...(Args)), file, line, function);
    return connection;
}

} // namespace Logging
} // namespace Core
} // namespace Zu

// The streamed values are evaluated only when the record goes somewhere.
#define ZU_LOG_NAMED(level, name)                                                                                      \
    !::Zu::Core::Logging::ApacheLogger::isEnabledFor((level), (name)) ? (void)0                                        \
                                                                      : ::Zu::Core::Logging::Voidify()                 \
            & ::Zu::Core::Logging::Logger(__FILE__, __LINE__, Q_FUNC_INFO, (level), (name))
#define ZU_LOG(level) ZU_LOG_NAMED(level, "AppLogger")
#define ZU_LOG_TRACE ZU_LOG(::Zu::Core::Logging::Trace)
#define ZU_LOG_DEBUG ZU_LOG(::Zu::Core::Logging::Debug)
#define ZU_LOG_INFO ZU_LOG(::Zu::Core::Logging::Info)
#define ZU_LOG_WARNING ZU_LOG(::Zu::Core::Logging::Warning)
#define ZU_LOG_ERROR ZU_LOG(::Zu::Core::Logging::Error)
#define ZU_LOG_FATAL ZU_LOG(::Zu::Core::Logging::Fatal)

#define ZU_TRACE_SCOPE ::Zu::Core::Logging::CTraceScope zuTraceScope_(__FILE__, __LINE__, Q_FUNC_INFO)

#define ZU_ASSERT(expression, reason)                                                                                  \
    do {                                                                                                               \
        if (!(expression))                                                                                             \
            ::Zu::Core::Logging::assertionFailed(#expression, reason, __FILE__, __LINE__, Q_FUNC_INFO);                \
    } while (false)

#define ZU_ASSERT_RETURN(expression)                                                                                   \
    do {                                                                                                               \
        if (!(expression)) {                                                                                           \
            ::Zu::Core::Logging::preconditionFailed(#expression, false, __FILE__, __LINE__, Q_FUNC_INFO);              \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

#define ZU_ASSERT_RETURN_VALUE(expression, value)                                                                      \
    do {                                                                                                               \
        if (!(expression)) {                                                                                           \
            ::Zu::Core::Logging::preconditionFailed(#expression, true, __FILE__, __LINE__, Q_FUNC_INFO);               \
            return (value);                                                                                            \
        }                                                                                                              \
    } while (false)

// QObject::connect with the failure record; the tag counts connect's arguments.
#define ZU_CONNECT(...) ::Zu::Core::Logging::checkedConnect(__FILE__, __LINE__, Q_FUNC_INFO, __VA_ARGS__)
