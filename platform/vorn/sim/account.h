#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Vorn {
namespace Sim {

// One user account of the simulated service, as its fixture file gives it (see Service).
struct Account
{
    QString user; // the full user name the client signs in with
    QString password; // test data, never logged
    QString displayName;
    QString loginUrl; // the login address that serves the account; empty: any
    QString config; // the provider configuration it must sign in with; empty: any
    QStringList services; // of "sip", "xmpp", "ivq"

    // Null, with the reason in error, when a required member is missing or has the wrong type.
    static std::optional<Account> fromJson(const QJsonObject& object, QString* error);

    // An empty address is the installation's own, which serves every account.
    bool isServedAt(const QString& address) const;
    bool hasService(const QString& service) const { return services.contains(service); }
    // User names compare without regard to case.
    bool isUser(const QString& name) const;
};

} // namespace Sim
} // namespace Vorn
