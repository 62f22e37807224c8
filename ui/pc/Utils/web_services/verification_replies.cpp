/*
 * Turns raw reply bytes from the service into a session or an outcome, keeping no state and doing
 * no network work. Both readers parse the JSON first and treat a parse error as nothing learned: a
 * session that stays unusable, or an unknown outcome. Test usable before following a session's
 * addresses, since the fields are filled in even when they fail the address check.
 */
#include "Utils/web_services/verification_replies.h"

#include "zu/core/logging/logging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace Utils {

bool VerificationReplies::isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

VerificationReplies::Session VerificationReplies::readSession(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonObject reply = QJsonDocument::fromJson(body, &parseError).object();
    Session session;
    if (parseError.error != QJsonParseError::NoError)
        return session;
    // A missing or non-string field, or a body that is a JSON array, gives an empty string here,
    // and its invalid URL keeps usable false.
    session.redirect = QUrl(reply.value(QLatin1String("redirect_url")).toString(), QUrl::StrictMode);
    session.statusUrl = reply.value(QLatin1String("status_url")).toString();
    session.usable = isWebAddress(session.redirect) && isWebAddress(QUrl(session.statusUrl));
    return session;
}

VerificationReplies::Outcome VerificationReplies::readStatus(const QByteArray& part)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(part, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Outcome::Unknown;
    const QJsonValue code = document.object().value(QLatin1String("statusCode"));
    // A reply that names no status cannot confirm the address.
    if (!document.isObject() || !code.isDouble()) {
        ZU_LOG(Zu::Core::Logging::Error) << "Status reply without a status code";
        return Outcome::Failure;
    }
    // The fallback of -1 covers numbers that are not a whole int: 1.5 ends as Unknown in the
    // default branch, not as failure 1.
    const int status = code.toInt(-1);
    ZU_LOG_INFO << "Status Received: " << status;
    switch (status) {
    case 0:
        return Outcome::Success;
    case 1:
    case 3:
    case 5:
    case 30:
        return Outcome::Failure;
    default:
        return Outcome::Unknown;
    }
}

} // namespace Utils
