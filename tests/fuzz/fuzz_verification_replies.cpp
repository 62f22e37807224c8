// What the emergency-address service answers (VerificationReplies): a session is usable only with
// two web addresses, and then with exactly the ones written; a status part's outcome is decided by
// its status code alone, whatever else the object holds; nothing the service sends is a success
// unless its code is 0.
#include "Utils/web_services/verification_replies.h"
#include "fuzz_support.h"

#include <QJsonDocument>
#include <QJsonObject>

using Utils::VerificationReplies;

namespace {

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);

    // The input as the service's answers.
    const VerificationReplies::Session session = VerificationReplies::readSession(input);
    if (session.usable) {
        FUZZ_CHECK(VerificationReplies::isWebAddress(session.redirect), session.redirect.toString());
        FUZZ_CHECK(VerificationReplies::isWebAddress(QUrl(session.statusUrl)), session.statusUrl);
    }
    const VerificationReplies::Outcome outcome = VerificationReplies::readStatus(input);
    if (outcome == VerificationReplies::Outcome::Success) {
        const QJsonValue code = QJsonDocument::fromJson(input).object().value(QLatin1String("statusCode"));
        FUZZ_CHECK(code.isDouble() && code.toDouble() == 0.0, QString::fromUtf8(input));
    }

    // The input's text as the addresses of a session: read back as written, or refused.
    const QString text = QString::fromUtf8(input);
    const int split = text.indexOf(QLatin1Char('\n'));
    const QString redirect = split < 0 ? text : text.left(split);
    const QString status = split < 0 ? text : text.mid(split + 1);
    const VerificationReplies::Session written = VerificationReplies::readSession(
        json({{QStringLiteral("redirect_url"), redirect}, {QStringLiteral("status_url"), status}}));
    const bool web = VerificationReplies::isWebAddress(QUrl(redirect, QUrl::StrictMode))
        && VerificationReplies::isWebAddress(QUrl(status));
    FUZZ_CHECK(written.usable == web, text);
    if (written.usable) {
        FUZZ_CHECK(written.redirect == QUrl(redirect, QUrl::StrictMode), redirect);
        FUZZ_CHECK(written.statusUrl == status, status);
    }

    // The status code alone decides: the input's object, if any, with a code of its first byte.
    if (size > 0) {
        QJsonObject object = QJsonDocument::fromJson(input.mid(1)).object();
        const int code = int(int8_t(data[0]));
        const VerificationReplies::Outcome alone
            = VerificationReplies::readStatus(json({{QStringLiteral("statusCode"), code}}));
        object.insert(QStringLiteral("statusCode"), code);
        FUZZ_CHECK(VerificationReplies::readStatus(json(object)) == alone, QString::fromUtf8(input));
        FUZZ_CHECK((alone == VerificationReplies::Outcome::Success) == (code == 0), QString::number(code));
    }
    return 0;
}
