#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <optional>

namespace Vorn {
namespace Sim {

// What the service asks the client to put before its user: the emergency-calling disclaimer, a new
// version of the program, and a test of the client's HTTP connectivity through its proxy.
//
// Fixture member of an account (every part optional):
//   "prompts": {
//     "disclaimer": {"afterMs": 3000},
//     "newVersion": {"url": "https://zarn.example/download", "mandatory": false, "afterMs": 60000},
//     "connectivityTest": {"url": "http://zarn.example/", "afterMs": 0}
//   }
// Each part is told once per loaded fixture, afterMs milliseconds (default 0) after the account's
// first sign-in, to the connections signed in by then (a sign-in still under way is waited for).
// A newVersion or connectivityTest url must be http or https, else the fixture is refused.
//
// Requests: AnswerDisclaimer (payload "accepted") keeps the user's answer and answers it;
// ReportConnectivity (payload "url", "ok", "proxy") keeps the last report and answers "ok".
// Test controls tell the events at once.
class PromptsDomain : public Domain
{
public:
    struct Connectivity
    {
        QString url;
        bool ok = false;
        bool proxy = false;
    };

    explicit PromptsDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    // Test controls: the user's signed-in connections hear the event.
    void requireDisclaimer(const QString& user) const;
    void offerNewVersion(const QString& user, bool mandatory, const QString& url) const;
    void requestConnectivityTest(const QString& user, const QString& url) const;

    // The user's last answer to the disclaimer, none before the first.
    std::optional<bool> disclaimerAnswer(const QString& user) const;
    std::optional<Connectivity> lastConnectivity(const QString& user) const;

private:
    struct Timed
    {
        int afterMs = -1; // -1: not in the fixture
        QString url;
        bool mandatory = false;
    };
    struct Plan
    {
        Timed disclaimer;
        Timed newVersion;
        Timed connectivityTest;
    };

    QHash<QString, Plan> m_Plans; // by account user
    mutable QSet<QString> m_Scheduled; // users whose timed prompts are under way
    QHash<QString, bool> m_DisclaimerAnswers;
    QHash<QString, Connectivity> m_Connectivity;
};

} // namespace Sim
} // namespace Vorn
