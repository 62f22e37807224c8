#pragma once

#include <QString>

namespace Utils {

// The values of a room-join link: "zarn:" and the Base64 text of call="...";chat="...";
// webcollab="...";jid="...", empty values left out. Only the reader lives here; the My Room
// invitation writes links.
struct ZarnLink
{
    enum Problem {
        None = 0,
        OtherScheme, // a scheme other than "zarn:"
        Malformed, // not a list of name="value" separated by ";"
        QuoteInValue, // a value runs on past its closing double quote
        UnknownAttribute,
        RepeatedAttribute,
        BadCharacter, // a control character
    };

    QString call;
    QString chat;
    QString webcollab;
    QString jid;

    // The text a payload carries: the payload without its "zarn:" scheme, Base64-decoded leniently
    // (characters outside the alphabet are skipped) and read up to the first zero byte as UTF-8,
    // or as Latin-1 when it is not UTF-8 (what the invitation writes).
    static QString decode(const QString& payload);
    // The value after the first name="; empty without a match or a closing quote.
    static QString attribute(const QString& name, const QString& text);
    // Reads payload strictly; on a problem the link holds no values.
    static Problem parse(const QString& payload, ZarnLink* link);
    static QString problemText(Problem problem);
};

} // namespace Utils
