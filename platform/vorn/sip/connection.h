#pragma once

#include "vorn/backend/connection.h"
#include "vorn/sip/login_address.h"

#include <QSet>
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
//
// Requests: those of calls go to Calls (Calls::carries), ConfigureMedia and LoadHistory are answered
// here, every other kind is refused (sendWithSecret). Its parts, each described above its class:
// - Core drives the library on a timer of the GUI thread, so every library callback arrives from the
//   event loop (every 20 ms; 4 ms while a call's signalling is under way; 100 ms while every call is an
//   established audio call over UDP, when SocketWake takes a message up as it arrives). Calls offer
//   G.722, Opus, PCMU and PCMA in that order, in 40 ms packets.
// - RegistrarCheck resolves the registrar, checks its certificate over TLS and tells where the core
//   listens. Only the registrar reaches the core: over TCP and TLS it listens on no port, over UDP a
//   kernel filter drops datagrams from other addresses (DatagramFilter, Core::onlyFromRegistrar).
// - RequestGate stands before the library's own handling of what arrives (in its listener's place on
//   the library's SIP stack); Admission screens each request outside a transaction, and the gate hands
//   the library the password only for what the registrar answers (Core::invite): nothing within a
//   dialog carries it. SdesProfile takes SRTP keys offered on plain RTP onto the secure profile.
// - Registration registers with digest authentication; the password is kept under the ticket
//   (Backend::KeptPasswords, shared with XMPP).
// - Calls carries the calls (ConferenceCall the one mixed here by Conference, CallVideo their video);
//   every call that ends is an entry of the account's Backend::RunHistory (Backend::callLogEntry,
//   shared with the simulated service). A conference comes with its share (Conference::share, view
//   only), which ends just before it. A transfer by the other party passes ReferScreen; the call it
//   makes takes the transferred one's place in the user's session while HandedCalls keeps that one
//   until it ends.
// - Subscription (an event package's dialog) serves MessageWaiting (message-summary) and BusyLamp
//   (dialog events, read by LineDialogs).
// - MediaDevices maps the chosen devices onto the library's for every core; SoundDevices tells when
//   there is none. The media engine's pictures come through VideoDisplay, on the engine's thread.
// - ProtocolLog taps the library's log once a process, redacted by Backend::LogRedaction::redactSip.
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
    QSet<int> m_ConferenceShares; // the sessions of conferences whose share was told
};

} // namespace Vorn::Sip
