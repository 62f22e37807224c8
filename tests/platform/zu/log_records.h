#pragma once

#include "support/log_capture.h"

#include <QStringList>

// Compact forms of captured records for comparing whole sequences: "<level>|<message>", and
// "backtrace" for the stack dumps, whose text depends on the build.
inline QStringList recordTexts(const LogCapture& capture)
{
    QStringList texts;
    for (const auto& record : capture.records()) {
        if (record.level == Zu::Core::Logging::Debug && record.message.startsWith(QLatin1String("Backtrace:")))
            texts.append(QStringLiteral("backtrace"));
        else
            texts.append(QString::number(record.level) + QLatin1Char('|') + record.message);
    }
    return texts;
}

// An address as the logger writes it.
inline QString addressText(const void* address)
{
    return QStringLiteral("0x%1").arg(quintptr(address), 0, 16);
}

// Fills the "{name}" placeholders of expected records.
inline QStringList expandRecords(QStringList texts, const QList<QPair<QString, QString>>& values)
{
    for (QString& text : texts)
        for (const auto& value : values)
            text.replace(QLatin1Char('{') + value.first + QLatin1Char('}'), value.second);
    return texts;
}
