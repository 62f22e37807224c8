#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Utils {

// What the emergency-address service answers, read from its JSON. A session names the page the
// user is sent to ("redirect_url") and the address whose status the check follows ("status_url"):
// it is usable only when both are http or https addresses with a host. A status part says the
// outcome by its "statusCode" alone: 0 success; 1, 3, 5 and 30 failure; other numbers not yet
// known; a JSON object without a numeric code is a failure, and what is no JSON says nothing yet.
class VerificationReplies
{
public:
    struct Session
    {
        QUrl redirect;
        QString statusUrl;
        bool usable = false;
    };
    enum class Outcome { Unknown, Success, Failure };

    static Session readSession(const QByteArray& body);
    static Outcome readStatus(const QByteArray& part);
    static bool isWebAddress(const QUrl& url);

private:
    VerificationReplies() = delete;
};

} // namespace Utils
