#pragma once

#include "vorn/backend/request.h"
#include "vorn/sip/login_address.h"

#include <QObject>
#include <QString>
#include <QTimer>

typedef struct _LinphoneAccount LinphoneAccount;

namespace Vorn::Sip {

class Core;

// The registration of one account at its registrar, with digest authentication; the library
// refreshes it before it expires. The first outcome is registered() or refused(); afterwards a
// registration that fails (the registrar gone, unreachable, answering with an error) is lost() and
// tried again after waits that double from retryDelay up to maxRetryDelay, until it is regained().
// A registrar that refuses the credentials later (the password changed) is credentialsRefused().
// unregister() ends it with cleared(), also when the registrar does not answer in time.
class Registration : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        int expiry = 600; // seconds asked of the registrar
        int retryDelay = 2000; // milliseconds
        int maxRetryDelay = 60000;
    };

    struct Account
    {
        QString user; // the user part of the address, also the digest user name
        QString domain;
        QString password;
    };

    Registration(Core& core, const LoginAddress& registrar, const Options& options, QObject* parent);
    ~Registration() override;

    // False when the account cannot be an address; nothing follows then.
    bool start(const Account& account);
    void unregister();
    // "sip:user@domain".
    QString identity() const { return m_Identity; }
    // The library's word for why the registration failed last; empty before.
    QString failureReason() const;

signals:
    void registered();
    void refused(Vorn::Backend::RequestError::Code code);
    void lost();
    void regained();
    void credentialsRefused();
    void cleared();

private:
    enum class Stage { Idle, Registering, Registered, Lost, Unregistering, Done };

    void onStateChanged(LinphoneAccount* account, int state);
    void onFailed();
    void retry();
    void rememberRealm();
    Vorn::Backend::RequestError::Code failureCode() const;
    bool credentialsWereRefused() const;

    Core& m_Core;
    const LoginAddress m_Registrar;
    const Options m_Options;
    LinphoneAccount* m_Account = nullptr; // referenced
    QString m_Identity;
    QString m_User;
    QString m_Domain;
    Stage m_Stage = Stage::Idle;
    int m_NextRetryDelay = 0;
    QTimer m_Retry;
    QTimer m_UnregisterTimeout;
};

} // namespace Vorn::Sip
