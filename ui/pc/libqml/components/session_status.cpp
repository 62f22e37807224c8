/*
 * Answers a scene's questions from the client and the session, and turns their change signals into
 * its own. Only the offline mode is cached, so that readOfflineMode can tell a real change from a
 * repeated one; the other answers are read afresh. The session is held by a guarded pointer and
 * tested before use, while the client is a plain pointer and must outlive the calls that read it.
 * xmppError and rosterReceived both build on xmppEnabled, so a session without XMPP reports no
 * error and no wait.
 */
#include "libqml/components/session_status.h"

#include "Models/error_info_model.h"
#include "Providers/factory.h"
#include "vorn/actions/comms_session_watcher_enabler.h"
#include "vorn/actions/webcollab_enabler.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/presence/presence_controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "zu/core/logging/logging.h"

namespace QML {

using Vorn::Sessions::SubSession;

SessionStatus::SessionStatus(
    Vorn::Client* client, Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory, QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Session(session)
    , m_ErrorInfo(new Models::ErrorInfoModel(session, factory ? factory->getWebcollabEnabler() : nullptr, this))
{
    if (auto* watcher = factory ? factory->getCommsSessionWatcherEnabler() : nullptr)
        ZU_CONNECT(watcher, &Vorn::Actions::Enabler::enable, m_ErrorInfo,
            &Models::ErrorInfoModel::allowedToStartNewCommsSessionChanged);
    // Takes the starting value before offlineModeChanged is connected. The result is dropped,
    // since nobody can be listening to this object yet.
    readOfflineMode();
    if (m_Client)
        ZU_CONNECT(m_Client, &Vorn::Client::xmppConnectStateChanged, this, &SessionStatus::onXmppConnectStateChanged);
    if (Vorn::Presence::PresenceController* presence = m_Session ? m_Session->getPresenceController() : nullptr)
        ZU_CONNECT(presence, &Vorn::Presence::PresenceController::offlineModeChanged, this,
            &SessionStatus::onOfflineModeChanged);
}

void SessionStatus::onXmppConnectStateChanged(bool connected)
{
    if (!m_Session)
        return;
    emit serviceReachableChanged(connected);
    // The cached mode has to be current before rosterReceivedChanged goes out, because
    // rosterReceived reads it.
    if (readOfflineMode())
        emit offlineModeChanged();
    emit xmppConnectStateChanged();
    // The service sends the roster with the connection, so it comes and goes with it.
    emit rosterReceivedChanged();
}

void SessionStatus::onOfflineModeChanged()
{
    // Reading also updates the cache, so a repeated signal for the same mode ends here and
    // listeners hear of each change once.
    if (!m_Session || !readOfflineMode())
        return;
    emit offlineModeChanged();
    emit rosterReceivedChanged();
}

Vorn::Contacts::Contacts* SessionStatus::contacts() const
{
    return m_Session ? m_Session->contactsManager().data() : nullptr;
}

QObject* SessionStatus::ownContact() const
{
    return contacts() ? contacts()->getOwnContact() : nullptr;
}

bool SessionStatus::hasGroups() const
{
    return contacts() && contacts()->getGroups().size() > 1;
}

QString SessionStatus::lastDialedNumber() const
{
    Vorn::Controllers::CommsSessionController* controller
        = m_Session ? m_Session->getCommsSessionController() : nullptr;
    return controller ? controller->lastDialedNumber() : QString();
}

bool SessionStatus::xmppConnected() const
{
    return m_Client && m_Client->isXmppConnected();
}

bool SessionStatus::xmppEnabled() const
{
    if (!m_Session || !Vorn::Configuration::flag(m_Session->getConfig(), Vorn::Configuration::Id::XmppChatAndPresence))
        return false;
    const SubSession* xmpp = m_Session->getSubSession(SubSession::XMPP);
    return xmpp && xmpp->isEnabled();
}

bool SessionStatus::xmppError() const
{
    // Without XMPP there is no XMPP connection to miss.
    if (!xmppEnabled())
        return false;
    // xmppEnabled has just shown that the session and its XMPP sub-session exist, so neither is
    // tested again. Any state other than Connected counts, not just a failed one.
    return m_Session->getSubSession(SubSession::XMPP)->getState() != SubSession::Connected;
}

bool SessionStatus::readOfflineMode()
{
    const Vorn::Presence::PresenceController* presence = m_Session ? m_Session->getPresenceController() : nullptr;
    const bool offline = presence && presence->getOfflineMode();
    // With false cached and the controller now at true, the first call stores true and returns
    // true; a second call returns false.
    if (offline == m_OfflineMode)
        return false;
    m_OfflineMode = offline;
    return true;
}

bool SessionStatus::rosterReceived() const
{
    if (!m_Session)
        return false;
    // No roster is expected in these cases, so waiting for one would never end. With XMPP enabled
    // and online, the answer stays false until the connection is up and the contacts exist.
    if (!xmppEnabled() || offlineMode())
        return true;
    // The roster is the contact list, which the session has once the service accepted the user.
    return xmppConnected() && contacts();
}

} // namespace QML
