/*
 * Replaces secrets in SIP log text by a fixed mark and keeps the text around them. redactSip first
 * repairs the text's surrogates, then treats credentials headers, and last runs three patterns
 * over the whole text. Each pattern keeps its first group, the label, and gives up its second, the
 * value.
 */
#include "vorn/backend/log_redaction.h"

#include <QRegularExpression>

namespace Vorn {
namespace Backend {

const QString LogRedaction::RedactedText = QStringLiteral("[redacted]");

QString LogRedaction::redactSip(const QString& text)
{
    using Option = QRegularExpression::PatternOption;
    constexpr auto options = Option::CaseInsensitiveOption | Option::MultilineOption;
    // A credentials header with its folded lines; within it, each response's value, quoted or not
    // (a quote left open runs to the end of the header).
    static const QRegularExpression credentials(
        QStringLiteral(R"(^([ \t]*(?:proxy-)?authorization[ \t]*:)([^\r\n]*(?:\r?\n[ \t]+[^\r\n]*)*))"), options);
    // Applied only inside a credentials header, so the other fields there stay readable. The
    // quotes belong to the value: response="ab12" becomes response=[redacted].
    static const QRegularExpression response(
        QStringLiteral(R"((\bresponse\s*=\s*)("[^"]*"?|[^\s,"]+))"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tone(QStringLiteral(R"(^([ \t]*signal[ \t]*=[ \t]*)([^\r\n]*))"), options);
    // SDES keys of SRTP (a=crypto, also offered as a capability, a=acap): the key and salt after "inline:".
    static const QRegularExpression mediaKey(
        QStringLiteral(R"((\binline:)([^\s|;]*))"), QRegularExpression::CaseInsensitiveOption);
    // The word boundaries keep "pin" from matching inside "spinning"; the optional quote after the
    // name lets "password": "x" match too.
    static const QRegularExpression named(
        QStringLiteral(R"((\b(?:password|passwd|ha1|pin)\b["']?\s*[=:]\s*)("[^"]*"?|'[^']*'?|[^\s,;&"']+))"),
        Option::CaseInsensitiveOption);

    // Must come before the first match, as the patterns need valid UTF-16.
    QString result = withValidSurrogates(text);
    QString redacted;
    int copied = 0;
    for (auto it = credentials.globalMatch(result); it.hasNext();) {
        const QRegularExpressionMatch header = it.next();
        redacted += result.mid(copied, header.capturedStart(2) - copied);
        redacted += redactCaptured(header.captured(2), response);
        copied = header.capturedEnd(2);
    }
    result = redacted + result.mid(copied);
    // Each pass works on the output of the one before, so the offsets of one pass never serve
    // another.
    return redactCaptured(redactCaptured(redactCaptured(result, tone), mediaKey), named);
}

QString LogRedaction::redactCaptured(const QString& text, const QRegularExpression& expression)
{
    QString result;
    int copied = 0;
    for (auto it = expression.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // For "Signal=5" the value spans 7 to 8: the seven characters before it are copied, the
        // mark is added and copying resumes at 8. An empty value still gets the mark.
        result += text.mid(copied, match.capturedStart(2) - copied);
        result += RedactedText;
        copied = match.capturedEnd(2);
    }
    return result + text.mid(copied);
}

QString LogRedaction::withValidSurrogates(const QString& text)
{
    QString result = text;
    for (int i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        // Steps over the low half of a valid pair, which would otherwise look lone. Of high, high,
        // low only the first is replaced; the length never changes.
        if (c.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            result[i] = QChar::ReplacementCharacter;
    }
    return result;
}

} // namespace Backend
} // namespace Vorn
