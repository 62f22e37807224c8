/*
 * Answers, on demand, which services of a session fail, and gathers the answers into one list of
 * banner row types. Each question reads the live session, its sub-sessions and controllers again;
 * nothing is cached, so a caller must ask anew after a change. failingTypes() combines the single
 * checks; chat and calls share subSessionFailing(), which builds on isSessionAvailable(). The
 * session and the enabler are held as QPointer and may vanish between calls, hence the null tests.
 */
#include "Models/error_info_rules.h"

#include "Models/error_info_model.h"
#include "vorn/actions/webcollab_enabler.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/outlook_consent.h"
#include "vorn/controllers/search/ldap_contact_search.h"
#include "vorn/presence/presence_controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "zu/core/logging/logging.h"

namespace Models {

namespace {

using ConfigId = Vorn::Configuration::Id;
using Vorn::Sessions::SubSession;

} // namespace

ErrorInfoRules::ErrorInfoRules(Vorn::Sessions::SessionManagerBase* session, Vorn::Actions::WebcollabEnabler* webcollab)
    : m_Session(session)
    , m_Webcollab(webcollab)
{
}

bool ErrorInfoRules::configFlag(int id) const
{
    return Vorn::Configuration::flag(m_Session ? m_Session->getConfig() : nullptr, ConfigId(id));
}

bool ErrorInfoRules::isSessionAvailable(const Vorn::Sessions::SubSession* subSession) const
{
    // Tested before the reconnection check, so a missing sub-session counts as available even
    // while the session reconnects. Callers that see absence as a fault must test for null
    // themselves.
    if (!subSession)
        return true;
    if (m_Session && m_Session->reconnectionActive())
        return false;
    switch (subSession->getState()) {
    case SubSession::None:
    case SubSession::Initialized:
    case SubSession::Disconnecting:
    case SubSession::Reconnecting:
        return false;
    // Connecting counts as available, so a sub-session still on its way up is not reported as
    // failing.
    case SubSession::Connecting:
    case SubSession::Connected:
        break;
    }
    return true;
}

bool ErrorInfoRules::subSessionFailing(int type) const
{
    const SubSession* subSession = m_Session ? m_Session->getSubSession(type) : nullptr;
    // isSessionAvailable() would call a missing sub-session available, so absence is settled here,
    // as a failure. With no session at all, chat and calls therefore both fail.
    if (!subSession)
        return true;
    return subSession->isEnabled() && !isSessionAvailable(subSession);
}

bool ErrorInfoRules::serverInterfaceFailing(bool networkLost) const
{
    const SubSession* ivq = m_Session ? m_Session->getSubSession(SubSession::IVQ) : nullptr;
    // Unlike in subSessionFailing(), a missing sub-session is no fault here: without an enabled
    // IVQ there is nothing to report.
    if (!ivq || !ivq->isEnabled())
        return false;
    if (!configFlag(int(ConfigId::CallFromPhone)) && !configFlag(int(ConfigId::ServerCallServices)))
        return false;
    // A lost network outweighs the sub-session's state, which may still read Connected.
    return networkLost || !isSessionAvailable(ivq);
}

bool ErrorInfoRules::chatFailing() const
{
    // Offline mode is a pause the service chose, not a fault.
    const Vorn::Presence::PresenceController* presence = m_Session ? m_Session->getPresenceController() : nullptr;
    if (presence && presence->getOfflineMode())
        return false;
    return subSessionFailing(SubSession::XMPP);
}

bool ErrorInfoRules::callsFailing() const
{
    return subSessionFailing(SubSession::SIP);
}

bool ErrorInfoRules::emergencyCallsUnsupported() const
{
    return configFlag(int(ConfigId::EmergencyCallsChecked)) && !configFlag(int(ConfigId::EmergencyCalls));
}

bool ErrorInfoRules::desktopShareFailing() const
{
    return m_Webcollab && (m_Webcollab->hasAuthorizationFailed() || m_Webcollab->hasConnectionFailed());
}

bool ErrorInfoRules::outlookMissing() const
{
    if (!m_Session)
        return false;
    // The desktops we run on have no Outlook: a feature the user enabled is one that cannot work.
    const auto* search = m_Session->getOutlookContactSearch();
    if (search && search->isEnabled())
        return true;
    const auto* calendar = m_Session->getOutlookCalendar();
    return calendar && calendar->isEnabled();
}

ErrorInfoRules::LdapRow ErrorInfoRules::ldapRow() const
{
    const Vorn::Controllers::Search::LdapContactSearch* search
        = m_Session ? m_Session->getLdapContactSearch() : nullptr;
    if (!search || !search->isChecked() || !search->getAuthenticationRequired())
        return NoLdapRow;
    // Missing credentials are tested before the authentication state, so a search with neither
    // yields LdapCredentialsMissing, not LdapAuthenticationFailed.
    if (!search->getLdapCredentials()) {
        ZU_LOG_DEBUG << "Creating.";
        return LdapCredentialsMissing;
    }
    if (!search->getAuthState()) {
        ZU_LOG_DEBUG << "Appending.";
        return LdapAuthenticationFailed;
    }
    return NoLdapRow;
}

bool ErrorInfoRules::contactListReadOnly() const
{
    const Vorn::Contacts::Contacts* contacts = m_Session ? m_Session->contactsManager().data() : nullptr;
    return contacts && contacts->isReadOnlyMode();
}

QList<int> ErrorInfoRules::failingTypes(bool networkLost) const
{
    QList<int> types;
    // A lost network replaces the rows of the single services, but the two checks after the branch
    // still run. With the network lost, an Outlook feature enabled and a writable contact list,
    // the result is 0, 9. The order of appending is the order of the rows.
    if (networkLost) {
        types << ErrorInfoModel::NetworkLost;
    } else {
        if (serverInterfaceFailing(false))
            types << ErrorInfoModel::ServerInterface;
        if (chatFailing())
            types << ErrorInfoModel::Chat;
        if (callsFailing())
            types << ErrorInfoModel::Calls;
        if (emergencyCallsUnsupported())
            types << ErrorInfoModel::EmergencyCalls;
        if (desktopShareFailing())
            types << ErrorInfoModel::DesktopShare;
        ZU_LOG_DEBUG << "Failing services: " << types.size();
        if (ldapRow() != NoLdapRow)
            types << ErrorInfoModel::Ldap;
    }
    if (outlookMissing())
        types << ErrorInfoModel::Outlook;
    if (contactListReadOnly())
        types << ErrorInfoModel::ContactListReadOnly;
    return types;
}

} // namespace Models
