/*
 * Keeps the user's credentials record and the services that need credentials of their own in step
 * with the session. noteIdentities() writes user names into the record after a sign-in, giveTo()
 * passes on the directory credentials that came with the login, and restore() asks the secret
 * store for saved ones. giveTo() has to run before the answers to restore() arrive, because it
 * decides whether saved directory credentials may still reach the search.
 */
#include "vorn/sessions/service_credentials.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/controllers/search/ldap_contact_search.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "vorn/utils/credentials/user_credentials.h"
#include "vorn/webcollab/webcollab_controller.h"

namespace Vorn {
namespace Sessions {

ServiceCredentials::ServiceCredentials(
    SessionManagerBase& session, const QString& user, const Vorn::Utils::Credentials::CredentialsData& ldap)
    : m_Session(session)
    , m_User(user)
    , m_Ldap(ldap)
{
}

void ServiceCredentials::noteIdentities(const Vorn::Backend::SignInResult& result)
{
    using Utils::Credentials::Type;
    Utils::Credentials::CredentialsManager* manager = m_Session.getCredentialsManager();
    Utils::Credentials::UserCredentials record;
    // The user's record is completed, not created: without one there is nothing to note.
    if (!manager || !manager->getCredentials(manager->loginType(), m_User, record))
        return;
    QString sip = result.own.properties.value(Contacts::Properties::Uri).toString();
    if (sip.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive))
        sip = sip.mid(4);
    // Without an address of its own, calls sign in with the login's name.
    if (sip.isEmpty())
        sip = m_User;
    const struct
    {
        SubSession::Type subSession;
        Type type;
        QString name;
    } identities[] = {
        {SubSession::SIP, Utils::Credentials::SIP, sip},
        {SubSession::XMPP, Utils::Credentials::XMPP, result.own.imAddress()},
    };
    bool changed = false;
    for (const auto& identity : identities) {
        const SubSession* subSession = m_Session.getSubSession(identity.subSession);
        // An identity is skipped when its sub-session is absent or disabled, when it has no name,
        // or when the record has that name already. A reconnection that brings the same addresses
        // therefore writes nothing.
        if (!subSession || !subSession->isEnabled() || identity.name.isEmpty()
            || record.getCredentials(identity.type).getUsername() == identity.name)
            continue;
        // Starts from the entry in the record, so that only its user name is replaced.
        Utils::Credentials::CredentialsData data = record.getCredentials(identity.type);
        data.setUsername(identity.name);
        record.setCredentials(identity.type, data);
        changed = true;
    }
    if (changed)
        manager->addCredentials(record);
}

void ServiceCredentials::giveTo(Vorn::Controllers::Search::LdapContactSearch* ldap)
{
    // Remembered before the credentials are dropped below; the answer in restore() reads it.
    m_LdapFromSignIn = !m_Ldap.getUsername().isEmpty();
    if (m_LdapFromSignIn)
        ldap->setCredentials(m_Ldap.getUsername(), m_Ldap.getPassword());
    m_Ldap = Utils::Credentials::CredentialsData();
}

void ServiceCredentials::restore()
{
    using Utils::Credentials::Type;
    Utils::Credentials::CredentialsManager* manager = m_Session.getCredentialsManager();
    if (!manager)
        return;
    for (Type type : {Utils::Credentials::LDAP, Utils::Credentials::WebCollab}) {
        // Only what the configuration has credentials for is asked of the secret store.
        if (!manager->availableTypes().contains(type))
            continue;
        manager->fetchServiceCredentials(
            m_User, type, &m_Session, [this, type](const Utils::Credentials::CredentialsData& data) {
                // An answer with neither name nor password means nothing was saved: what is in use
                // stays.
                if (data.getUsername().isEmpty() && data.getPassword().isEmpty())
                    return;
                // The manager is asked for again, since the answer may come after the session has
                // changed it.
                if (Utils::Credentials::CredentialsManager* held = m_Session.getCredentialsManager())
                    held->restoreCredentials(m_User, type, data);
                if (type == Utils::Credentials::LDAP) {
                    // Saved credentials go into the record above in either case, but the search
                    // takes them only if the login brought none.
                    if (Controllers::Search::LdapContactSearch* ldap = m_Session.getLdapContactSearch();
                        ldap && !m_LdapFromSignIn)
                        ldap->setCredentials(data.getUsername(), data.getPassword());
                    return;
                }
                if (Webcollab::WebcollabController* webcollab = m_Session.webcollabController()) {
                    // Web collaboration takes a whole record, so one is made with just this entry.
                    Utils::Credentials::UserCredentials record;
                    record.setCredentials(type, data);
                    webcollab->setCredentials(record, Utils::Credentials::CredentialsData(), type);
                }
            });
    }
}

} // namespace Sessions
} // namespace Vorn
