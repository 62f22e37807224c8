#include "vorn/presence/presence_endpoint.h"

#include "vorn/contacts/contacts.h"
#include "vorn/presence/presence_data.h"
#include "vorn/sessions/request_channel.h"
#include "vorn/sim/connection.h"
#include "zu/core/logging/logging.h"

#include <QTimer>

namespace Vorn {
namespace Presence {

PresenceEndpoint::PresenceEndpoint(Contacts::Contacts* contacts, Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
    , m_Requests(requests)
{
    if (!contacts)
        return;
    // The presence object comes and goes with the own contact's IM address.
    ZU_CONNECT(contacts->getOwnContact(), &Contacts::IContact::jidChanged, this, &PresenceEndpoint::watchOwnPresence);
    watchOwnPresence();
}

void PresenceEndpoint::attach(Sim::Connection* connection)
{
    ZU_CONNECT(connection, &Sim::Connection::presenceChanged, this, &PresenceEndpoint::apply);
}

void PresenceEndpoint::watchOwnPresence()
{
    disconnect(m_OwnWatch);
    PresenceData* own = m_Contacts ? m_Contacts->getOwnContact()->getPresence() : nullptr;
    if (own)
        m_OwnWatch = connect(own, &PresenceData::publishRequested, this, &PresenceEndpoint::publish);
}

void PresenceEndpoint::publish(int state, bool automatic)
{
    const auto onError = [this](const Sim::RequestError& error) {
        ZU_LOG_WARNING << "Presence not published: " << int(error.code);
        emit publishFailed(error);
    };
    if (!m_Requests) {
        QTimer::singleShot(0, this, [onError] { onError(Sim::RequestError(Sim::RequestError::Unavailable)); });
        return;
    }
    m_Requests->send(Sim::Request::PublishPresence,
        {{QStringLiteral("state"), state}, {QStringLiteral("automatic"), automatic}}, this, nullptr, onError);
}

void PresenceEndpoint::apply(int contactId, int state, const QString& statusText)
{
    Contacts::IContact* contact = m_Contacts ? m_Contacts->getContact(contactId) : nullptr;
    PresenceData* presence = contact ? contact->getPresence() : nullptr;
    if (presence)
        presence->update(state, statusText, presence->getLocation(), presence->getDate());
}

} // namespace Presence
} // namespace Vorn
