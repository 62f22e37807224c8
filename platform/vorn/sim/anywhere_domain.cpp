/*
 * Keeps each user's locations and answers requests about them. readAccount creates the user's
 * entry in m_Users, and having that entry is what having the service means; nothing else creates
 * one. Requests that change something go through the same public methods a test calls, so
 * signed-in connections are told in both cases. Locations sit in an ordered list and their details
 * in a separate hash by location id, so adding and removing must touch both. A lookup first turns
 * the given user name into the account's name with accountUser.
 */
#include "vorn/sim/anywhere_domain.h"

#include "vorn/backend/sign_in_result.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/location_records.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Vorn {
namespace Sim {

namespace {

const QString Section = QStringLiteral("anywhereLocations");
const QString AlertAllMember = QStringLiteral("anywhereAlertAll");
const QString IdKey = QStringLiteral("id");
const QString ActiveKey = QStringLiteral("active");
const QString AlertAllKey = QStringLiteral("alertAll");
const QString PhoneNumberKey = QStringLiteral("phoneNumber");

// This list drives the defaults, the fixture reading, the saving and the merging, so a detail that
// is not named here is ignored in all of them.
const QStringList& detailKeys()
{
    static const QStringList keys = {QStringLiteral("useDiversionInhibitor"),
        QStringLiteral("answerConfirmationRequired"), QStringLiteral("halcyraCallControl")};
    return keys;
}

QVariantMap noDetails()
{
    QVariantMap details;
    for (const QString& key : detailKeys())
        details.insert(key, false);
    return details;
}

Domain::Answer refused(RequestError::Code code, const QString& text)
{
    return {QVariant(), RequestError(code, text)};
}

} // namespace

AnywhereDomain::AnywhereDomain(DomainHost& host)
    : Domain(host)
{
}

QList<Request::Kind> AnywhereDomain::kinds() const
{
    return {Request::FetchAnywhereLocations, Request::SetAnywhereLocationActive, Request::SetAnywhereAlertAll,
        Request::FetchAnywhereLocationDetails, Request::SaveAnywhereLocationDetails, Request::AddAnywhereLocation,
        Request::RemoveAnywhereLocation};
}

// An account without the section is a success that leaves no entry. The entry is stored only after
// every detail has passed, so a failed read leaves m_Users as it was.
bool AnywhereDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    if (!account.contains(Section))
        return true;
    const QString where = QStringLiteral("account %1, %2").arg(user, Section);
    const std::optional<QVariantList> locations = readLocations(account.value(Section), where, error);
    if (!locations)
        return false;
    Anywhere anywhere;
    anywhere.locations = *locations;
    // The list is walked a second time for the details, which readLocations does not hand back as
    // a separate map. Position i must mean the same location in both lists, because the id that
    // keys the details is taken from locations->at(i).
    const QJsonArray listed = account.value(Section).toArray();
    for (int i = 0; i < listed.size(); ++i) {
        const QJsonObject object = listed.at(i).toObject();
        QVariantMap details = noDetails();
        for (const QString& key : detailKeys()) {
            const QJsonValue value = object.value(key);
            // An absent detail reads as false, but any other value that is not a bool, null
            // included, fails the account.
            if (!value.isUndefined() && !value.isBool()) {
                if (error)
                    *error = QStringLiteral("%1: \"%2\" is not true or false").arg(where, key);
                return false;
            }
            details.insert(key, value.toBool());
        }
        anywhere.details.insert(locations->at(i).toMap().value(IdKey).toInt(), details);
    }
    anywhere.alertAll = account.value(AlertAllMember).toBool();
    m_Users.insert(user, anywhere);
    return true;
}

