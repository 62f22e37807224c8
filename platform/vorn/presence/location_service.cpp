/*
 * Relays location reports outward as signals and sends the own presence's location the other way.
 * Connection signals and the maps kept from the sign-in result end in the same two report methods,
 * which check m_Active and turn the map into an Info. ownLocationChanged() takes no location but
 * reads it from the own contact's presence, so the presence must hold the new one before the call.
 * Nothing here sets m_Active back to true after uninitialize().
 */
#include "vorn/presence/location_service.h"

#include "vorn/backend/connection.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/contacts/contacts.h"
#include "vorn/presence/presence_data.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QTimer>

namespace Vorn {
namespace Presence {

LocationService::LocationService(Contacts::Contacts* contacts, Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
    , m_Requests(requests)
{
}

void LocationService::attach(Backend::Connection* connection)
{
    ZU_CONNECT(connection, &Backend::Connection::networkLocationChanged, this, &LocationService::reportNetworkLocation);
    ZU_CONNECT(connection, &Backend::Connection::ownLocationChanged, this, &LocationService::reportPublishedLocation);
}

void LocationService::load(const Backend::SignInResult& result)
{
    // Copies, because the lambda runs after load() has returned, when the result may be gone.
    const QVariantMap network = result.networkLocation;
    const QVariantMap published = result.publishedLocation;
    QTimer::singleShot(0, this, [this, network, published] {
        if (!network.isEmpty())
            reportNetworkLocation(network);
        // Tested after conversion, so a map that has keys but yields an empty Info is skipped too.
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
    m_Requests->send(Backend::Request::PublishLocation,
        {{QStringLiteral("location"), presence->getLocationInfo().toVariantMap()}}, this, nullptr,
        [](const Backend::RequestError& error) { ZU_LOG_WARNING << "Location not published: " << int(error.code); });
}

void LocationService::uninitialize()
{
    m_Active = false;
}

} // namespace Presence
} // namespace Vorn
