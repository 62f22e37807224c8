#pragma once

#include <QList>
#include <QString>

namespace Zu {
class Bytes;
}

namespace Utils {
namespace Sounds {

// The ring-signal list (":/sounds/ring_signals.xml", a theme resource): "ringer" elements under the
// root with a "file", a "description" and the marks "default" (the incoming-call ringer) and
// "defaultTeamTelephony" (the busy-lamp alert). A mark counts only when it is exactly "true".
class RingSignals
{
public:
    static const QString ListPath;

    struct Entry
    {
        QString file;
        QString description; // as written
        bool isDefault = false; // the incoming-call ringer
        bool isDefaultTeamTelephony = false; // the busy-lamp alert
    };

    // The ringers of the document in document order; none when it does not parse.
    static QList<Entry> entries(const Zu::Bytes& document);
    // The shipped list's ringers; none when it cannot be read.
    static QList<Entry> entries();
    // The players' rule: the first ringer marked as the default ringer (or busy-lamp alert); -1
    // for none.
    static int firstMarked(const QList<Entry>& entries, bool teamTelephony);

    // The "file" of the first ringer of the document carrying the mark; empty when none does or
    // the document does not parse.
    static QString markedFile(const Zu::Bytes& document, const char* mark);
    // The shipped list's marked file; empty when the list cannot be read.
    static QString markedFile(const char* mark);

    // The list's default ringer and busy-lamp alert; a file found is also stored as the user's
    // setting.
    static QString defaultRinger();
    static QString defaultTeamTelephony();
};

} // namespace Sounds
} // namespace Utils
