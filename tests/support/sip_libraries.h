#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

// The file names of the shared libraries mapped into this process that belong to the SIP back end:
// its plugin and liblinphone with the stack below it. A program that has not signed in to SIP maps none.
inline QStringList mappedSipLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no maps>")};
    QStringList names;
    static const QRegularExpression sip(
        QStringLiteral("/(lib(?:zarn_sip|zarn_vorn_sip|linphone|mediastreamer|ortp|belle-sip)[^/]*\\.so[.0-9]*)$"));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QRegularExpressionMatch match = sip.match(QString::fromUtf8(line));
        if (match.hasMatch() && !names.contains(match.captured(1)))
            names.append(match.captured(1));
    }
    return names;
}
