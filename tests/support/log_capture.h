#pragma once

#include "zu/core/logging/logging.h"

#include <QList>

// Collects every log record written while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QList<Zu::Core::Logging::Record>& records() const { return m_Records; }
    // Records at the given level, or all of them for level -1.
    QStringList messages(int level = -1) const;
    int count(int level, const QString& message) const;
    void clear() { m_Records.clear(); }

private:
    int m_Handle;
    QList<Zu::Core::Logging::Record> m_Records;
};
