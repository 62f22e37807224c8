/*
 * Keeps the call services each account lists, with their state and text attributes, and lets
 * clients read and change them. readAccount turns the fixture's names into numeric ids; from then
 * on a service is known by its id, and one that was not listed cannot be added by a request. A
 * change request is validated in change and carried out by setCallService, which alters the stored
 * service and tells the user's connections, for tests as well as for clients.
 */
#include "vorn/sim/supplementary_services_domain.h"

#include "vorn/backend/controllers/supplementary_service.h"
#include "vorn/sim/connection.h"

#include <QJsonObject>

namespace Vorn {
namespace Sim {

namespace {

using Controllers::SupplementaryService;

const QString IdKey = QStringLiteral("id");
const QString StateKey = QStringLiteral("state");
const QString AttributesKey = QStringLiteral("attributes");

// The fixture's names of the services.
const QList<QPair<QString, int>>& serviceNames()
{
    static const QList<QPair<QString, int>> names = {
        {QStringLiteral("forwardAlways"), SupplementaryService::CallForwardAlways},
        {QStringLiteral("forwardBusy"), SupplementaryService::CallForwardBusy},
        {QStringLiteral("forwardNotReachable"), SupplementaryService::CallForwardNotReachable},
        {QStringLiteral("forwardNoAnswer"), SupplementaryService::CallForwardNoAnswer},
        {QStringLiteral("hideNumber"), SupplementaryService::HideNumber},
        {QStringLiteral("doNotDisturb"), SupplementaryService::DoNotDisturb},
        {QStringLiteral("remoteOffice"), SupplementaryService::RemoteOffice},
    };
    return names;
}

// Looks for the exact name, case included; -1 stands for an unknown one and makes readAccount
// reject the account.
int serviceId(const QString& name)
{
    for (const auto& entry : serviceNames()) {
        if (entry.first == name)
            return entry.second;
    }
    return -1;
}

// Turns each value into text, so a number 20 is kept as "20"; a value without a text form, such as
// a nested map, becomes empty text.
QVariantMap textAttributes(const QVariantMap& attributes)
{
    QVariantMap texts;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

Domain::Answer refused(RequestError::Code code, const QString& text)
{
    return {QVariant(), RequestError(code, text)};
}

} // namespace

QVariantMap SupplementaryServicesDomain::CallService::toMap() const
{
    return {{IdKey, id}, {StateKey, state}, {AttributesKey, attributes}};
}

SupplementaryServicesDomain::SupplementaryServicesDomain(DomainHost& host)
    : Domain(host)
{
}

QList<Request::Kind> SupplementaryServicesDomain::kinds() const
{
    return {Request::FetchCallServices, Request::FetchCallService, Request::ChangeCallService};
}

bool SupplementaryServicesDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    // Collected apart and stored only at the end, so one bad entry means that nothing is stored
    // for the account. Without the section the user gets an empty set of services and the account
    // is accepted.
    QMap<int, CallService> services;
    const QJsonObject listed = account.value(QLatin1String("callServices")).toObject();
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it) {
        const int id = serviceId(it.key());
        if (id < 0 || !it.value().isObject()) {
            if (error)
                *error = QStringLiteral("account %1: unknown call service \"%2\"").arg(user, it.key());
            return false;
        }
        const QJsonObject object = it.value().toObject();
        CallService service;
        service.id = id;
        // Only a JSON true counts as active; toBool gives false for 1 or "true".
        service.state = object.value(QLatin1String("active")).toBool() ? 1 : 0;
        service.attributes = textAttributes(object.value(QLatin1String("attributes")).toObject().toVariantMap());
        services.insert(id, service);
    }
    m_Users.insert(user, services);
    return true;
}

Domain::Answer SupplementaryServicesDomain::handle(const QString& user, const Request& request)
{
    const QMap<int, CallService> services = m_Users.value(accountUser(user));
    switch (request.kind) {
    case Request::FetchCallServices: {
        QVariantList ids;
        for (int id : services.keys())
            ids.append(id);
        return {ids, RequestError()};
    }
    case Request::FetchCallService: {
        // A missing id becomes -1, which readAccount never stores, so it ends as NotFound.
        const int id = request.payload.value(IdKey, -1).toInt();
        if (!services.contains(id))
            return refused(RequestError::NotFound, QStringLiteral("call service not offered"));
        return {services.value(id).toMap(), RequestError()};
    }
    case Request::ChangeCallService:
        return change(user, request.payload);
    default:
        return Domain::handle(user, request);
    }
}

Domain::Answer SupplementaryServicesDomain::change(const QString& user, const QVariantMap& payload)
{
    const int id = payload.value(IdKey, -1).toInt();
    const std::optional<CallService> current = callService(user, id);
    if (!current)
        return refused(RequestError::NotFound, QStringLiteral("call service not offered"));
    bool stateIsNumber = false;
    const int state = payload.value(StateKey).toInt(&stateIsNumber);
    // toInt alone would turn a missing state into 0 and switch the service off, so the conversion
    // must have succeeded as well. A state of 2 is refused.
    if (!stateIsNumber || (state != 0 && state != 1))
        return refused(RequestError::Refused, QStringLiteral("no such call service state"));
    // Starts from the stored attributes, so those the payload leaves out keep their values: with
    // forwardToPhoneNumber "+49 30 1" stored, a payload of just the id and state 0 switches the
    // service off and keeps the number. An attribute can be overwritten this way, but not removed.
    QVariantMap attributes = current->attributes;
    const QVariantMap changed = textAttributes(payload.value(AttributesKey).toMap());
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        attributes.insert(it.key(), it.value());
    setCallService(user, id, state == 1, attributes);
    // Read again because current is a copy from before the change. The value is there: the id was
    // found above, and setCallService removes no service.
    return {callService(user, id)->toMap(), RequestError()};
}

std::optional<SupplementaryServicesDomain::CallService> SupplementaryServicesDomain::callService(
    const QString& user, int id) const
{
    const QMap<int, CallService> services = m_Users.value(accountUser(user));
    if (!services.contains(id))
        return std::nullopt;
    return services.value(id);
}

bool SupplementaryServicesDomain::setCallService(
    const QString& user, int id, bool active, const QVariantMap& attributes)
{
    const QString name = accountUser(user);
    auto found = m_Users.find(name);
    // The operator[] below would create a missing service, so the id must be known to exist first.
    if (name.isEmpty() || found == m_Users.end() || !found->contains(id))
        return false;
    CallService& service = (*found)[id];
    service.state = active ? 1 : 0;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        service.attributes.insert(it.key(), it.value().toString());
    // Taken after the merge, so the connections hear of the whole service and not just of what
    // changed.
    const QVariantMap told = service.toMap();
    tell(name, [told](Connection* connection) { emit connection->callServiceChanged(told); });
    return true;
}

} // namespace Sim
} // namespace Vorn
