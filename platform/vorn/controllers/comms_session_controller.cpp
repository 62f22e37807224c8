#include "vorn/controllers/comms_session_controller.h"

#include "vorn/contacts/contact_ids.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/sessions/request_channel.h"
#include "zu/core/logging/logging.h"

#include <algorithm>

namespace Vorn {
namespace Controllers {

namespace {

const QString SessionKey = QStringLiteral("session");

Sessions::RequestChannel::ErrorHandler logRefusal(Sim::Request::Kind kind)
{
    return [kind](const Sim::RequestError& error) {
        ZU_LOG_WARNING << "The service refused" << Sim::Request::kindName(kind) << "with code" << error.code;
    };
}

} // namespace

CommsSessionController::CommsSessionController(Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
{
}

CommunicationSession* CommsSessionController::getSession(int contactId) const
{
    for (CommunicationSession* session : m_Sessions) {
        const Contacts::IContact* contact = session->getContact();
        if (contact && contact->getId() == contactId)
            return session;
    }
    return nullptr;
}

CommunicationSession* CommsSessionController::createSession(int id, bool incoming)
{
    auto* session = new CommunicationSession(id, this);
    m_Sessions.append(session);
    connect(session, &QObject::destroyed, this, &CommsSessionController::forget);
    emit sessionCreated(session, incoming);
    return session;
}

void CommsSessionController::forget(QObject* session)
{
    // Called from QObject's destructor: the session is no CommunicationSession any more.
    m_Sessions.erase(std::remove_if(m_Sessions.begin(), m_Sessions.end(),
                         [session](const CommunicationSession* held) { return held == session; }),
        m_Sessions.end());
}

void CommsSessionController::addParticipants(
    CommunicationSession* session, const QString& contactIds, const QString& uri)
{
    const QList<int> ids = Contacts::parseContactIds(contactIds);
    if (!session || !m_Requests || (ids.isEmpty() && uri.isEmpty()))
        return;
    QVariantList idList;
    for (int id : ids)
        idList.append(id);
    const QVariantMap payload
        = {{SessionKey, session->getId()}, {QStringLiteral("contactIds"), idList}, {QStringLiteral("uri"), uri}};
    m_Requests->send(
        Sim::Request::AddParticipants, payload, session, nullptr, logRefusal(Sim::Request::AddParticipants));
}

void CommsSessionController::transferCall(CommunicationSession* session, const QString& address)
{
    if (!session || !m_Requests)
        return;
    const CommunicationSession* target = session->getCallTransferAssociatedSession();
    // A transfer with neither an address nor a session to hand the call to has no destination.
    if (address.isEmpty() && !target)
        return;
    const QVariantMap payload = {{SessionKey, session->getId()}, {QStringLiteral("address"), address},
        {QStringLiteral("toSession"), target ? target->getId() : 0}};
    m_Requests->send(Sim::Request::TransferCall, payload, session, nullptr, logRefusal(Sim::Request::TransferCall));
}

void CommsSessionController::closeChat(CommunicationSession* session)
{
    if (!session || !m_Requests || !session->chatActive())
        return;
    QPointer<CommunicationSession> guarded(session);
    m_Requests->send(
        Sim::Request::CloseChat, {{SessionKey, session->getId()}}, session,
        [guarded](const QVariant&) {
            if (guarded)
                guarded->setState(guarded->getState() & ~uint(CommunicationSession::ChatState));
        },
        logRefusal(Sim::Request::CloseChat));
}

} // namespace Controllers
} // namespace Vorn
