/*
 * Routes what a connection reports about desktop shares to the communications they belong to.
 * attach() wires up three signals: a state report goes to apply(), which finds or creates the
 * communication, has equip() give it a matching share object, passes the report on and updates the
 * sharing bit. Frames and joins carry just an id and reach a share that a report has already set
 * up, or are dropped. No table of shares is kept here: the lookups walk the session list, so the
 * communications themselves hold that state.
 */
#include "vorn/webcollab/webcollab_controller.h"

#include "vorn/backend/connection.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/party_contact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/dxv_handler.h"
#include "vorn/webcollab/session_share.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Webcollab {

using Controllers::CommunicationSession;

namespace {

int shareId(const QVariantMap& share)
{
    // A report without a "session" value reads as id 0.
    return share.value(QStringLiteral("session")).toInt();
}

bool ended(const QVariantMap& share)
{
    return share.value(QStringLiteral("state")).toInt() == WebcollabBase::None;
}

} // namespace

// The three collaborators are not owned. Their QPointers read null once the objects are destroyed,
// which is why the lookups test m_Sessions first.
WebcollabController::WebcollabController(Controllers::CommsSessionController* sessions, Contacts::Contacts* contacts,
    Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Sessions(sessions)
    , m_Contacts(contacts)
    , m_Requests(requests)
{
}

void WebcollabController::attach(Backend::Connection* connection)
{
    if (!connection)
        return;
    ZU_CONNECT(connection, &Backend::Connection::shareChanged, this, &WebcollabController::apply);
    ZU_CONNECT(connection, &Backend::Connection::shareFrame, this, &WebcollabController::showFrame);
    ZU_CONNECT(connection, &Backend::Connection::shareUserJoined, this, &WebcollabController::userJoined);
}

void WebcollabController::setBackgroundColor(const QColor& colour)
{
    // Without this test, setting the same colour again would notify the bound views for nothing.
    if (colour == m_Background)
        return;
    m_Background = colour;
    emit backgroundColorChanged();
}

void WebcollabController::setCredentials(const Vorn::Utils::Credentials::UserCredentials& newCredentials,
    const Vorn::Utils::Credentials::CredentialsData& oldCredentials, Vorn::Utils::Credentials::Type type)
{
    Q_UNUSED(oldCredentials)
    if (type != Vorn::Utils::Credentials::WebCollab)
        return;
    m_Credentials = newCredentials.getCredentials(type);
}

// Tries the surest match first: the communication that already holds this share, then the one
// whose own id equals the share's, then the one whose address is the room. The first pass matters
// for shares placed by room: if share 7 was put into communication 3, later reports on 7 still
// reach 3, even when they name no room.
CommunicationSession* WebcollabController::find(const QVariantMap& share) const
{
    if (!m_Sessions)
        return nullptr;
    const int id = shareId(share);
    const QString room = share.value(QStringLiteral("room")).toString();
    for (CommunicationSession* session : m_Sessions->commsList()) {
        const auto* held = qobject_cast<const SessionShare*>(session->getWebCollab());
        if (held && held->shareId() == id)
            return session;
    }
    if (CommunicationSession* session = m_Sessions->findSession(id))
        return session;
    // An empty room would compare equal to an empty address and pick an unrelated communication.
    if (room.isEmpty())
        return nullptr;
    for (CommunicationSession* session : m_Sessions->commsList()) {
        // A room's communication is its group chat, or one whose party is the room.
        const Controllers::ChatInterface* chat = session->getChatInterface();
        const QString address = chat && chat->isGroupChat() ? chat->getRoomAddress() : session->jid();
        if (address.compare(room, Qt::CaseInsensitive) == 0)
            return session;
    }
    return nullptr;
}

// Goes by the id of the held share, not by the communication's own id, which may differ when the
// share was matched by room.
SessionShare* WebcollabController::shareOf(int id) const
{
    if (!m_Sessions)
        return nullptr;
    for (CommunicationSession* session : m_Sessions->commsList()) {
        auto* held = qobject_cast<SessionShare*>(session->getWebCollab());
        if (held && held->shareId() == id)
            return held;
    }
    return nullptr;
}

// Runs for every report and must leave a SessionShare in place, as the static_casts in create()
// and apply() rely on it. A share object with the same id is reused; one with another id is
// replaced.
void WebcollabController::equip(CommunicationSession* session, const QVariantMap& share)
{
    const bool newLibrary = share.value(QStringLiteral("library")).toString() == QLatin1String("new");
    auto* held = qobject_cast<SessionShare*>(session->getWebCollab());
    if (!held || held->shareId() != shareId(share)) {
        held = new SessionShare(m_Requests, shareId(share), newLibrary, session);
        session->setWebCollab(held);
    }
    if (newLibrary && !session->getDxvHandler())
        session->setDxvHandler(new Controllers::DxvHandler(m_Requests, shareId(share), session));
    if (Controllers::DxvHandler* handler = session->getDxvHandler()) {
        // As this runs with each report, plain connections would pile up and repeat every error
        // once per report; the unique flag keeps a single one.
        connect(handler, &Controllers::DxvHandler::dxvError, held, &WebcollabBase::dxvError, Qt::UniqueConnection);
        handler->apply(share);
    }
}

CommunicationSession* WebcollabController::create(const QVariantMap& share)
{
    if (!m_Sessions)
        return nullptr;
    const QString from = share.value(QStringLiteral("from")).toString();
    const QString name = share.value(QStringLiteral("fromName")).toString();
    // The callback captures locals by reference, so it is valid only during this call. Inside it,
    // equip() has to come before the cast that uses its result.
    CommunicationSession* session = m_Sessions->createSession(shareId(share), true, [&](CommunicationSession* made) {
        made->setContact(Contacts::partyContact(m_Contacts, from, name, made));
        equip(made, share);
        static_cast<SessionShare*>(made->getWebCollab())->apply(share);
        made->setState(made->getState() | CommunicationSession::SharingState);
    });
    emit m_Sessions->sessionReady(session);
    return session;
}

void WebcollabController::apply(const QVariantMap& share)
{
    CommunicationSession* session = find(share);
    if (!session) {
        // The end of a share that no communication matches is ignored; otherwise it would open a
        // new communication for something already over.
        if (!ended(share))
            create(share);
        return;
    }
    equip(session, share);
    static_cast<SessionShare*>(session->getWebCollab())->apply(share);
    // Read after the share took the report, so that a state change made on the way is not
    // overwritten.
    const uint state = session->getState();
    if (!ended(share)) {
        session->setState(state | CommunicationSession::SharingState);
        return;
    }
    // Clears the sharing bit alone, so a communication with other bits set stays. Removal needs
    // both a state of 0 and no call, and is deferred to the event loop so that code still on the
    // stack can finish with the object.
    session->setState(state & ~uint(CommunicationSession::SharingState));
    // A communication that was the share alone goes with it.
    if (session->getState() == 0 && !session->getCall())
        session->deleteLater();
}

void WebcollabController::showFrame(int session, const QImage& frame)
{
    if (SessionShare* share = shareOf(session))
        share->showFrame(frame);
}

void WebcollabController::userJoined(int session, const QString& name, bool joined)
{
    if (SessionShare* share = shareOf(session))
        share->userJoined(name, joined);
}

} // namespace Webcollab
} // namespace Vorn
