#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Sim {

// Presence requests: other users ask to see the user's presence, and the user accepts, denies or
// blocks each of them.
//
// Fixture member of an account:
//   "presenceRequests": [{"im": "lee@zarn.example", "name": "Lee Park", "afterMs": 4000}]
// "im" is required; "name" is optional; "afterMs" (default 0) holds the request back until that long
// after the user's first sign-in, so that the demo sees one arrive. Requests waiting at sign-in
// come with the sign-in result (SignInResult::presenceRequests: maps of "jid" and "name").
//
// Requests (payload "jid"): AcceptPresenceRequest adds the asker to the user's list (unless a contact
// has that IM address already); DenyPresenceRequest only drops the request; BlockPresenceRequest
// drops it and every later request of that address. NotFound for an address that asks nothing.
// A new request goes to the user's signed-in connections as Connection::presenceRequestAdded, an
// answered one as Connection::presenceRequestRemoved, before the answer.
class PresenceRequestsDomain : public Domain
{
public:
    explicit PresenceRequestsDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    // The requests waiting for the user's answer, oldest first (maps of "jid" and "name").
    QList<QVariantMap> pending(const QString& user) const { return m_Users.value(accountUser(user)).pending; }
    bool isBlocked(const QString& user, const QString& jid) const;

    // Test control: someone asks; false for an unknown user, an empty or blocked address, or one
    // that asks already.
    bool addRequest(const QString& user, const QString& jid, const QString& name);
    // Test control: the requests held back that have not arrived yet never will.
    void cancelHeldBack();

private:
    struct Later
    {
        QString jid;
        QString name;
        int afterMs = 0;
    };
    struct UserRequests
    {
        QList<QVariantMap> pending;
        QSet<QString> blocked; // lower case
        QList<Later> later; // asked after the first sign-in
    };

    int indexOf(const QString& name, const QString& jid) const;
    // Schedules the requests held back, once.
    void scheduleLater(const QString& name) const;
    // A held-back request's time has come, unless it was cancelled.
    void deliverLater(const QString& name, const QString& jid);

    QHash<QString, UserRequests> m_Users; // by account user
    mutable QSet<QString> m_Scheduled; // users whose held-back requests are on their way
};

} // namespace Sim
} // namespace Vorn
