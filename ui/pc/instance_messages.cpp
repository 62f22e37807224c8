/*
 * Turns command lines into messages for the running instance and picks the links out of both. A
 * first start reads its argument list with commandLineLinks; a second start joins its arguments
 * with instanceMessage, and the receiver takes the text apart again with messageLinks.
 */
#include "instance_messages.h"

namespace {

const QLatin1String CalltoPrefix("--callto:");
const QLatin1String ZarnPrefix("--zarn:");

// Cuts a message at every "--"; text before the first "--" is a segment of its own.
QStringList splitSegments(const QString& message)
{
    const QLatin1String separator("--");
    QStringList segments;
    int start = message.indexOf(separator);
    // "a --zarn:x --callto:y" gives "a ", "--zarn:x " and "--callto:y". Without any separator
    // start is -1, and left(-1) keeps the whole message as one segment.
    if (start != 0)
        segments.append(message.left(start));
    while (start != -1) {
        // Searches past the current separator, which would otherwise be found again and never let
        // the loop advance.
        const int next = message.indexOf(separator, start + separator.size());
        segments.append(message.mid(start, next == -1 ? -1 : next - start));
        start = next;
    }
    return segments;
}

} // namespace

QString InstanceMessages::instanceMessage(int argc, char** argv)
{
    if (argc <= 1)
        return QString::fromLatin1(ActivateMessage);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments.join(QLatin1Char(' '));
}

QStringList InstanceMessages::restartArguments(const QStringList& arguments)
{
    QStringList kept;
    for (const QString& argument : arguments) {
        // The lowered, trimmed copy serves the comparison only; kept arguments go on unchanged.
        const QString lower = argument.trimmed().toLower();
        if (!lower.startsWith(ZarnPrefix) && !lower.startsWith(CalltoPrefix))
            kept << argument;
    }
    return kept;
}

bool InstanceMessages::isActivate(const QString& message)
{
    return message.toLower().startsWith(QLatin1String(ActivateMessage));
}

QStringList InstanceMessages::commandLineLinks(const QStringList& arguments)
{
    QStringList links;
    for (const QString& argument : arguments) {
        if (argument.startsWith(ZarnPrefix))
            links << argument.mid(ZarnPrefix.size()).trimmed();
    }
    return links;
}

QStringList InstanceMessages::messageLinks(const QString& message)
{
    QStringList links;
    const QStringList segments = splitSegments(message);
    for (const QString& segment : segments) {
        const QString lower = segment.toLower();
        if (lower.startsWith(CalltoPrefix))
            continue;
        // Matched on the lowered copy but cut from the original, since a link's case may matter.
        if (lower.startsWith(ZarnPrefix))
            links << segment.mid(ZarnPrefix.size()).trimmed();
    }
    return links;
}
