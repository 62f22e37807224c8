/*
 * Keeps a map of service objects in step with the list of services the server offers. The list's
 * answer goes to onServices(), which drops, keeps or creates objects without loading their values;
 * an object gets those from its own fetch() or from a report that onServiceChanged() passes on.
 */
#include "vorn/controllers/ivq_supplementary_services_controller2.h"

#include "vorn/backend/connection.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {

IvqSupplementaryServicesController2::IvqSupplementaryServicesController2(
    Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
{
    // Registered under the full name that IvqServiceObject::failed() spells out, because queued
    // connections look an argument's type up by name.
    qRegisterMetaType<Vorn::Backend::RequestError>("Vorn::Backend::RequestError");
    Ivq::IvqComponent::registerMetaTypes();
}

void IvqSupplementaryServicesController2::attach(Backend::Connection* connection)
{
    ZU_CONNECT(connection, &Backend::Connection::callServiceChanged, this,
        &IvqSupplementaryServicesController2::onServiceChanged);
    fetchServices();
}

void IvqSupplementaryServicesController2::fetchServices()
{
    // The QPointer is null once the channel is destroyed; neither servicesReady() nor
    // fetchFailed() follows then.
    if (!m_Requests)
        return;
    m_Requests->send(
        Backend::Request::FetchCallServices, {}, this, [this](const QVariant& result) { onServices(result.toList()); },
        [this](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "Call services not read: " << int(error.code);
            Ivq::IvqErrorInfo info;
            const Ivq::IvqComponent::Error kind = Ivq::IvqComponent::fromRequestError(error, &info);
            emit fetchFailed(kind, info);
        });
}

void IvqSupplementaryServicesController2::fetchServicesList()
{
    if (!m_Ready)
        fetchServices();
}

void IvqSupplementaryServicesController2::resetServices()
{
    for (IvqServiceObject* service : qAsConst(m_Services))
        service->markNotFetched();
}

QObject* IvqSupplementaryServicesController2::getServiceByName(const QString& name) const
{
    const int id = SupplementaryService::idOfName(name);
    // The object has a parent, so the QML engine never takes it over.
    return id < 0 ? nullptr : getService(SupplementaryService::Id(id));
}

QString IvqSupplementaryServicesController2::getRemoteOfficeNumberAttribute() const
{
    return QStringLiteral("remoteOfficeNumber");
}

void IvqSupplementaryServicesController2::onServices(const QVariantList& ids)
{
    QList<SupplementaryService::Id> offered;
    // Ids that SupplementaryService does not know are left out, so no object is made for them.
    for (const QVariant& id : ids) {
        if (SupplementaryService::isKnown(id.toInt()))
            offered.append(SupplementaryService::Id(id.toInt()));
    }
    // keys() returns a copy, so taking entries out of the map does not disturb the loop.
    for (SupplementaryService::Id id : m_Services.keys()) {
        // Deletion waits for the event loop, since a caller further up the stack may still be
        // using the object.
        if (!offered.contains(id))
            m_Services.take(id)->deleteLater();
    }
    for (SupplementaryService::Id id : offered) {
        // Objects already there keep their values and fetched mark. Example: with A and B held and
        // B and C offered, A goes, B stays the same object and C is made.
        if (!m_Services.contains(id))
            m_Services.insert(id, new IvqServiceObject(id, m_Requests, this));
    }
    m_Ready = true;
    emit servicesReady();
}

void IvqSupplementaryServicesController2::onServiceChanged(const QVariantMap& service)
{
    const int id = service.value(QStringLiteral("id"), -1).toInt();
    // A report for a service that is unknown or not offered is dropped.
    if (IvqServiceObject* object
        = SupplementaryService::isKnown(id) ? getService(SupplementaryService::Id(id)) : nullptr)
        object->apply(service);
}

} // namespace Controllers
} // namespace Vorn
