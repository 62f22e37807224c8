#pragma once

#include "vorn/backend/contacts/contact_record.h"
#include "vorn/backend/history/record.h"
#include "vorn/backend/presence_state.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Vorn {
namespace Sim {

// One user account of the simulated service. fromJson reads the session's members of a fixture
// account (user, password, displayName, loginUrl, config, services); Service::account() adds what
// the other domains hold of the user (the view below), so that a test reads it in one place.
struct Account
{
    QString user; // the full user name the client signs in with
    QString password; // test data, never logged
    QString displayName;
    QString loginUrl; // the login address that serves the account; empty: any
    QString config; // the provider configuration it must sign in with; empty: any
    QStringList services; // of "sip", "xmpp", "ivq"

    // The view of the other domains, filled by Service::account().
    int presenceState = Backend::PresenceState::Available; // the user's own presence
    QString statusText;
    QStringList groups; // the user's contact groups, in order
    QList<Vorn::Contacts::ContactRecord> contacts;
    QList<Vorn::History::Record> history;
    int messageWaiting = 0;

    // Null, with the reason in error, when a required member is missing or has the wrong type.
    static std::optional<Account> fromJson(const QJsonObject& object, QString* error);

    // An empty address is the installation's own, which serves every account.
    bool isServedAt(const QString& address) const;
    bool hasService(const QString& service) const { return services.contains(service); }
    // User names compare without regard to case.
    bool isUser(const QString& name) const;
    // The user's own contact: id 0, the display name, the user name as IM address.
    Vorn::Contacts::ContactRecord ownContact() const;
    // The index in contacts of the contact with that id; -1 when there is none.
    int contactIndex(int id) const;
};

} // namespace Sim
} // namespace Vorn
