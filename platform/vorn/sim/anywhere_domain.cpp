#include "vorn/sim/anywhere_domain.h"

#include "vorn/backend/sign_in_result.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/location_records.h"

#include <QJsonObject>

namespace Vorn {
namespace Sim {

namespace {

const QString Section = QStringLiteral("anywhereLocations");
const QString IdKey = QStringLiteral("id");
const QString ActiveKey = QStringLiteral("active");

} // namespace

AnywhereDomain::AnywhereDomain(Service& service)
    : Domain(service)
{
}

QList<Request::Kind> AnywhereDomain::kinds() const
{
    return {Request::FetchAnywhereLocations, Request::SetAnywhereLocationActive};
}

bool AnywhereDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    if (!account.contains(Section))
        return true;
    const std::optional<QVariantList> locations
        = readLocations(account.value(Section), QStringLiteral("account %1, %2").arg(user, Section), error);
    if (!locations)
        return false;
    m_Users.insert(user, *locations);
    return true;
}

Domain::Answer AnywhereDomain::handle(const QString& user, const Request& request)
{
    if (!hasService(user))
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no anywhere service"))};
    if (request.kind == Request::FetchAnywhereLocations)
        return {locations(user), RequestError()};
    if (request.kind != Request::SetAnywhereLocationActive)
        return Domain::handle(user, request);
    if (!setLocationActive(user, request.payload.value(IdKey).toInt(), request.payload.value(ActiveKey).toBool()))
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such location"))};
    return {locations(user), RequestError()};
}

void AnywhereDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    result.anywhere = hasService(user);
}

bool AnywhereDomain::setLocationActive(const QString& user, int id, bool active)
{
    const QString name = accountUser(user);
    auto found = m_Users.find(name);
    const int index = found == m_Users.end() ? -1 : locationIndex(*found, id);
    if (index < 0)
        return false;
    QVariantMap location = found->at(index).toMap();
    location.insert(ActiveKey, active);
    (*found)[index] = location;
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
    int id = 1;
    for (const QVariant& location : qAsConst(*found))
        id = qMax(id, location.toMap().value(IdKey).toInt() + 1);
    found->append(QVariantMap {{IdKey, id}, {QStringLiteral("description"), description},
        {QStringLiteral("phoneNumber"), phoneNumber}, {ActiveKey, active}});
    tellLocations(name);
    return id;
}

bool AnywhereDomain::removeLocation(const QString& user, int id)
{
    const QString name = accountUser(user);
    auto found = m_Users.find(name);
    const int index = found == m_Users.end() ? -1 : locationIndex(*found, id);
    if (index < 0)
        return false;
    found->removeAt(index);
    tellLocations(name);
    return true;
}

void AnywhereDomain::tellLocations(const QString& name) const
{
    const QVariantList told = m_Users.value(name);
    tell(name, [told](Connection* connection) { emit connection->anywhereLocationsChanged(told); });
}

} // namespace Sim
} // namespace Vorn
