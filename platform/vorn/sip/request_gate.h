#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

typedef struct _LinphoneCore LinphoneCore;

namespace Vorn::Sip {

// Stands between one core's SIP stack and the library's own handling of what the stack delivers, which
// the library opens to no one: the gate takes the place of the library's listener on the stack (found
// in the library's signalling object, whose layout it checks against the library's version and the types
// of what it finds there) and hands on what it lets through. Without it (another library than the one
// it knows) nothing is installed and isInstalled() says so.
//
// Requests: each one the stack has no transaction for is shown to the screen first; one the screen
// turns down is answered with the status it names, without state, and never reaches the library. An
// ACK outside any dialog (one for such an answer) is dropped. The SDP of what the library takes, request
// or response, reaches it as the SDP reading gives it.
//
// Credentials: the library answers a challenge, and puts credentials into a request ahead of one, with
// the password it is given each time it asks; the gate gives it only for the requests the registrar
// itself answers: in answer to a challenge for a request outside any dialog (a REGISTER, a SUBSCRIBE
// or an INVITE the user starts, which go through the registrar), and ahead for the requests
// withCredentialsAhead() sends. Requests within a dialog, which the proxy passes on to the other party
// (a re-INVITE, a REFER, a BYE), never carry them, also when challenged. beforeIteration() keeps the
// gate in front of the stack's own refreshers (which answer the registrar's challenges of
// registrations and subscriptions): a core calls it before each turn of the library.
class RequestGate
{
public:
    struct Request
    {
        QByteArray method;
        // Within a dialog of the library's (a call, a subscription).
        bool withinDialog = false;
        // The package of the Event header; the type of the body.
        QByteArray event;
        QByteArray contentType;
        // "user@host" of the From header, lower case.
        QByteArray sender;
        QByteArray callId;
        // The address of a REFER's Refer-To header.
        QByteArray referTo;
    };
    // 0 lets the request through; otherwise the SIP status it is refused with.
    using Screen = std::function<int(const Request&)>;
    // The SDP body of a request or response as the library is to read it.
    using SdpReading = std::function<QByteArray(const QByteArray& sdp)>;

    explicit RequestGate(LinphoneCore* core);
    ~RequestGate();
    RequestGate(const RequestGate&) = delete;
    RequestGate& operator=(const RequestGate&) = delete;

    bool isInstalled() const;
    void setScreen(Screen screen);
    void setSdpReading(SdpReading reading);
    // The library may put credentials ahead into what it sends within send (a call the user places).
    void withCredentialsAhead(const std::function<void()>& send);
    // While registering holds (the account's registration under way, which only the registrar
    // answers), the library may have the password: the registration's first challenge can come in the
    // turn its refresher was made in, before the gate is in front of it.
    void setRegistering(std::function<bool()> registering);
    void beforeIteration();

    // What the gate and the library's listeners it made share; they may outlive the gate.
    struct State;

private:
    std::shared_ptr<State> m_State;
};

} // namespace Vorn::Sip
