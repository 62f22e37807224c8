#include "vorn/xmpp/log_redaction.h"

#include "vorn/backend/log_redaction.h"

#include <QRegularExpression>

namespace Vorn {
namespace Xmpp {

const QString& LogRedaction::RedactedText = Backend::LogRedaction::RedactedText;

namespace {

const QString SaslNamespace = QStringLiteral("urn:ietf:params:xml:ns:xmpp-sasl");

enum class Secret {
    None,
    // Everything between the start and the end tag.
    Content,
    // The contents of the <value> children.
    FieldValues,
};

Secret secretOf(const QString& localName, const QString& attributes)
{
    static const QStringList saslElements
        = {QStringLiteral("auth"), QStringLiteral("response"), QStringLiteral("challenge"), QStringLiteral("success")};
    static const QRegularExpression secretField(QStringLiteral(
        R"(\b(?:var\s*=\s*(['"])(?:password|muc#roomconfig_roomsecret)\1|type\s*=\s*(['"])text-private\2))"));
    // An upload slot's credentials: whoever holds them may write in the user's name.
    static const QRegularExpression secretHeader(
        QStringLiteral(R"(\bname\s*=\s*(['"])\s*(?:authorization|cookie)\s*\1)"),
        QRegularExpression::CaseInsensitiveOption);
    if (saslElements.contains(localName))
        return attributes.contains(SaslNamespace) ? Secret::Content : Secret::None;
    if (localName == QLatin1String("password") || localName == QLatin1String("digest"))
        return Secret::Content;
    if (localName == QLatin1String("header") && secretHeader.match(attributes).hasMatch())
        return Secret::Content;
    if (localName == QLatin1String("field") && secretField.match(attributes).hasMatch())
        return Secret::FieldValues;
    return Secret::None;
}

// Where the element's end tag starts, or the end of the text when it is not there.
int endTagAt(const QString& text, const QString& qualifiedName, int from)
{
    const QString needle = QStringLiteral("</") + qualifiedName;
    for (int at = text.indexOf(needle, from); at >= 0; at = text.indexOf(needle, at + 1)) {
        const int after = at + needle.size();
        if (after >= text.size() || text.at(after) == QLatin1Char('>') || text.at(after).isSpace())
            return at;
    }
    return text.size();
}

QString redactValues(const QString& content)
{
    static const QRegularExpression value(QStringLiteral(R"((<(?:[\w.\-]+:)?value\b[^<>]*(?<!/)>)(.*?)(</|$))"),
        QRegularExpression::DotMatchesEverythingOption);
    return Backend::LogRedaction::redactCaptured(content, value);
}

} // namespace

QString LogRedaction::redact(const QString& text)
{
    static const QRegularExpression startTag(
        QStringLiteral(R"(<((?:[A-Za-z_][\w.\-]*:)?([A-Za-z_][\w.\-]*))(\s[^<>]*?)?(/?)>)"));
    QString result = Backend::LogRedaction::withValidSurrogates(text);
    int position = 0;
    // The text is checked once: checking it again at every tag would take time that grows with
    // the square of its length. What replaces parts of it is itself valid.
    QRegularExpression::MatchOptions check = QRegularExpression::NoMatchOption;
    for (;;) {
        const QRegularExpressionMatch tag = startTag.match(result, position, QRegularExpression::NormalMatch, check);
        check = QRegularExpression::DontCheckSubjectStringMatchOption;
        if (!tag.hasMatch())
            break;
        position = tag.capturedEnd();
        const Secret secret = secretOf(tag.captured(2), tag.captured(3));
        if (secret == Secret::None || !tag.captured(4).isEmpty())
            continue;
        const int end = endTagAt(result, tag.captured(1), position);
        const QString content = result.mid(position, end - position);
        if (content.isEmpty())
            continue;
        const QString replacement = secret == Secret::Content ? RedactedText : redactValues(content);
        result.replace(position, content.size(), replacement);
        // Only a field's values go: what else it holds is read on, for the secrets it may carry.
        if (secret == Secret::Content)
            position += replacement.size();
    }
    return result;
}

} // namespace Xmpp
} // namespace Vorn
