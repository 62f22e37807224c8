/*
 * Decides whether the other party's request to transfer a call is followed: 0 lets it through, 403
 * refuses it. The call operator checks where requests can come from, then the call's state, then
 * the target address, and logs the outcome with the first reason that applies.
 */
#include "vorn/sip/refer_screen.h"

#include "vorn/sip/core.h"
#include "zu/core/logging/logging.h"

#include <QString>

#include <utility>

#include <linphone/core.h>

namespace Vorn::Sip {

namespace {

constexpr int Forbidden = 403;
// How much of a refused transfer's address the log keeps.
constexpr int LoggedAddressLength = 200;

// The domain of the account the core signed in with, empty without one.
QString accountDomain(LinphoneCore* core)
{
    LinphoneAccount* account = linphone_core_get_default_account(core);
    // Each step may give null, for no account, parameters or identity, and the chain then ends in
    // an empty domain.
    const LinphoneAccountParams* params = account ? linphone_account_get_params(account) : nullptr;
    const LinphoneAddress* identity = params ? linphone_account_params_get_identity_address(params) : nullptr;
    return identity ? QString::fromUtf8(linphone_address_get_domain(identity)) : QString();
}

bool isSip(const char* scheme)
{
    return qstricmp(scheme, "sip") == 0 || qstricmp(scheme, "sips") == 0;
}

} // namespace

ReferScreen::ReferScreen(const Core& core, Lookup lookup)
    : m_Core(core)
    , m_Lookup(std::move(lookup))
{
}

bool ReferScreen::routedByRegistrar(LinphoneCore* core, const QByteArray& referTo)
{
    const QString domain = accountDomain(core);
    // Without an account domain there is nothing to compare with, so no address is made and the
    // target is refused.
    LinphoneAddress* address = domain.isEmpty() ? nullptr : linphone_core_create_address(core, referTo.constData());
    if (!address)
        return false;
    const char* user = linphone_address_get_username(address);
    const bool routed = isSip(linphone_address_get_scheme(address)) && user && *user
        && QString::fromUtf8(linphone_address_get_domain(address)).compare(domain, Qt::CaseInsensitive) == 0
        && linphone_address_get_port(address) <= 0 && !linphone_address_has_uri_param(address, "maddr");
    // Released only after the checks, as the user and domain strings belong to the address.
    linphone_address_unref(address);
    return routed;
}

int ReferScreen::operator()(const RequestGate::Request& refer) const
{
    const Call call = m_Lookup(refer.callId);
    // Stays null while nothing speaks against the transfer; the tests below run in order, so the
    // address is parsed only for an established call.
    const char* why = nullptr;
    if (!m_Core.onlyFromRegistrar())
        why = "requests reach the program from elsewhere than the registrar";
    else if (call.session == 0 || !call.established)
        why = "not within an established call";
    else if (!routedByRegistrar(m_Core.core(), refer.referTo))
        why = "the address is not one at the account's domain";
    if (!why) {
        ZU_LOG_INFO << "SIP: the other party of call " << call.session << " transfers it";
        return 0;
    }
    ZU_LOG_WARNING << "SIP: a transfer of call " << call.session << " to " << refer.referTo.left(LoggedAddressLength)
                   << " refused: " << why;
    return Forbidden;
}

} // namespace Vorn::Sip
