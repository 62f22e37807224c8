/*
 * Moves presence rules between the service and the model and reports progress as one state value.
 * Loading and saving both end in the model's load(), so the service's answer, not the local edits,
 * becomes the saved state. On an error the model is left as it is, so edits remain for another
 * try. The channel is looked up on the session for each request, as the session may be gone by
 * then.
 */
#include "vorn/services/presence_rules_handler.h"

#include "vorn/requests/request_channel.h"
#include "vorn/services/presence_rules_model.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Services {

PresenceRulesHandler::PresenceRulesHandler(Vorn::Sessions::SessionManagerBase* session, QObject* parent)
    : QObject(parent)
    , m_Session(session)
    , m_Model(new PresenceRulesModel(this))
{
    if (session) {
        ZU_CONNECT(session, &Vorn::Sessions::SessionManagerBase::subSessionStateChanged, this,
            [this](Vorn::Sessions::SessionManagerBase*, const Vorn::Sessions::SubSession* subSession) {
                // Sent on each XMPP state change, even if the result stays the same, since
                // xmppConnected() is worked out afresh on each read.
                if (subSession && subSession->getType() == Vorn::Sessions::SubSession::XMPP)
                    emit xmppConnectedChanged();
            });
    }
}

void PresenceRulesHandler::setTransactionState(int state)
{
    if (state == m_State)
        return;
    m_State = state;
    emit transactionStateChanged();
}

bool PresenceRulesHandler::xmppConnected() const
{
    const Vorn::Sessions::SubSession* xmpp
        = m_Session ? m_Session->getSubSession(Vorn::Sessions::SubSession::XMPP) : nullptr;
    return xmpp && xmpp->getState() == Vorn::Sessions::SubSession::Connected;
}

void PresenceRulesHandler::requestPresenceRules()
{
    // Passing through None makes a repeated load visible: from Fetched straight to Fetched,
    // setTransactionState() would emit nothing.
    setTransactionState(None);
    Vorn::Requests::RequestChannel* channel = m_Session ? m_Session->getRequestChannel() : nullptr;
    if (!channel) {
        setTransactionState(ErrorFetching);
        return;
    }
    channel->send(
        Vorn::Backend::Request::FetchPresenceRules, {}, this,
        [this](const QVariant& rules) {
            // The model is filled first, so listeners told of Fetched find the new rules in it.
            m_Model->load(rules.toList());
            setTransactionState(Fetched);
        },
        [this](const Vorn::Backend::RequestError& error) {
            ZU_LOG_WARNING << "Presence rules not loaded: " << int(error.code);
            setTransactionState(ErrorFetching);
        });
}

void PresenceRulesHandler::setPresenceRules()
{
    if (m_State == Saving)
        return;
    Vorn::Requests::RequestChannel* channel = m_Session ? m_Session->getRequestChannel() : nullptr;
    if (!channel) {
        setTransactionState(ErrorSaving);
        return;
    }
    setTransactionState(Saving);
    channel->send(
        Vorn::Backend::Request::SetPresenceRules, {{QStringLiteral("rules"), m_Model->rules()}}, this,
        [this](const QVariant& rules) {
            m_Model->load(rules.toList());
            setTransactionState(Saved);
        },
        [this](const Vorn::Backend::RequestError& error) {
            ZU_LOG_WARNING << "Presence rules not saved: " << int(error.code);
            setTransactionState(ErrorSaving);
        });
}

QObject* PresenceRulesHandler::modelObject() const
{
    // Defined here because the conversion to QObject* needs the full PresenceRulesModel type,
    // which the header only declares.
    return m_Model;
}

} // namespace Services
} // namespace Vorn
