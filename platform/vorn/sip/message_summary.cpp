/*
 * Reads a message-summary body line by line, in whatever order its fields come, and decides on the
 * count only after the last line. The first line of each of the two known names counts; repeats
 * and other names are skipped.
 */
#include "vorn/sip/message_summary.h"

#include <QList>
#include <QRegularExpression>

namespace Vorn::Sip {

std::optional<int> newVoiceMessages(const QByteArray& body)
{
    // Nine digits at most keep the number within an int.
    static const QRegularExpression counts(
        QStringLiteral("^(\\d{1,9})\\s*/\\s*\\d{1,9}(\\s*\\(\\s*\\d{1,9}\\s*/\\s*\\d{1,9}\\s*\\))?$"));
    std::optional<bool> waiting;
    std::optional<int> voice;
    for (const QByteArray& raw : body.split('\n')) {
        const int colon = raw.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = raw.left(colon).trimmed().toLower();
        // Trimming also removes the carriage return left by splitting at the newline.
        const QByteArray value = raw.mid(colon + 1).trimmed();
        if (name == "messages-waiting" && !waiting) {
            const QByteArray answer = value.toLower();
            if (answer != "yes" && answer != "no")
                return std::nullopt;
            waiting = answer == "yes";
        } else if (name == "voice-message" && !voice) {
            const QRegularExpressionMatch match = counts.match(QString::fromLatin1(value));
            if (!match.hasMatch())
                return std::nullopt;
            voice = match.captured(1).toInt();
        }
    }
    if (!waiting)
        return std::nullopt;
    // A count outranks the yes or no: "no" with "2/5" gives 2.
    if (voice)
        return voice;
    if (!*waiting)
        return 0;
    return std::nullopt;
}

} // namespace Vorn::Sip
