/*
 * Keeps each account's simultaneous-ring settings and answers the requests to read and change
 * them. An entry in m_Users, made by readAccount, means that the user has the service; handle,
 * fillSignIn and the test controls all go by it. A change is stored first and then announced
 * through tellRing, which reads the stored state back, so that order matters. Saving replaces the
 * whole ring, and only once the entire payload has passed its checks.
 */
#include "vorn/sim/simultaneous_ring_domain.h"

#include "vorn/backend/sign_in_result.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/location_records.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Vorn {
namespace Sim {

namespace {

const QString Section = QStringLiteral("simultaneousRing");
// The key has two meanings: for the ring it is the on/off switch, inside a location it asks for
// answer confirmation.
const QString ActiveKey = QStringLiteral("active");
const QString LocationsKey = QStringLiteral("locations");
const QString IdKey = QStringLiteral("id");
const QString PhoneNumberKey = QStringLiteral("phoneNumber");
const QString DoNotRingKey = QStringLiteral("doNotRing");

QVariantMap ringLocation(int id, const QString& phoneNumber, bool answerConfirmation)
{
    return {{IdKey, id}, {PhoneNumberKey, phoneNumber}, {ActiveKey, answerConfirmation}};
}

Domain::Answer refused(const QString& text)
{
    return {QVariant(), RequestError(RequestError::Refused, text)};
}

} // namespace

QVariantMap SimultaneousRingDomain::Ring::toMap() const
{
    return {{ActiveKey, active}, {DoNotRingKey, doNotRing}, {LocationsKey, locations}};
}

SimultaneousRingDomain::SimultaneousRingDomain(DomainHost& host)
    : Domain(host)
{
}

QList<Request::Kind> SimultaneousRingDomain::kinds() const
{
    return {Request::FetchSimultaneousRing, Request::SetSimultaneousRingActive, Request::SaveSimultaneousRing};
}

bool SimultaneousRingDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    // Without the section no entry is made in m_Users, hence no service; the account is still
    // valid.
    if (!account.contains(Section))
        return true;
    const QJsonObject section = account.value(Section).toObject();
    // A missing list is read as an empty one; a value that is there goes to readLocations as it
    // stands. If that yields nothing, the account is rejected before anything is stored.
    const std::optional<QVariantList> read = readLocations(
        section.value(LocationsKey).isUndefined() ? QJsonValue(QJsonArray()) : section.value(LocationsKey),
        QStringLiteral("account %1, %2").arg(user, Section), error);
    if (!read)
        return false;
    Ring ring;
    ring.active = section.value(ActiveKey).toBool();
    ring.doNotRing = section.value(DoNotRingKey).toBool();
    for (const QVariant& location : *read) {
        const QVariantMap map = location.toMap();
        ring.locations.append(ringLocation(
            map.value(IdKey).toInt(), map.value(PhoneNumberKey).toString(), map.value(ActiveKey).toBool()));
    }
    // Lookups go through accountUser, so user must already be the name that function gives.
    m_Users.insert(user, ring);
    return true;
}

Domain::Answer SimultaneousRingDomain::handle(const QString& user, const Request& request)
{
    // Checked ahead of the kind, so a user without the service gets NotFound whatever the request
    // is.
    if (!hasService(user))
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no simultaneous ring"))};
    if (request.kind == Request::SaveSimultaneousRing)
        return save(user, request.payload);
    if (request.kind == Request::SetSimultaneousRingActive)
        setActive(user, request.payload.value(ActiveKey).toBool());
    else if (request.kind != Request::FetchSimultaneousRing)
        return Domain::handle(user, request);
    return {ring(user).toMap(), RequestError()};
}

void SimultaneousRingDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    result.simultaneousRing = hasService(user);
}

bool SimultaneousRingDomain::setActive(const QString& user, bool active)
{
    const QString name = accountUser(user);
    auto found = m_Users.find(name);
    if (found == m_Users.end())
        return false;
    found->active = active;
    tellRing(name);
    return true;
}

bool SimultaneousRingDomain::setLocations(const QString& user, const QStringList& phoneNumbers)
{
    const QString name = accountUser(user);
    auto found = m_Users.find(name);
    if (found == m_Users.end())
        return false;
    found->locations.clear();
    // The numbers are taken as given, without the limit and checks of save, and the ring's two
    // flags stay as they were.
    for (int i = 0; i < phoneNumbers.size(); ++i)
        found->locations.append(ringLocation(i + 1, phoneNumbers.at(i), false));
    tellRing(name);
    return true;
}

Domain::Answer SimultaneousRingDomain::save(const QString& user, const QVariantMap& payload)
{
    if (!isBool(payload.value(ActiveKey)) || !isBool(payload.value(DoNotRingKey)))
        return refused(QStringLiteral("simultaneous ring flags are neither on nor off"));
    // The type must match exactly: a QStringList is refused too, although it could be converted.
    if (payload.value(LocationsKey).userType() != QMetaType::QVariantList)
        return refused(QStringLiteral("no list of ring locations"));
    const QVariantList asked = payload.value(LocationsKey).toList();
    if (asked.size() > maxLocations())
        return refused(QStringLiteral("At most %1 numbers may ring simultaneously.").arg(maxLocations()));
    Ring ring;
    ring.active = payload.value(ActiveKey).toBool();
    ring.doNotRing = payload.value(DoNotRingKey).toBool();
    QStringList numbers;
    for (const QVariant& entry : asked) {
        const QVariantMap location = entry.toMap();
        const QString number = location.value(PhoneNumberKey).toString().trimmed();
        // toMap gives an empty map for an entry that is no map, so the entry's own type is checked
        // before its number is used.
        if (entry.userType() != QMetaType::QVariantMap || !isBool(location.value(ActiveKey)))
            return refused(QStringLiteral("a ring location is not a number with its answer confirmation"));
        if (!number.isEmpty() && !isRingable(number))
            return refused(QStringLiteral("%1 is not a phone number or SIP address.").arg(number));
        // Compared as text after trimming: "+49 30 3" with spaces around it is a duplicate of "+49
        // 30 3", while "+49303" is not. Empty numbers may repeat.
        if (!number.isEmpty() && numbers.contains(number))
            return refused(QStringLiteral("%1 is listed twice.").arg(number));
        numbers.append(number);
        // Ids follow the position, and an empty number takes one too: "+49 30 3", "", "+49 30 4"
        // get 1, 2 and 3. Ids in the payload are ignored.
        ring.locations.append(ringLocation(ring.locations.size() + 1, number, location.value(ActiveKey).toBool()));
    }
    setRing(accountUser(user), ring);
    return {ring.toMap(), RequestError()};
}

void SimultaneousRingDomain::setRing(const QString& name, const Ring& ring)
{
    m_Users.insert(name, ring);
    tellRing(name);
}

void SimultaneousRingDomain::tellRing(const QString& name) const
{
    const QVariantMap told = m_Users.value(name).toMap();
    tell(name, [told](Connection* connection) { emit connection->simultaneousRingChanged(told); });
}

} // namespace Sim
} // namespace Vorn
