#include "qt_message_handler.h"

#include "libqml/items/qml_logger.h"
#include "zu/core/logging/logging.h"

#include <cstdlib>
#include <cstring>

namespace {

// The web engine writes a page's console under this category, with the page's script address as
// the file: the page's own text, never a record of the program.
bool fromWebPage(const QMessageLogContext& context)
{
    return context.category && std::strcmp(context.category, "js") == 0;
}

// A page's text stays on its record's line, so that it cannot pass for records of its own in the file.
QString oneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    line.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return line;
}

} // namespace

int logLevelOfQtMessage(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        return Zu::Core::Logging::Info;
    case QtWarningMsg:
        return Zu::Core::Logging::Warning;
    case QtCriticalMsg:
        return Zu::Core::Logging::Error;
    case QtFatalMsg:
        return Zu::Core::Logging::Fatal;
    default:
        return -1;
    }
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const bool webPage = fromWebPage(context);
    // QML records carry their own file, line and level; the bridge writes those itself.
    if (!webPage && QML::Logger::logEncodedMessage(text, &context)) {
        if (type == QtFatalMsg)
            std::abort();
        return;
    }
    const int level = logLevelOfQtMessage(type);
    if (level >= 0)
        Zu::Core::Logging::ApacheLogger::write(context.file ? context.file : "", context.line,
            context.function ? context.function : "", level, "QtLogger", webPage ? oneLine(text) : text);
    if (type == QtFatalMsg)
        std::abort();
}

void installQtMessageHandler()
{
    qInstallMessageHandler(qtMessageHandler);
    Zu::Core::Logging::ApacheLogger::runAtExit(removeQtMessageHandler);
}

void removeQtMessageHandler()
{
    // A handler installed after ours stays.
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    if (previous != qtMessageHandler)
        qInstallMessageHandler(previous);
}
