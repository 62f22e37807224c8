#pragma once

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
