#include "vorn/presence/location_service.h"

#include "vorn/contacts/contacts.h"
#include "vorn/presence/presence_data.h"
#include "vorn/sessions/request_channel.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/sign_in_result.h"
#include "zu/core/logging/logging.h"

#include <QTimer>

namespace Vorn {
namespace Presence {

LocationService::LocationService(Contacts::Contacts* contacts, Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
    , m_Requests(requests)
{
}

void LocationService::attach(Sim::Connection* connection)
{
    ZU_CONNECT(connection, &Sim::Connection::networkLocationChanged, this, &LocationService::reportNetworkLocation);
    ZU_CONNECT(connection, &Sim::Connection::ownLocationChanged, this, &LocationService::reportPublishedLocation);
}

void LocationService::load(const Sim::SignInResult& result)
{
    const QVariantMap network = result.networkLocation;
    const QVariantMap published = result.publishedLocation;
    QTimer::singleShot(0, this, [this, network, published] {
        if (!network.isEmpty())
            reportNetworkLocation(network);
        if (!Utils::Location::Info::fromVariantMap(published).isEmpty())
            reportPublishedLocation(published);
    });
}

void LocationService::reportNetworkLocation(const QVariantMap& location)
{
    if (m_Active)
        emit soapActionLocationReceived(Utils::Location::Info::fromVariantMap(location));
}

void LocationService::reportPublishedLocation(const QVariantMap& location)
{
    if (m_Active)
        emit pubsubLocationReceived(Utils::Location::Info::fromVariantMap(location));
}

void LocationService::ownLocationChanged()
{
    Contacts::IContact* own = m_Contacts ? m_Contacts->getOwnContact() : nullptr;
    PresenceData* presence = own ? own->getPresence() : nullptr;
    if (!m_Active || !presence || !m_Requests)
        return;
    m_Requests->send(Sim::Request::PublishLocation,
        {{QStringLiteral("location"), presence->getLocationInfo().toVariantMap()}}, this, nullptr,
        [](const Sim::RequestError& error) { ZU_LOG_WARNING << "Location not published: " << int(error.code); });
}

void LocationService::uninitialize()
{
    m_Active = false;
}

} // namespace Presence
} // namespace Vorn
