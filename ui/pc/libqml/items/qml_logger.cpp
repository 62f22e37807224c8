/*
 * Carries log records through Qt's text messages: encode() writes a marker followed by JSON, and
 * logEncodedMessage() recognises the marker, decodes the fields into a Context, completes the
 * location from the Qt message and writes the record. Text without the marker is left to the
 * caller, who learns this from a false result. Both directions share the marker and field keys in
 * Constants, so changing one there affects both.
 */
#include "libqml/items/qml_logger.h"

#include "Utils/text/constants.h"
#include "zu/core/logging/logging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace QML {

namespace {

QString markedJson(const QVariantMap& fields)
{
    // Compact JSON keeps a record on one line, since line breaks inside values are escaped.
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(fields)).toJson(QJsonDocument::Compact);
    return Constants::QmlLogMarker + QString::fromUtf8(json);
}

// A number from the text outside the enumeration counts as no level, never as a stray enum value.
Logger::Level toLevel(int value)
{
    return value >= Logger::ETrace && value <= Logger::EUndefined ? static_cast<Logger::Level>(value)
                                                                  : Logger::EUndefined;
}

} // namespace

void Logger::Context::setLevel(Level level)
{
    // The error is only logged: EUndefined is still stored below, and getLevel() later answers
    // EInfo in its place.
    if (level == EUndefined)
        Zu::Core::Logging::ApacheLogger::write(__FILE__, __LINE__, Q_FUNC_INFO, Zu::Core::Logging::Error, "AppLogger",
            QStringLiteral("level != Logger::EUndefined failed"));
    m_Level = level;
}

Logger::Level Logger::Context::getLevel() const
{
    ZU_ASSERT_RETURN_VALUE(m_Level != Logger::EUndefined, Logger::EInfo);
    return m_Level;
}

void Logger::Context::fill(const QMessageLogContext* ctx)
{
    ZU_ASSERT_RETURN(ctx);
    // Each part is completed by itself, so a record with a file but no line keeps its file and
    // takes the line from ctx. A null ctx->file or ctx->function, usual in release builds, becomes
    // an empty array.
    if (m_File.isEmpty())
        m_File = QByteArray(ctx->file);
    if (m_Line == 0)
        m_Line = ctx->line;
    if (m_Function.isEmpty())
        m_Function = QByteArray(ctx->function);
}

Logger::Logger(QQuickItem* parent)
    : QQuickItem(parent)
{
}

QString Logger::encode(Level level, const QString& message) const
{
    return markedJson({{Constants::QmlLogLevel, int(level)}, {Constants::QmlLogMessage, message}});
}

QString Logger::encode(
    Level level, const QString& message, const QString& file, int line, const QString& function) const
{
    return markedJson({{Constants::QmlLogFile, file}, {Constants::QmlLogFunction, function},
        {Constants::QmlLogLevel, int(level)}, {Constants::QmlLogLine, line}, {Constants::QmlLogMessage, message}});
}

bool Logger::canDecode(const QString& message)
{
    return message.startsWith(Constants::QmlLogMarker, Qt::CaseSensitive);
}

Logger::Context Logger::decode(const QString& message)
{
    if (!canDecode(message)) {
        Zu::Core::Logging::preconditionFailed("canDecode( message )", true, __FILE__, __LINE__, Q_FUNC_INFO);
        return Context();
    }

    // The marker is ASCII, so its characters are also its bytes.
    const QByteArray json = message.toUtf8().mid(Constants::QmlLogMarker.size());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Broken JSON gives a blank record, not a failure: its message is empty and its level is
    // reported as EInfo.
    if (error.error != QJsonParseError::NoError)
        return Context();

    const QVariantMap fields = document.toVariant().toMap();
    Context context;
    // An absent key leaves the default, which fill() takes as missing. The short encode() relies
    // on this, as it sends no location.
    if (fields.contains(Constants::QmlLogLevel))
        context.setLevel(toLevel(fields.value(Constants::QmlLogLevel).toInt()));
    if (fields.contains(Constants::QmlLogMessage))
        context.setMessage(fields.value(Constants::QmlLogMessage).toString());
    if (fields.contains(Constants::QmlLogFile))
        context.setFile(fields.value(Constants::QmlLogFile).toString().toLatin1());
    if (fields.contains(Constants::QmlLogLine))
        context.setLine(fields.value(Constants::QmlLogLine).toInt());
    if (fields.contains(Constants::QmlLogFunction))
        context.setFunction(fields.value(Constants::QmlLogFunction).toString().toLatin1());
    return context;
}

bool Logger::logEncodedMessage(const QString& message, const QMessageLogContext* context)
{
    if (!canDecode(message))
        return false;

    Context record = decode(message);
    // fill() asserts a context, so without one the record keeps only the location it was encoded
    // with.
    if (context)
        record.fill(context);

    // write() takes raw pointers: the byte arrays must outlive the call.
    const QByteArray file = record.getFile();
    const QByteArray function = record.getFunction();
    const int level = record.getLevel();
    Zu::Core::Logging::ApacheLogger::write(
        file.constData(), record.getLine(), function.constData(), level, "QtLogger", record.getMessage());
    // Also true for a marked message whose JSON did not parse, since a blank record has been
    // written for it.
    return true;
}

} // namespace QML
