#pragma once

#include "vorn/backend/kept_passwords.h"
#include "vorn/backend/run_history.h"
#include "vorn/backend/service.h"
#include "vorn/sip/core.h"
#include "vorn/sip/media_devices.h"
#include "vorn/sip/registration.h"

#include <QHash>

namespace Vorn::Sip {

// The SIP back end, chosen by a login address "sip://registrar[:port][;transport=tls]" (see
// LoginAddress). The user name is the SIP user ("alice", or "alice@domain" where the domain is not
// the registrar's name); the password is the digest password. It keeps the password of a
// registered account under the ticket its sign-in answered, so that a reconnection can sign in
// again: in memory only, never logged, forgotten at sign-out and when the session ends.
class Service : public Vorn::Backend::Service
{
    Q_OBJECT
public:
    struct Options
    {
        Core::Options core;
        Registration::Options registration;
    };

    using Vorn::Backend::Service::Service;

    Vorn::Backend::Connection* connectTo(const QString& address, QObject* parent) override;
    void forgetTicket(const QString& ticket) override { m_Passwords.forgetTicket(ticket); }

    // For connections made from now on.
    void setOptions(const Options& options) { m_Options = options; }
    const Options& options() const { return m_Options; }
    // The devices the user chose for calls: every connection's core takes them as it is made and
    // whenever they change.
    const MediaDevices& mediaDevices() const { return m_MediaDevices; }
    void setMediaDevices(const MediaDevices& devices) { m_MediaDevices = devices; }

    Vorn::Backend::KeptPasswords& passwords() { return m_Passwords; }
    // Whether a sign-in to the address that failed so earns a line of the log: not when the sign-in
    // before to it failed the same way, so that tries again and again leave one line.
    bool isNewSignInFailure(const QString& address, const QString& failure);
    void noteSignedIn(const QString& address) { m_SignInFailures.remove(address); }
    // The id of a new call's communication session: unique for the run.
    int nextSession() { return ++m_LastSession; }
    // The calls of the account ("user@domain") in this run.
    Vorn::Backend::RunHistory& historyOf(const QString& account) { return m_Histories[account]; }

private:
    Options m_Options;
    MediaDevices m_MediaDevices;
    int m_LastSession = 0;
    Vorn::Backend::KeptPasswords m_Passwords;
    QHash<QString, Vorn::Backend::RunHistory> m_Histories;
    QHash<QString, QString> m_SignInFailures; // the latest failure by the login address
};

} // namespace Vorn::Sip
