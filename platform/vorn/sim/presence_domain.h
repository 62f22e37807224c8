#pragma once

#include "vorn/backend/presence_state.h"
#include "vorn/sim/domain.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Sim {

// The presence domain: the user's own presence and the presence of the user's contacts (kept in
// the contacts domain's records).
//
// Fixture members of an account: "presence" (the user's own state at sign-in, default
// "available"), "status" (its status text), "location" (the location the user published last) and
// "networkLocation" (where the network puts the user's connection), each location an object of
// "ipAddress", "timeZone" ("+02:00"), "manualLocation", "city", "country" and "state"; a contact's
// "presence", "status" and "location" are read with the contact (see Service).
//
// Requests: PublishPresence (state 0 to 20, Refused otherwise) sets the user's own state and keeps
// the status text; PublishStatusText keeps the state. PublishLocation replaces the user's published
// location (the presence's location text is its manual location, else its city with the state in
// the United States or the country elsewhere), reported as Connection::ownLocationChanged.
// SetAvatar replaces the user's picture (PNG data; empty clears it, anything else that is not an
// image is Refused), reported as Connection::avatarChanged with contact id 0. SetSubscription (NotFound for an unknown
// contact) starts or ends the user's subscription to a contact's presence: ending it makes the presence unknown (0),
// starting it makes an unknown presence pending (1) until the contact publishes. Every change, published or made by a
// test, goes to the user's signed-in connections as Connection::presenceChanged (contact id 0 for the user's own).
//
// Offline mode: the service may hold the user's chat and presence offline on purpose (fixture member
// "offlineMode": {"afterMs": 45000, "forMs": 30000}: from that long after the first sign-in, for that long;
// without "forMs" until a test ends it). The user's connections hear Connection::offlineModeChanged first, then
// the chat sub-session goes down (Connection::subSessionChanged); at the end the chat comes back first. A
// sign-in meanwhile says so (SignInResult::offlineMode).
class PresenceDomain : public Domain
{
public:
    struct Own
    {
        int state = Backend::PresenceState::Available;
        QString statusText;
        QVariantMap location; // as last published
        QVariantMap networkLocation;
        QByteArray avatar; // PNG data
        bool offlineMode = false;
        int offlineAfterMs = -1; // from the fixture: when offline mode starts; -1 never
        int offlineForMs = -1; // how long it lasts; -1 until ended
    };

    explicit PresenceDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    // The user's own presence; the default for an unknown user.
    Own own(const QString& user) const { return m_Own.value(accountUser(user)); }

    // Test controls. False for an unknown user, contact or state.
    // A contact of the user's list publishes a presence; contact id 0 is the user's own.
    bool setPresence(const QString& user, int contactId, int state, const QString& statusText = QString());
    // The user's presence changes elsewhere (another client, the calendar).
    bool setOwnPresence(const QString& user, int state, const QString& statusText);
    // The user publishes a location from another client.
    bool setOwnLocation(const QString& user, const QVariantMap& location);
    // The network now puts the user's connection there (a new IP address, say); the user's
    // connections hear it as Connection::networkLocationChanged.
    bool setNetworkLocation(const QString& user, const QVariantMap& location);
    // The service sends a picture (any data) as the user's own: another client of the user's set it.
    bool setOwnAvatar(const QString& user, const QByteArray& image);
    // The service holds the user in offline mode, or lets the user out of it (see above).
    bool setOfflineMode(const QString& user, bool offline);

    // The service signed the user in; the first time starts the fixture's offline mode.
    void userSignedIn(const QString& user);

private:
    Answer handleSubscription(const QString& user, const Request& request);
    Answer handleAvatar(const QString& user, const Request& request);

    QHash<QString, Own> m_Own; // by account user
    QSet<QString> m_Started; // account users signed in once
};

} // namespace Sim
} // namespace Vorn
