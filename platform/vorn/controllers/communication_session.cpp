#include "vorn/controllers/communication_session.h"

#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/sessions/request_channel.h"

namespace Vorn {
namespace Controllers {

CommunicationSession::CommunicationSession(int id, CommsSessionController* controller)
    : QObject(controller)
    , m_Id(id)
    , m_Controller(controller)
{
}

CommunicationSession::~CommunicationSession() = default;

Vorn::Contacts::IContact* CommunicationSession::getContact() const
{
    return m_Contact;
}

QObject* CommunicationSession::contactObject() const
{
    return m_Contact;
}

void CommunicationSession::setContact(Vorn::Contacts::IContact* contact)
{
    if (m_Contact == contact)
        return;
    m_Contact = contact;
    emit contactChanged();
}

void CommunicationSession::setCall(Vorn::MediaEngine::CallBasePtr* call)
{
    if (m_Call == call)
        return;
    if (m_Call) {
        disconnect(m_Call, nullptr, this, nullptr);
        m_Call->end();
        m_Call->deleteLater();
    }
    m_Call = call;
    if (call) {
        call->setParent(this);
        connect(call, &Vorn::MediaEngine::CallBasePtr::callStateChanged, this, &CommunicationSession::stateChanged);
    }
    emit stateChanged();
}

void CommunicationSession::setState(uint state)
{
    if (m_State == state)
        return;
    const uint old = m_State;
    m_State = state;
    emit stateChanged();
    emit sessionStateChanged(this, old, state, false);
}

bool CommunicationSession::callActive() const
{
    return (m_State & CallState) && m_Call && m_Call->getCallState() != Vorn::MediaEngine::CallBasePtr::NoCall;
}

int CommunicationSession::callState() const
{
    return m_Call ? m_Call->getCallState() : Vorn::MediaEngine::CallBasePtr::NoCall;
}

void CommunicationSession::setCallTransferAssociatedSession(CommunicationSession* other, bool first)
{
    const bool hadFirst = getHasAssociatedFirstCall();
    m_Associated = other;
    m_AssociatedFirst = first;
    if (hadFirst != getHasAssociatedFirstCall())
        emit hasAssociatedFirstCallChanged();
}

void CommunicationSession::addParticipants(const QString& contactIds, const QString& uri)
{
    if (m_Controller)
        m_Controller->addParticipants(this, contactIds, uri);
}

void CommunicationSession::transferCall(const QString& address)
{
    if (m_Controller)
        m_Controller->transferCall(this, address);
}

void CommunicationSession::closeChat()
{
    if (m_Controller)
        m_Controller->closeChat(this);
}

} // namespace Controllers
} // namespace Vorn
