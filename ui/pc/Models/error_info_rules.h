#pragma once

#include <QList>
#include <QPointer>

namespace Vorn {
namespace Actions {
class WebcollabEnabler;
}
namespace Sessions {
class SessionManagerBase;
class SubSession;
} // namespace Sessions
} // namespace Vorn

namespace Models {

// Which of the session's services fail now, read from the session, its sub-sessions and
// controllers at the moment of asking. The error banner's rows follow these answers.
//
// A sub-session that is not connecting or connected, and every sub-session while the session
// reconnects, counts as unavailable.
class ErrorInfoRules
{
public:
    ErrorInfoRules(Vorn::Sessions::SessionManagerBase* session, Vorn::Actions::WebcollabEnabler* webcollab);

    // False in the sub-session states 0, 1, 4 and 5 and while the session reconnects; true for
    // no sub-session at all.
    bool isSessionAvailable(const Vorn::Sessions::SubSession* subSession) const;

    bool serverInterfaceFailing(bool networkLost) const;
    bool chatFailing() const;
    bool callsFailing() const;
    bool emergencyCallsUnsupported() const;
    bool desktopShareFailing() const;
    bool outlookMissing() const;
    bool contactListReadOnly() const;
    // The corporate directory's row: none, the credentials are missing, or the server refused them.
    enum LdapRow {
        NoLdapRow,
        LdapCredentialsMissing,
        LdapAuthenticationFailed,
    };
    LdapRow ldapRow() const;

    // The row types of every failing service, in the banner's order.
    QList<int> failingTypes(bool networkLost) const;

private:
    // A missing sub-session fails; a disabled one does not.
    bool subSessionFailing(int type) const;
    bool configFlag(int id) const;

    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    QPointer<Vorn::Actions::WebcollabEnabler> m_Webcollab;
};

} // namespace Models
