/*
 * Keeps each account user's own presence, status text, locations, picture and offline mode, and
 * changes the presence of contacts in the contacts domain's records. Requests that change
 * something end in the same setters a test calls: they check the user, store the value and then
 * tell the user's connections. readAccount fills the entry, and fillSignIn copies its current
 * values into a sign-in result. userSignedIn starts the timers for the fixture's offline mode at
 * the first sign-in, and setOfflineMode takes the chat sub-session down and up with it.
 */
#include "vorn/sim/presence_domain.h"

#include "vorn/backend/presence_state.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/backend/sub_session_type.h"
#include "vorn/backend/utils/location_info.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/contacts_domain.h"
#include "vorn/sim/domain_host.h"
#include "vorn/sim/fixture_records.h"
#include "vorn/sim/session_domain.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonObject>
#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

bool isState(int state)
{
    return Backend::PresenceState::isValid(state);
}

} // namespace

PresenceDomain::PresenceDomain(DomainHost& host)
    : Domain(host)
{
}

// Each kind listed here has its own path in handle; any other kind falls through to
// Domain::handle.
QList<Request::Kind> PresenceDomain::kinds() const
{
    return {Request::PublishPresence, Request::SetSubscription, Request::PublishStatusText, Request::PublishLocation,
        Request::SetAvatar};
}

// The entry is stored only after the presence has been accepted, so a refused account leaves what
// was held for the user unchanged.
bool PresenceDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    Own own;
    const QJsonValue presence = account.value(QLatin1String("presence"));
    // Without the member the default state, Available, stays; a negative result from the
    // conversion fails the account.
    if (!presence.isUndefined())
        own.state = presenceStateFromJson(presence);
    if (own.state < 0) {
        if (error)
            *error = QStringLiteral("account %1: unknown \"presence\"").arg(user);
        return false;
    }
    own.statusText = account.value(QLatin1String("status")).toString();
    own.location = account.value(QLatin1String("location")).toObject().toVariantMap();
    own.networkLocation = account.value(QLatin1String("networkLocation")).toObject().toVariantMap();
    // A missing "offlineMode" reads as an empty object, so both times become -1 and userSignedIn
    // starts no timer.
    const QJsonObject offline = account.value(QLatin1String("offlineMode")).toObject();
    own.offlineAfterMs = offline.value(QLatin1String("afterMs")).toInt(-1);
    own.offlineForMs = offline.value(QLatin1String("forMs")).toInt(-1);
    m_Own.insert(user, own);
    return true;
}

Domain::Answer PresenceDomain::handle(const QString& user, const Request& request)
{
    if (request.kind == Request::SetSubscription)
        return handleSubscription(user, request);
    if (request.kind == Request::SetAvatar)
        return handleAvatar(user, request);
    if (request.kind == Request::PublishStatusText) {
        const QString text = request.payload.value(QStringLiteral("text")).toString();
        // The setter replaces state and text together, so the current state is read and passed
        // back in. PublishPresence below does the same with the text.
        setOwnPresence(user, own(user).state, text);
        return {text, RequestError()};
    }
    if (request.kind == Request::PublishLocation) {
        const QVariantMap location = request.payload.value(QStringLiteral("location")).toMap();
        setOwnLocation(user, location);
        return {location, RequestError()};
    }
    if (request.kind != Request::PublishPresence)
        return Domain::handle(user, request);
    // A payload without a state gives -1, not 0, because 0 is a real state (Unknown) and would be
    // accepted.
    const int state = request.payload.value(QStringLiteral("state"), -1).toInt();
    if (!setOwnPresence(user, state, own(user).statusText))
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("no such presence state"))};
    return {state, RequestError()};
}

Domain::Answer PresenceDomain::handleSubscription(const QString& user, const Request& request)
{
    const int id = request.payload.value(QStringLiteral("id")).toInt();
    // Contact id 0 stands for the user's own presence in setPresence, so it must not get that far
    // from here. A missing id reads as 0 and ends as NotFound, like a negative one.
    const Contacts::ContactRecord* record = id > 0 ? host().contacts().find(user, id) : nullptr;
    if (!record)
        return {QVariant(), RequestError(RequestError::NotFound)};
    const bool subscribed = request.payload.value(QStringLiteral("subscribed")).toBool();
    // Ending a subscription also clears the contact's status text, through the default argument of
    // setPresence. Starting one acts only on an Unknown presence: a contact whose state is already
    // known keeps it, and no connection is told.
    if (!subscribed)
        setPresence(user, id, Backend::PresenceState::Unknown);
    else if (record->presenceState == Backend::PresenceState::Unknown)
        setPresence(user, id, Backend::PresenceState::Pending);
    return {id, RequestError()};
}

Domain::Answer PresenceDomain::handleAvatar(const QString& user, const Request& request)
{
    const QByteArray image = request.payload.value(QStringLiteral("image")).toByteArray();
    // Told by its header, never decoded: what comes in may claim any size.
    QByteArray data(image);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Empty data skips the check because it is the way to clear the picture.
    if (!image.isEmpty() && !QImageReader(&buffer, "PNG").canRead())
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("not a PNG image"))};
    setOwnAvatar(user, image);
    return {image, RequestError()};
}

