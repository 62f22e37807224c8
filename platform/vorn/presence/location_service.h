#pragma once

#include "vorn/backend/utils/location_info.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Requests {
class RequestChannel;
}
namespace Backend {
class Connection;
struct SignInResult;
} // namespace Backend

namespace Presence {

// The session's location service and location source: reports where the network puts the
// user's connection (soapActionLocationReceived) and the location the user published last
// (pubsubLocationReceived), and publishes the own presence's location in force when told that it
// changed. The session has one with the XMPP service, which carries published locations.
//
// After each sign-in, reconnections included, both are reported from the event loop (so that
// whoever the session's opening builds hears them): the network location when the service knows
// one, the published one when it is not empty. Later changes of either follow as they come.
class LocationService : public QObject
{
    Q_OBJECT
public:
    LocationService(Vorn::Contacts::Contacts* contacts, Vorn::Requests::RequestChannel* requests, QObject* parent);

    void attach(Vorn::Backend::Connection* connection);
    void load(const Vorn::Backend::SignInResult& result);

public slots:
    // Publishes the own presence's location in force (PresenceData::getLocationInfo).
    void ownLocationChanged();
    // The session ends: nothing more is reported or published.
    void uninitialize();

signals:
    void soapActionLocationReceived(const Vorn::Utils::Location::Info& info);
    void pubsubLocationReceived(const Vorn::Utils::Location::Info& info);

private:
    void reportNetworkLocation(const QVariantMap& location);
    void reportPublishedLocation(const QVariantMap& location);

    QPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Vorn::Requests::RequestChannel> m_Requests;
    bool m_Active = true;
};

} // namespace Presence
} // namespace Vorn