Domain::Answer AnywhereDomain::handle(const QString& user, const Request& request)
{
    // Checking the service once here means the methods called below can fail only for the location
    // or the value, so setAlertAll's result needs no look.
    if (!hasService(user))
        return refused(RequestError::NotFound, QStringLiteral("no anywhere service"));
    switch (request.kind) {
    case Request::FetchAnywhereLocations:
        return {QVariantMap {{QStringLiteral("locations"), locations(user)}, {AlertAllKey, alertAll(user)}},
            RequestError()};
    case Request::SetAnywhereAlertAll: {
        const QVariant value = request.payload.value(AlertAllKey);
        if (!isBool(value))
            return refused(RequestError::Refused, QStringLiteral("alert all is neither on nor off"));
        setAlertAll(user, value.toBool());
        return {alertAll(user), RequestError()};
    }
    case Request::AddAnywhereLocation:
        return addAsked(user, request.payload);
    default:
        return handleLocation(user, request);
    }
}

Domain::Answer AnywhereDomain::handleLocation(const QString& user, const Request& request)
{
    // A missing or unreadable id becomes 0, a number addLocation never hands out. Cases that find
    // no location break out of the switch to the shared NotFound answer at the end.
    const int id = request.payload.value(IdKey).toInt();
    switch (request.kind) {
    case Request::SetAnywhereLocationActive:
        if (!setLocationActive(user, id, request.payload.value(ActiveKey).toBool()))
            break;
        return {locations(user), RequestError()};
    case Request::FetchAnywhereLocationDetails:
        if (const std::optional<QVariantMap> details = locationDetails(user, id))
            return {*details, RequestError()};
        break;
    case Request::SaveAnywhereLocationDetails:
        return saveDetails(user, request.payload);
    case Request::RemoveAnywhereLocation:
        if (!removeLocation(user, id))
            break;
        return {id, RequestError()};
    default:
        return Domain::handle(user, request);
    }
    return refused(RequestError::NotFound, QStringLiteral("no such location"));
}

Domain::Answer AnywhereDomain::addAsked(const QString& user, const QVariantMap& payload)
{
    const QString number = payload.value(PhoneNumberKey).toString().trimmed();
    if (number.isEmpty())
        return refused(RequestError::Refused, QStringLiteral("A location needs a phone number."));
    // The checks run from cheap to specific, and nothing is stored until all have passed. The
    // duplicate test below compares the trimmed text with each listed number exactly as written.
    if (!isRingable(number))
        return refused(RequestError::Refused, QStringLiteral("%1 is not a phone number or SIP address.").arg(number));
    for (const QVariant& location : locations(user)) {
        if (location.toMap().value(PhoneNumberKey).toString() == number)
            return refused(RequestError::Refused, QStringLiteral("%1 is a location already.").arg(number));
    }
    return {addLocation(user, QString(), number, true), RequestError()};
}

// All given details are checked before any is stored, so one bad value leaves the location
// unchanged. Absent details are skipped and keep their value: a payload with only "id" and
// "answerConfirmationRequired" alters that one detail.
Domain::Answer AnywhereDomain::saveDetails(const QString& user, const QVariantMap& payload)
{
    const int id = payload.value(IdKey).toInt();
    if (!locationDetails(user, id))
        return refused(RequestError::NotFound, QStringLiteral("no such location"));
    QVariantMap details;
    for (const QString& key : detailKeys()) {
        if (!payload.contains(key))
            continue;
        if (!isBool(payload.value(key)))
            return refused(RequestError::Refused, QStringLiteral("%1 is neither on nor off").arg(key));
        details.insert(key, payload.value(key));
    }
    setLocationDetails(user, id, details);
    // Read back after the change, so the answer holds all details and not just those sent. The
    // existence check at the top makes the dereference valid.
    return {*locationDetails(user, id), RequestError()};
}

void AnywhereDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    result.anywhere = hasService(user);
}

