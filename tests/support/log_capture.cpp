/*
 * Registers an observer with the logger and copies each record it is handed into a list, which can
 * then be searched by level and exact text until the object goes.
 */
#include "support/log_capture.h"

#include <QStringList>

LogCapture::LogCapture()
    : m_Handle(Zu::Core::Logging::ApacheLogger::addObserver(
        [this](const Zu::Core::Logging::Record& record) { m_Records.append(record); }))
{
}

LogCapture::~LogCapture()
{
    // The observer captured this object's address, so it is removed before m_Records is destroyed.
    Zu::Core::Logging::ApacheLogger::removeObserver(m_Handle);
}

QStringList LogCapture::messages(int level) const
{
    QStringList result;
    for (const auto& record : m_Records)
        if (level < 0 || record.level == level)
            result.append(record.message);
    return result;
}

int LogCapture::count(int level, const QString& message) const
{
    return messages(level).count(message);
}
