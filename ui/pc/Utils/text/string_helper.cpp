/*
 * Turns numeric codes, sizes, times and offsets into texts or values for display, without keeping
 * state between calls. Codes without a text of their own get a general text in some functions and
 * an empty string in others, so callers of the latter must handle empty. setWindowTopmost() stands
 * apart and hands its window to the platform layer.
 */
#include "Utils/text/string_helper.h"

#include "os/window_activation.h"

#include <QEvent>
#include <QMetaEnum>
#include <QRegularExpression>

namespace Utils {

namespace {

const qint64 Kilobyte = 1024;
const qint64 Megabyte = Kilobyte * 1024;
const qint64 Gigabyte = Megabyte * 1024;

} // namespace

QString StringHelper::eventTypeName(int type)
{
    const QMetaObject& meta = QEvent::staticMetaObject;
    const QMetaEnum types = meta.enumerator(meta.indexOfEnumerator("Type"));
    // valueToKey() gives null for a number without a key, which fromLatin1() turns into an empty
    // string.
    return QString::fromLatin1(types.valueToKey(type));
}

bool StringHelper::setWindowTopmost(QWidget* window, bool on)
{
    if (!window)
        return false;
    Os::WindowActivation::setStayOnTop(window, on);
    // True says only that the request was passed on; its effect is not checked.
    return true;
}

QDateTime StringHelper::currentTimeAtUtcOffset(const QString& offset)
{
    return timeAtUtcOffset(QDateTime::currentDateTimeUtc(), offset);
}

QDateTime StringHelper::timeAtUtcOffset(const QDateTime& instant, const QString& offset)
{
    // Both parts need exactly two digits, so "5:30" does not match, while "05:30" and "+05:30"
    // mean the same.
    static const QRegularExpression form(QStringLiteral("^([+-]?)(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch match = form.match(offset);
    if (!match.hasMatch() || !instant.isValid())
        return QDateTime();
    // The sign is kept apart from the hours because it applies to the whole offset: "-00:30" must
    // give minus 1800 seconds, and the hour number 0 could not carry the minus. "-05:30" gives 330
    // minutes and so -19800 seconds.
    const int sign = match.capturedRef(1) == QLatin1String("-") ? -1 : 1;
    const int minutes = match.capturedRef(2).toInt() * 60 + match.capturedRef(3).toInt();
    return instant.toOffsetFromUtc(sign * minutes * 60);
}

QString StringHelper::credentialsTypeName(int type)
{
    // The texts stand as literals inside tr() so that Qt's translation tool can collect them.
    switch (type) {
    case 0:
        return tr("SIP");
    case 1:
        return tr("XMPP");
    case 2:
        return tr("Zelvana (Ivq)");
    default:
        return tr("Unknown credentials type");
    }
}

QString StringHelper::isolated(const QString& text)
{
    // The added characters are invisible but part of the string, so the result is for display and
    // does not compare equal to the plain text.
    return QChar(0x2068) + text + QChar(0x2069);
}

QString StringHelper::formatSize(qint64 bytes)
{
    // The unit is chosen before rounding: 1536 gives "1.5 KB", and 1048575, one byte short of a
    // megabyte, still gives "1024.0 KB". A negative size stays in bytes.
    if (bytes < Kilobyte)
        return tr("%1 B").arg(bytes);
    if (bytes < Megabyte)
        return tr("%1 KB").arg(double(bytes) / Kilobyte, 0, 'f', 1);
    if (bytes < Gigabyte)
        return tr("%1 MB").arg(double(bytes) / Megabyte, 0, 'f', 1);
    return tr("%1 GB").arg(double(bytes) / Gigabyte, 0, 'f', 1);
}

QString StringHelper::videoProfileName(int level)
{
    // Only these exact levels have names; one in between, such as 25, is not rounded to a
    // neighbour.
    switch (level) {
    case 12:
        return tr("Small");
    case 20:
        return tr("Medium");
    case 30:
        return tr("Large");
    case 31:
        return tr("HD");
    default:
        return QString();
    }
}

QString StringHelper::formatTimeWithoutSeconds(const QTime& time, const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    const int seconds = format.indexOf(QLatin1Char('s'));
    if (seconds >= 0) {
        // The separator before the seconds goes with them.
        const int from = qMax(0, seconds - 1);
        // For "HH:mm:ss" the first "s" is at 6, so two characters from 5 go, leaving "HH:mms"; the
        // next line removes the second "s". Text after the seconds stays: "h:mm:ss AP" becomes
        // "h:mm AP".
        format.remove(from, seconds - from + 1);
        format.remove(QLatin1Char('s'));
    }
    return locale.toString(time, format);
}

QString StringHelper::shareInitiateErrorText(int code)
{
    return tr("Error initiating share. ( %1 )").arg(code);
}

QString StringHelper::shareJoinErrorText(int code)
{
    // This code alone has its own advice; the number is still shown, as in the general text.
    if (code == 409)
        return tr("You are already in the share. Please log out from your other clients. ( %1 )").arg(code);
    return tr("Error joining share. ( %1 )").arg(code);
}

QString StringHelper::shareStartErrorText(int code)
{
    return tr("Error starting share. ( %1 )").arg(code);
}

QString StringHelper::callFailureText(int code)
{
    // Codes that mean the same to the caller share one text, and an unlisted code still gets one,
    // so the result is not empty.
    switch (code) {
    case 486:
    case 600:
        return tr("Busy");
    case 603:
        return tr("Call Declined");
    case 408:
    case 480:
        return tr("No Answer");
    default:
        return tr("Call Failed");
    }
}

QString StringHelper::platformErrorText(int code)
{
    switch (code) {
    case 1:
        return tr("Please set your credentials");
    case 2:
        return tr("Authentication failed");
    case 3:
        return tr("Network error");
    case 100019:
        return tr("Client encountered an error when trying to add participant. Maximum active call count reached.");
    case 101002:
        return tr("Client encountered an error when trying locate participant. Call/Participant not found.");
    case 110649:
        return tr("Client encountered an error when trying to add participant. Maximum participant count reached.");
    default:
        return QString();
    }
}

} // namespace Utils