// The image check belongs to handleAvatar, not to this method, so a test can send bytes that are
// no picture and see how a client copes.
bool PresenceDomain::setOwnAvatar(const QString& user, const QByteArray& image)
{
    const QString name = accountUser(user);
    // This check has to come before m_Own[name], since operator[] on a QHash creates an entry for
    // a key it lacks.
    if (name.isEmpty())
        return false;
    m_Own[name].avatar = image;
    tell(name, [image](Connection* connection) { emit connection->avatarChanged(0, image); });
    return true;
}

void PresenceDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    const Own mine = own(user);
    result.own.presenceState = mine.state;
    result.own.statusText = mine.statusText;
    // The presence carries only a text made from the map; the whole map goes separately into
    // publishedLocation.
    result.own.location = Utils::Location::Info::fromVariantMap(mine.location).description();
    result.publishedLocation = mine.location;
    result.networkLocation = mine.networkLocation;
    result.ownAvatar = mine.avatar;
    result.offlineMode = mine.offlineMode;
}

bool PresenceDomain::setPresence(const QString& user, int contactId, int state, const QString& statusText)
{
    // The user's own presence lives in m_Own and not among the contacts, so id 0 must branch off
    // before the lookup.
    if (contactId == 0)
        return setOwnPresence(user, state, statusText);
    Contacts::ContactRecord* record = host().contacts().find(user, contactId);
    if (!record || !isState(state))
        return false;
    // The record belongs to the contacts domain. Writing through the pointer is what keeps the
    // change, and handleSubscription reads it there the next time.
    record->presenceState = state;
    record->statusText = statusText;
    tell(accountUser(user), [contactId, state, statusText](Connection* connection) {
        emit connection->presenceChanged(contactId, state, statusText);
    });
    return true;
}

bool PresenceDomain::setOwnPresence(const QString& user, int state, const QString& statusText)
{
    const QString name = accountUser(user);
    if (name.isEmpty() || !isState(state))
        return false;
    m_Own[name].state = state;
    m_Own[name].statusText = statusText;
    tell(name, [state, statusText](Connection* connection) { emit connection->presenceChanged(0, state, statusText); });
    return true;
}

} // namespace Sim
} // namespace Vorn

namespace Vorn {
namespace Sim {

bool PresenceDomain::setOfflineMode(const QString& user, bool offline)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return false;
    // The flag changes before any connection is told, so a sign-in filled from here on already
    // reports the new mode.
    m_Own[name].offlineMode = offline;
    // The pause is told before the chat goes down and ends after the chat is back, so that the
    // client never takes it for a fault.
    if (!offline)
        host().sessions().setSubSessionUp(name, Backend::SubSessionType::Xmpp, true);
    tell(name, [offline](Connection* connection) { emit connection->offlineModeChanged(offline); });
    if (offline)
        host().sessions().setSubSessionUp(name, Backend::SubSessionType::Xmpp, false);
    return true;
}

// Called for every sign-in, but only the first one of a user gets past the check of m_Started.
void PresenceDomain::userSignedIn(const QString& user)
{
    const QString name = accountUser(user);
    if (name.isEmpty() || m_Started.contains(name))
        return;
    // Marked before the times are looked at, so a user without a fixture offline mode is also done
    // after the first sign-in.
    m_Started.insert(name);
    const Own mine = m_Own.value(name);
    if (mine.offlineAfterMs < 0)
        return;
    // The timers capture this, so the domain must live as long as the timer context. They are not
    // cancelled when a test calls setOfflineMode itself, and still fire at their time.
    QTimer::singleShot(
        host().realMs(mine.offlineAfterMs), host().timerContext(), [this, name] { setOfflineMode(name, true); });
    // Both timers start now, so the end is counted from the sign-in too: with afterMs 45000 and
    // forMs 30000 the mode begins at 45000 and ends at 75000, each converted by realMs. Without
    // forMs there is no second timer and the mode stays until setOfflineMode ends it.
    if (mine.offlineForMs >= 0)
        QTimer::singleShot(host().realMs(mine.offlineAfterMs + mine.offlineForMs), host().timerContext(),
            [this, name] { setOfflineMode(name, false); });
}

// Serves PublishLocation as well as tests. The map is replaced as a whole, not merged, so a member
// missing from the new location is gone.
bool PresenceDomain::setOwnLocation(const QString& user, const QVariantMap& location)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return false;
    m_Own[name].location = location;
    tell(name, [location](Connection* connection) { emit connection->ownLocationChanged(location); });
    return true;
}

// Kept apart from the published location, so neither overwrites the other. No request kind of this
// domain leads here; the value comes from the fixture or a test.
bool PresenceDomain::setNetworkLocation(const QString& user, const QVariantMap& location)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return false;
    m_Own[name].networkLocation = location;
    tell(name, [location](Connection* connection) { emit connection->networkLocationChanged(location); });
    return true;
}

} // namespace Sim
} // namespace Vorn
