#pragma once

#include <QString>

#include <functional>

namespace Models {
namespace Chat {

// Turns a chat message's plain text into page HTML in one left-to-right pass over the original
// text, in time linear in its length (ChatLinkScanner): web addresses (http, https, and "www." taken as http) and
// e-mail addresses become links, everything between them is escaped, line feeds become line breaks. Emoticons are
// swapped only in the text between links, so that no emoticon inside an address breaks it.
class ChatTextFormatter
{
public:
    // The emoticon list's two passes: text to identifiers, identifiers (in escaped text) to images.
    struct Emoticons
    {
        std::function<QString(const QString&)> toIds;
        std::function<QString(const QString&)> toImages;
    };

    // A message holds at most this many characters on the page; a longer one is cut and ends in "...".
    static constexpr int MaxTextLength = 1 << 16;

    static QString toHtml(const QString& text, bool linksEnabled, const Emoticons& emoticons = Emoticons());

    // The text within MaxTextLength.
    static QString bounded(const QString& text);

    // Safe as element text and inside single- or double-quoted attribute values.
    static QString escape(const QString& text);
    // Escaped, and isolated from the text around it: another party's name or file name, whose
    // direction marks and overrides must not reorder what the page says about it.
    static QString isolated(const QString& text);

    // A sender id reduced to ASCII letters, digits, "_" and "-", for use as a page class.
    static QString classId(const QString& senderId);

    // Where a found address leads: an http, https or mailto URL, or empty when it is no link.
    static QString linkTarget(const QString& match, bool email);

private:
    ChatTextFormatter() = delete;
};

} // namespace Chat
} // namespace Models
