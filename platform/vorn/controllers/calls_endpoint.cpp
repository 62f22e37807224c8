#include "vorn/controllers/calls_endpoint.h"

#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sim/connection.h"
#include "zu/core/logging/logging.h"

#include <QSet>

namespace Vorn {
namespace Controllers {

CallsEndpoint::CallsEndpoint(CommsSessionController* controller, Contacts::Contacts* contacts, QObject* parent)
    : QObject(parent)
    , m_Controller(controller)
    , m_Contacts(contacts)
{
}

void CallsEndpoint::attach(Sim::Connection* connection)
{
    if (!connection)
        return;
    ZU_CONNECT(connection, &Sim::Connection::callChanged, this, &CallsEndpoint::apply);
    ZU_CONNECT(connection, &Sim::Connection::callEnded, this, &CallsEndpoint::end);
}

CommunicationSession* CallsEndpoint::find(int sessionId) const
{
    if (!m_Controller)
        return nullptr;
    for (CommunicationSession* session : m_Controller->commsList()) {
        if (session->getId() == sessionId)
            return session;
    }
    return nullptr;
}

CommunicationSession* CallsEndpoint::create(const Sim::CallRecord& call)
{
    CommunicationSession* session = m_Controller->createSession(call.session, call.incoming);
    if (m_Contacts)
        session->setContact(m_Contacts->getContactByAddress(call.address));
    return session;
}

void CallsEndpoint::apply(const Sim::CallRecord& call)
{
    if (!m_Controller)
        return;
    CommunicationSession* session = find(call.session);
    if (!session)
        session = create(call);
    MediaEngine::CallBasePtr* current = session->getCall();
    if (!current) {
        current = new MediaEngine::CallBasePtr(call.type, call.state, session);
        current->attach(m_Controller->getRequestChannel(), call.session);
        session->setCall(current);
    }
    current->apply(call);
    session->setState(session->getState() | CommunicationSession::CallState);
}

void CallsEndpoint::end(int sessionId)
{
    CommunicationSession* session = find(sessionId);
    if (!session)
        return;
    if (MediaEngine::CallBasePtr* call = session->getCall())
        call->end();
    session->setState(session->getState() & ~uint(CommunicationSession::CallState));
    // Nothing left of the communication: it leaves the lists.
    if (session->getState() == 0)
        session->deleteLater();
}

void CallsEndpoint::load(const QList<Sim::CallRecord>& calls)
{
    QSet<int> current;
    for (const Sim::CallRecord& call : calls) {
        current.insert(call.session);
        apply(call);
    }
    if (!m_Controller)
        return;
    QList<int> ended;
    for (const CommunicationSession* session : m_Controller->commsList()) {
        if (session->getCall() && !current.contains(session->getId()))
            ended.append(session->getId());
    }
    for (int id : ended)
        end(id);
}

} // namespace Controllers
} // namespace Vorn
