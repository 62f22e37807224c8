#pragma once

#include <QString>
#include <QStringList>

namespace Dialogs {

// The time zones the location dialog offers, and the UTC offsets of its entries.
class TimeZoneList
{
public:
    // The entries "(UTC+02:00) Helsinki" of a time-zone file: per line a quoted name, then
    // comma-separated fields of which the second is the offset. Negative offsets go in front in
    // reverse order, the others follow in file order. Empty when the file cannot be read.
    static QStringList read(const QString& path);
    static QStringList parse(const QByteArray& data);
    // The text between "UTC" and the first ")" of an entry; empty when there is none.
    static QString offsetOf(const QString& entry);
    // An offset "+hh:mm" one hour later (daylight-saving time): +02:00 gives +03:00, -01:00 gives
    // -00:00. An offset of another form is logged and shifted as far as it can be read.
    static QString shiftedByOneHour(const QString& offset);
    // The computer's own offset from UTC now, "+hh:mm" or "-hh:mm".
    static QString computerOffset();
};

} // namespace Dialogs