// Builds a fresh map from the stored location and its details, so the caller may change the result
// without touching the stored state. A location without an entry in the details hash reports all
// three as false.
std::optional<QVariantMap> AnywhereDomain::locationDetails(const QString& user, int id) const
{
    const auto found = m_Users.constFind(accountUser(user));
    const int index = found == m_Users.cend() ? -1 : locationIndex(found->locations, id);
    if (index < 0)
        return std::nullopt;
    QVariantMap location = found->locations.at(index).toMap();
    const QVariantMap details = found->details.value(id, noDetails());
    for (auto it = details.cbegin(); it != details.cend(); ++it)
        location.insert(it.key(), it.value());
    return location;
}

bool AnywhereDomain::setLocationActive(const QString& user, int id, bool active)
{
    const QString name = accountUser(user);
    auto found = m_Users.find(name);
    const int index = found == m_Users.end() ? -1 : locationIndex(found->locations, id);
    if (index < 0)
        return false;
    // toMap() returns a copy, so the changed map has to be put back into the list for the switch
    // to take effect.
    QVariantMap location = found->locations.at(index).toMap();
    location.insert(ActiveKey, active);
    found->locations[index] = location;
    tellLocations(name);
    return true;
}

int AnywhereDomain::addLocation(
    const QString& user, const QString& description, const QString& phoneNumber, bool active)
{
    const QString name = accountUser(user);
    auto found = m_Users.find(name);
    if (found == m_Users.end())
        return 0;
    // The new id is one above the highest in use: ids 1 and 4 give 5, and an empty list gives 1.
    // Once 4 is removed the next id is 2, so an id can be handed out again after its location is
    // gone.
    int id = 1;
    for (const QVariant& location : qAsConst(found->locations))
        id = qMax(id, location.toMap().value(IdKey).toInt() + 1);
    found->locations.append(QVariantMap {
        {IdKey, id}, {QStringLiteral("description"), description}, {PhoneNumberKey, phoneNumber}, {ActiveKey, active}});
    found->details.insert(id, noDetails());
    tellLocations(name);
    return id;
}

bool AnywhereDomain::removeLocation(const QString& user, int id)
{
    const QString name = accountUser(user);
    auto found = m_Users.find(name);
    const int index = found == m_Users.end() ? -1 : locationIndex(found->locations, id);
    if (index < 0)
        return false;
    found->locations.removeAt(index);
    // Dropped together with the location, so that the hash holds no details for an id that is no
    // longer listed.
    found->details.remove(id);
    tellLocations(name);
    return true;
}

bool AnywhereDomain::setAlertAll(const QString& user, bool alertAll)
{
    const QString name = accountUser(user);
    auto found = m_Users.find(name);
    if (found == m_Users.end())
        return false;
    found->alertAll = alertAll;
    // Connections are told even when the value was already the same. The lambda captures the value
    // itself, not a reference to the stored entry.
    tell(name, [alertAll](Connection* connection) { emit connection->anywhereAlertAllChanged(alertAll); });
    return true;
}

bool AnywhereDomain::setLocationDetails(const QString& user, int id, const QVariantMap& details)
{
    const QString name = accountUser(user);
    auto found = m_Users.find(name);
    if (found == m_Users.end() || locationIndex(found->locations, id) < 0)
        return false;
    // operator[] creates an empty map for a location without details; filling it with the defaults
    // keeps all three keys present. Other keys in the argument, such as "id", are ignored by the
    // loop below.
    QVariantMap& held = found->details[id];
    if (held.isEmpty())
        held = noDetails();
    for (const QString& key : detailKeys()) {
        if (details.contains(key))
            held.insert(key, details.value(key).toBool());
    }
    // Taken after the merge, so connections receive the location with its new details.
    const QVariantMap told = *locationDetails(user, id);
    tell(name, [told](Connection* connection) { emit connection->anywhereLocationDetailsChanged(told); });
    return true;
}

// Expects the account's own name, already resolved by the caller, and must run after the list was
// changed because it sends the list as it stands.
void AnywhereDomain::tellLocations(const QString& name) const
{
    const QVariantList told = m_Users.value(name).locations;
    tell(name, [told](Connection* connection) { emit connection->anywhereLocationsChanged(told); });
}

} // namespace Sim
} // namespace Vorn
