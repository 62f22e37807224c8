/*
 * Reads a room-join link back into its four values. decode and parse share the same first steps,
 * removing the scheme and decoding the Base64; parse then walks the text strictly from attribute
 * to attribute, while attribute() just searches text that is already decoded. A null string from
 * withoutScheme means another scheme and an empty one an empty payload, and both callers depend on
 * that difference.
 */
#include "Utils/rooms/zarn_link.h"

#include <QByteArray>
#include <QTextCodec>

namespace Utils {

namespace {

const QLatin1String Scheme("zarn");
const QChar Quote(QLatin1Char('"'));

// The payload without its scheme; a null string for another scheme. The Base64 alphabet has no
// colon, so any colon ends a scheme.
QString withoutScheme(const QString& payload)
{
    const QString trimmed = payload.trimmed();
    const int colon = trimmed.indexOf(QLatin1Char(':'));
    // A null payload is turned into an empty string, because null is reserved for another scheme.
    if (colon < 0)
        return trimmed.isNull() ? QStringLiteral("") : trimmed;
    // "ZARN:abc" gives "abc", while "http:abc" and ":abc" give null.
    if (trimmed.leftRef(colon).compare(Scheme, Qt::CaseInsensitive) != 0)
        return QString();
    return trimmed.mid(colon + 1);
}

// Read as UTF-8, or as Latin-1 when the bytes are not UTF-8: our own invitations carry the Latin-1
// bytes of their text, which agree with UTF-8 only on ASCII, and an accented address must still join.
QString decodeBase64(const QString& text)
{
    QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QTextCodec::ConverterState state;
    const QString decoded = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // Latin-1 writes "é" as the single byte 0xE9, which in UTF-8 opens a longer sequence. Followed
    // by a quote it counts as invalid, at the very end as remaining, so both counts must be zero.
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return decoded;
    return QString::fromLatin1(bytes);
}

bool hasControlCharacter(const QString& value)
{
    for (const QChar c : value) {
        // This category holds tabs and line ends, and also the range from 0x7F to 0x9F.
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// Names are compared with case. The pointer leads into the given link, so parse can write the
// value through it.
QString* slotFor(const QString& name, ZarnLink& link)
{
    if (name == QLatin1String("call"))
        return &link.call;
    if (name == QLatin1String("chat"))
        return &link.chat;
    if (name == QLatin1String("webcollab"))
        return &link.webcollab;
    if (name == QLatin1String("jid"))
        return &link.jid;
    return nullptr;
}

} // namespace

QString ZarnLink::decode(const QString& payload)
{
    const QString text = withoutScheme(payload);
    return text.isNull() ? QString() : decodeBase64(text);
}

QString ZarnLink::attribute(const QString& name, const QString& text)
{
    const QString opening = name + QLatin1String("=\"");
    const int start = text.indexOf(opening);
    if (start < 0)
        return QString();
    // In call="a";jid="b" the name jid is found at 9; its opening is 5 long, so the value starts
    // at 14 and ends before the quote at 15.
    const int from = start + opening.size();
    const int end = text.indexOf(Quote, from);
    return end < 0 ? QString() : text.mid(from, end - from);
}

ZarnLink::Problem ZarnLink::parse(const QString& payload, ZarnLink* link)
{
    *link = ZarnLink();
    const QString base64 = withoutScheme(payload);
    if (base64.isNull())
        return OtherScheme;
    const QString text = decodeBase64(base64);
    ZarnLink values;
    QStringList seen;
    int at = 0;
    // With call="a";jid="b" the first round finds "=" at 4 and the closing quote at 7, and steps
    // over the ";" at 8 to 9. The second ends at 16, the size of the text. An empty text skips the
    // loop and gives None.
    while (at < text.size()) {
        const int equals = text.indexOf(QLatin1Char('='), at);
        // The length is tested before at(), which must not be called beyond the end.
        if (equals < 0 || equals + 1 >= text.size() || text.at(equals + 1) != Quote)
            return Malformed;
        const QString name = text.mid(at, equals - at);
        QString* value = slotFor(name, values);
        if (!value)
            return UnknownAttribute;
        // A list is needed because an empty value, as in call="", looks the same as one not yet
        // read.
        if (seen.contains(name))
            return RepeatedAttribute;
        seen << name;
        const int from = equals + 2;
        const int close = text.indexOf(Quote, from);
        if (close < 0)
            return Malformed;
        *value = text.mid(from, close - from);
        if (hasControlCharacter(*value))
            return BadCharacter;
        at = close + 1;
        if (at == text.size())
            break;
        // Anything but the separator after a closing quote means the quote was inside the value.
        if (text.at(at) != QLatin1Char(';'))
            return QuoteInValue;
        ++at;
        // A separator must be followed by another attribute, so a trailing ";" is refused.
        if (at == text.size())
            return Malformed;
    }
    *link = values;
    return None;
}

QString ZarnLink::problemText(Problem problem)
{
    switch (problem) {
    case None:
        return QStringLiteral("none");
    case OtherScheme:
        return QStringLiteral("not a zarn: link");
    case Malformed:
        return QStringLiteral("malformed");
    case QuoteInValue:
        return QStringLiteral("a value holds a double quote");
    case UnknownAttribute:
        return QStringLiteral("unknown attribute");
    case RepeatedAttribute:
        return QStringLiteral("repeated attribute");
    case BadCharacter:
        return QStringLiteral("bad character");
    }
    // Reached just by a number outside the enum. With no default label, compilers can warn when a
    // new problem has no text.
    return QString();
}

} // namespace Utils
