#include "Models/Chat/chat_text_formatter.h"

#include "constants.h"

#include <QRegExp>
#include <QUrl>

namespace Models {
namespace Chat {

namespace {

QString plainToHtml(const QString& text, const ChatTextFormatter::Emoticons& emoticons)
{
    if (text.isEmpty())
        return text;
    QString html = ChatTextFormatter::escape(emoticons.toIds ? emoticons.toIds(text) : text);
    html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return emoticons.toImages ? emoticons.toImages(html) : html;
}

} // namespace

QString ChatTextFormatter::toHtml(const QString& text, bool linksEnabled, const Emoticons& emoticons)
{
    if (!linksEnabled)
        return plainToHtml(text, emoticons);

    QRegExp web = Constants::WebAddressRegExp;
    QRegExp email = Constants::EmailAddressRegExp;
    QString html;
    int position = 0;
    while (position < text.size()) {
        const int webAt = web.indexIn(text, position);
        const int emailAt = email.indexIn(text, position);
        const bool isEmail = emailAt >= 0 && (webAt < 0 || emailAt < webAt);
        const int at = isEmail ? emailAt : webAt;
        if (at < 0)
            break;
        const QString match = isEmail ? email.cap(0) : web.cap(0);
        if (match.isEmpty())
            break;
        html += plainToHtml(text.mid(position, at - position), emoticons);
        const QString target = linkTarget(match, isEmail);
        if (target.isEmpty())
            html += plainToHtml(match, emoticons);
        else
            html += QStringLiteral("<a href=\"%1\">%2</a>").arg(escape(target), escape(match));
        position = at + match.size();
    }
    return html + plainToHtml(text.mid(position), emoticons);
}

QString ChatTextFormatter::escape(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

QString ChatTextFormatter::classId(const QString& senderId)
{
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
    else if (QRegExp(QStringLiteral("www\\d{0,3}\\..*")).exactMatch(match))
        target = QStringLiteral("http://") + match;
    if (target.isEmpty() || !QUrl(target, QUrl::StrictMode).isValid())
        return QString();
    return target;
}

} // namespace Chat
} // namespace Models
