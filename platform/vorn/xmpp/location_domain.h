#pragma once

#include "vorn/xmpp/domain.h"
#include "vorn/xmpp/stanza_claim.h"

#include <QVariantMap>

namespace Vorn {
namespace Xmpp {

// The user's location and the contacts' over personal eventing (XEP-0163), as user locations
// (XEP-0080), where the account offers personal eventing (the connection's service discovery).
//
// PublishLocation (payload "location", a Utils::Location::Info map) publishes the place - its time
// zone, manual text, city, state and country, never the IP address it was found for - to the
// user's contacts, answers with the location as published and tells ownLocationChanged; an empty
// location publishes none. The location last published, from any of the user's clients, is asked
// at sign-in: the sign-in result carries it (publishedLocation) when the server answered before
// the sign-in ended, else ownLocationChanged tells it. The client asks the server for the events of locations
// (its capabilities name them): a contact's new location comes as contactUpdated, with its
// description and the time the event came; one of the user's other clients' as
// ownLocationChanged. Events from anyone not in the roster, or not from a bare JID, are dropped.
class LocationDomain : public Domain
{
    Q_OBJECT
public:
    static const char* const Node; // "http://jabber.org/protocol/geoloc"

    explicit LocationDomain(DomainHost& connection);
    ~LocationDomain() override;

    QList<Vorn::Backend::Request::Kind> kinds() const override;
    void handle(int id, Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret) override;
    void onFeaturesDiscovered() override;
    void fillSignIn(Vorn::Backend::SignInResult& result) override;
    void onSignedIn() override { m_SignedIn = true; }

private:
    void publish(int id, const QVariantMap& location);
    // An event of the location node is handled here and goes no further; false for any other stanza.
    bool onEvent(const QDomElement& stanza);

    InstalledClaim m_Events;
    bool m_Offered = false;
    bool m_SignedIn = false;
    QVariantMap m_Published;
};

} // namespace Xmpp
} // namespace Vorn
