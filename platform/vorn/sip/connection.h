#pragma once

#include "vorn/backend/connection.h"
#include "vorn/sip/login_address.h"

#include <QTimer>

#include <memory>
#include <optional>

namespace Vorn::Sip {

class BusyLamp;
class Calls;
class Core;
class MessageWaiting;
class ProtocolLog;
class Registration;
class RegistrarCheck;
class Service;

// One connection of a session to the user's SIP registrar (see Service for the login address).
//
// It is Open at once; signIn() first checks the registrar (RegistrarCheck: its name, and over TLS its
// certificate), then registers with digest authentication (Registration) on a core of its own
// (Core), and is signed in once the registrar accepts. A registrar that refuses the credentials
// fails the sign-in with AuthenticationFailed, one that cannot be reached with
// ServerConnectionFailed, and one that does not answer within a minute the same.
// The one sub-session is SIP, named by the registrar's host. A registration lost afterwards is the
// SIP sub-session going down (subSessionChanged) while the connection stays signed in; it comes up
// again once the registrar accepts a renewed registration. A registrar that refuses the credentials
// later ends the session as CredentialsChanged. Calls are Calls'; every call that ends becomes an
// entry of the account's history for the run (Service::historyOf), which each sign-in lists. Once
// registered it subscribes to the account's voice-mail summary (MessageWaiting), again whenever the
// registration comes back, and tells each new count (messageWaitingChanged); so it does for the
// lines the login address watches (BusyLamp): the sign-in carries them as the busy lamp's lines and
// each change follows (busyLampLineChanged). Picking a watched line's call up is not carried.
// ConfigureMedia makes the devices it names, and the camera's size, the calls' (MediaDevices), also for the
// connections of later sign-ins. Requests nothing here carries are refused; the history loads from
// the run's entries. A machine without a sound device to play on or record from is told once
// (audioDevicesMissing), with the first call whose media runs; its calls go on the null device
// (Core). The library's log, redacted, is the SIP sub-session's protocol log (protocolLogged).
class Connection : public Vorn::Backend::Connection
{
    Q_OBJECT
public:
    Connection(Service& service, const QString& address, QObject* parent);
    ~Connection() override;

    void signIn(const QString& user, const QString& secret, const QString& configName, bool reconnection) override;
    void signOut() override;
    int send(Vorn::Backend::Request::Kind kind, const QVariantMap& payload) override;
    int sendWithSecret(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret) override;
    // Calls, and the history of calls.
    bool carries(Vorn::Backend::Request::Kind kind, const QVariantMap& payload) const override;

private:
    void onRegistrarChecked();
    void onRegistered();
    void fail(Vorn::Backend::RequestError::Code code);
    void refuse(int requestId, const Vorn::Backend::RequestError& error);

    Service& m_Service;
    const std::optional<LoginAddress> m_Registrar;
    ProtocolLog* m_Log; // a child
    RegistrarCheck* m_Check = nullptr; // a child while it runs
    std::unique_ptr<Core> m_Core;
    Registration* m_Registration = nullptr; // a child
    Calls* m_Calls = nullptr; // a child
    MessageWaiting* m_MessageWaiting = nullptr; // a child
    BusyLamp* m_BusyLamp = nullptr; // a child
    QString m_AccountUser;
    QString m_AccountDomain;
    QString m_Password; // only until the registrar accepts it
    QString m_Ticket;
    QTimer m_SignInTimer;
    int m_NextRequest = 1;
    bool m_AudioDevicesTold = false;
};

} // namespace Vorn::Sip
