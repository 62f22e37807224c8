#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QString>

namespace Vorn {
namespace Sim {

// The presence domain: the user's own presence and the presence of the user's contacts (kept in
// the contacts domain's records).
//
// Fixture members of an account: "presence" (the user's own state at sign-in, default
// "available") and "status" (its status text); a contact's "presence", "status" and "location"
// are read with the contact (see Service).
//
// Requests: PublishPresence (state 0 to 20, Refused otherwise) sets the user's own state and keeps
// the status text. SetSubscription (NotFound for an unknown contact) starts or ends the user's
// subscription to a contact's presence: ending it makes the presence unknown (0), starting it makes
// an unknown presence pending (1) until the contact publishes. Every change, published or made by a test, goes to the
// user's signed-in connections as Connection::presenceChanged (contact id 0 for the user's own).
class PresenceDomain : public Domain
{
public:
    struct Own
    {
        int state = 10; // available
        QString statusText;
    };

    explicit PresenceDomain(Service& service);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    // The user's own presence; the default for an unknown user.
    Own own(const QString& user) const { return m_Own.value(accountUser(user)); }

    // Test controls. False for an unknown user, contact or state.
    // A contact of the user's list publishes a presence; contact id 0 is the user's own.
    bool setPresence(const QString& user, int contactId, int state, const QString& statusText = QString());
    // The user's presence changes elsewhere (another client, the calendar).
    bool setOwnPresence(const QString& user, int state, const QString& statusText);

private:
    Answer handleSubscription(const QString& user, const Request& request);

    QHash<QString, Own> m_Own; // by account user
};

} // namespace Sim
} // namespace Vorn
