/*
 * Turns a time-zone file into the entries of a choice list and works with the offsets inside them.
 * read hands the whole file to parse, which builds an entry from a name and an offset; offsetOf
 * cuts that offset out again, and shiftedByOneHour and computerOffset write offsets in the same
 * form. Everything is static and keeps no state, so the calls need no order.
 */
#include "Dialogs/time_zone_list.h"

#include "zu/core/logging/logging.h"

#include <QDateTime>
#include <QFile>
#include <QRegExp>

namespace Dialogs {

QStringList TimeZoneList::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return parse(file.readAll());
}

QStringList TimeZoneList::parse(const QByteArray& data)
{
    QStringList entries;
    int start = 0;
    while (start < data.size()) {
        int end = data.indexOf('\n', start);
        end = end < 0 ? data.size() : end;
        int stop = end;
        // A line break, also a Windows one, would end up inside the last field and so the offset.
        while (stop > start && (data.at(stop - 1) == '\r' || data.at(stop - 1) == '\n'))
            --stop;
        const QString line = QString::fromUtf8(data.mid(start, stop - start));
        start = end + 1;
        // The first character is taken to be the opening quote and dropped. From
        // "Helsinki",FI,+02:00 the name is Helsinki, quote + 2 steps over the closing quote and
        // the comma, and field 1 is +02:00. A blank line has no second quote and is skipped.
        const QString rest = line.mid(1);
        const int quote = rest.indexOf(QLatin1Char('"'));
        if (quote < 0)
            continue;
        const QString name = rest.left(quote);
        const QStringList fields = rest.mid(quote + 2).split(QLatin1Char(','));
        if (fields.size() < 2)
            continue;
        const QString offset = fields.at(1);
        const QString entry = QStringLiteral("(UTC%1) %2").arg(offset, name);
        if (offset.startsWith(QLatin1Char('-')))
            entries.prepend(entry);
        else
            entries.append(entry);
    }
    return entries;
}

QString TimeZoneList::offsetOf(const QString& entry)
{
    const int utc = entry.indexOf(QLatin1String("UTC"));
    if (utc < 0)
        return QString();
    const int close = entry.indexOf(QLatin1Char(')'), utc);
    if (close < 0)
        return QString();
    return entry.mid(utc + 3, close - utc - 3);
}

QString TimeZoneList::shiftedByOneHour(const QString& offset)
{
    QRegExp hours(QStringLiteral("(([+|-]{1})[\\d]{2})(:[\\d]{2})"));
    if (!hours.exactMatch(offset))
        ZU_LOG_ERROR << "hours.exactMatch( timeZone )"
                     << " failed";
    bool ok = false;
    // The sign is read together with the hours, so adding one moves a negative offset towards
    // zero: -05:00 gives -5, then -4, written as -04:00 with the captured sign.
    const int h = hours.cap(1).toInt(&ok, 10);
    if (!ok)
        ZU_LOG_ERROR << "ok"
                     << " failed";
    return hours.cap(2) + QStringLiteral("%1").arg(qAbs(h + 1), 2, 10, QLatin1Char('0')) + hours.cap(3);
}

QString TimeZoneList::computerOffset()
{
    const int seconds = QDateTime::currentDateTime().offsetFromUtc();
    // The sign is written separately, so the divisions work on a positive count: -12600 seconds
    // are 210 minutes, written as -03:30.
    const int minutes = qAbs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(seconds < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace Dialogs
