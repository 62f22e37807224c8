/*
 * Turns a message into page HTML and supplies the escaping that other page texts use. toHtml
 * shortens the text, lets ChatLinkScanner find one address after another, and sends the stretches
 * between them through plainToHtml; linkTarget decides whether a found address becomes a link or
 * stays text. No state is kept between calls.
 */
#include "Models/Chat/chat_text_formatter.h"

#include "Models/Chat/chat_link_scanner.h"

#include <QUrl>

namespace Models {
namespace Chat {

namespace {

// "www", up to three digits, a dot: a host name that means the web.
bool isWwwHost(const QString& text)
{
    if (!text.startsWith(QLatin1String("www")))
        return false;
    int at = 3;
    while (at < text.size() && at < 6 && text.at(at).isDigit())
        ++at;
    return at < text.size() && text.at(at) == QLatin1Char('.');
}

QString plainToHtml(const QString& text, const ChatTextFormatter::Emoticons& emoticons)
{
    if (text.isEmpty())
        return text;
    // The order matters. Identifiers are set in before escaping, while an emoticon such as "<3"
    // still has its own characters; line breaks and images come after it, or their markup would be
    // escaped as well.
    QString html = ChatTextFormatter::escape(emoticons.toIds ? emoticons.toIds(text) : text);
    html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return emoticons.toImages ? emoticons.toImages(html) : html;
}

} // namespace

QString ChatTextFormatter::toHtml(const QString& fullText, bool linksEnabled, const Emoticons& emoticons)
{
    const QString text = bounded(fullText);
    if (!linksEnabled)
        return plainToHtml(text, emoticons);

    // The scanner refers to this local text, which therefore has to be a named variable that lives
    // as long as the loop.
    ChatLinkScanner scanner(text);
    QString html;
    int position = 0;
    while (position < text.size()) {
        const ChatLinkScanner::Found found = scanner.next(position);
        // Stopping on an empty find as well guarantees that position grows in each round, so the
        // loop ends.
        if (found.start < 0 || found.length <= 0)
            break;
        const QString match = text.mid(found.start, found.length);
        html += plainToHtml(text.mid(position, found.start - position), emoticons);
        const QString target = linkTarget(match, found.email);
        // An address without a target, such as "ab.com/xy", is written as ordinary text, emoticons
        // included. For a link both values go into one arg call, so a "%2" inside an address is
        // not mistaken for a placeholder.
        if (target.isEmpty())
            html += plainToHtml(match, emoticons);
        else
            html += QStringLiteral("<a href=\"%1\">%2</a>").arg(escape(target), escape(match));
        position = found.start + found.length;
    }
    return html + plainToHtml(text.mid(position), emoticons);
}

QString ChatTextFormatter::bounded(const QString& text)
{
    // The ellipsis comes on top of the limit: a cut text has up to MaxTextLength + 1 characters,
    // one fewer if half a surrogate pair was dropped.
    if (text.size() <= MaxTextLength)
        return text;
    // Never cut a surrogate pair in two.
    int keep = MaxTextLength;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

QString ChatTextFormatter::escape(const QString& text)
{
    // toHtmlEscaped leaves the single quote alone, which would end a single-quoted attribute
    // value.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

QString ChatTextFormatter::isolated(const QString& text)
{
    return QStringLiteral("<bdi>") + escape(text) + QStringLiteral("</bdi>");
}

QString ChatTextFormatter::classId(const QString& senderId)
{
    // Dropped characters leave no trace, so different ids can give the same class: "a.b" and "ab"
    // both become "ab". An id without permitted characters gives an empty one.
    QString id;
    id.reserve(senderId.size());
    for (const QChar c : senderId) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-')
            id += c;
    }
    return id;
}

QString ChatTextFormatter::linkTarget(const QString& match, bool email)
{
    QString target;
    if (email)
        target = QStringLiteral("mailto:") + match;
    else if (match.startsWith(QLatin1String("http://")) || match.startsWith(QLatin1String("https://")))
        target = match;
    else if (isWwwHost(match))
        target = QStringLiteral("http://") + match;
    if (target.isEmpty() || !QUrl(target, QUrl::StrictMode).isValid())
        return QString();
    return target;
}

} // namespace Chat
} // namespace Models
