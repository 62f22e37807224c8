#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTime>

class QWidget;

namespace Utils {

// User texts for the platform's codes and values, and sizes and times formatted alike everywhere.
// Never instantiated: the class only gives these texts their translation context.
class StringHelper : public QObject
{
    Q_OBJECT
public:
    StringHelper() = delete;

    // The key of type in QEvent::Type, for log lines; empty when it has none.
    static QString eventTypeName(int type);
    // Pins the window above all others, or unpins it. False for a null window.
    static bool setWindowTopmost(QWidget* window, bool on);

    // The current time at a UTC offset "hh:mm" with an optional leading "+" or "-" (none counts as
    // "+"). The result keeps the offset as its label, so its clock reads the time at that offset and
    // it still names the right instant; it is never relabelled as local time, which would move
    // clock values that fall into a daylight-saving gap. Invalid for an offset of another form.
    static QDateTime currentTimeAtUtcOffset(const QString& offset);
    // The same for a given instant instead of now.
    static QDateTime timeAtUtcOffset(const QDateTime& instant, const QString& offset);

    static QString credentialsTypeName(int type);
    // Bytes below 1024 as they are, larger sizes in KB, MB or GB with one decimal.
    static QString formatSize(qint64 bytes);
    // Another party's text (a name, a room's subject) set apart in plain text that says something
    // about it (first-strong isolate ... pop directional isolate), so that its direction marks and
    // overrides cannot reorder the rest.
    static QString isolated(const QString& text);
    // The name of a capture profile level of the video settings; empty for unknown levels.
    static QString videoProfileName(int level);
    // The time in the locale's short time format without its seconds field and the separator
    // before it.
    static QString formatTimeWithoutSeconds(const QTime& time, const QLocale& locale = QLocale::system());

    static QString shareInitiateErrorText(int code);
    static QString shareJoinErrorText(int code);
    static QString shareStartErrorText(int code);
    // Why a placed call was not taken, by its SIP-like code: busy, declined, no answer, or that it
    // failed.
    static QString callFailureText(int code);
    // The text of an error code the platform reports; empty for codes without one.
    static QString platformErrorText(int code);
};

} // namespace Utils
