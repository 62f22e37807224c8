#pragma once

#include "vorn/sip/request_gate.h"

#include <QByteArray>

#include <functional>

typedef struct _LinphoneCore LinphoneCore;

namespace Vorn::Sip {

class Core;

// Decides on a transfer by the other party of a call (a REFER within its dialog), as the core's
// Admission asks: it is followed only within an established call of the user's whose other party came
// through the registrar (Core::onlyFromRegistrar), and only to an address the registrar routes for the
// account's domain; any other is refused (403) and logged, so that the library places no call.
class ReferScreen
{
public:
    // What the screen needs to know of the user's call of a dialog: its session (0 when there is no such
    // call) and whether it is established and free to be transferred.
    struct Call
    {
        int session = 0;
        bool established = false;
    };
    using Lookup = std::function<Call(const QByteArray& callId)>;

    ReferScreen(const Core& core, Lookup lookup);

    // 0 when the library may follow the REFER, else the status it is refused with.
    int operator()(const RequestGate::Request& refer) const;

    // A user at the account's domain, with no port or maddr that would send the call past the registrar
    // to a host of the sender's choosing.
    static bool routedByRegistrar(LinphoneCore* core, const QByteArray& referTo);

private:
    const Core& m_Core;
    Lookup m_Lookup;
};

} // namespace Vorn::Sip
