#include "qt_message_handler.h"

#include "libqml/items/qml_logger.h"
#include "zu/core/logging/logging.h"

#include <cstdlib>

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
    // QML records carry their own file, line and level; the bridge writes those itself.
    if (QML::Logger::logEncodedMessage(text, &context)) {
        if (type == QtFatalMsg)
            std::abort();
        return;
    }
    const int level = logLevelOfQtMessage(type);
    if (level >= 0)
        Zu::Core::Logging::ApacheLogger::write(context.file ? context.file : "", context.line,
            context.function ? context.function : "", level, "QtLogger", text);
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
