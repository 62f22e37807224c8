#pragma once

#include "vorn/backend/controllers/supplementary_service.h"
#include "vorn/backend/request.h"
#include "vorn/controllers/ivq_service_object.h"
#include "vorn/ivq/ivq_component.h"

#include <QMap>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Requests {
class RequestChannel;
}
namespace Backend {
class Connection;
}

namespace Controllers {

// The session's call services on the server (forwarding, hide number, do not disturb, remote
// office). Each time the session signs in (attach) it asks for the list of services offered and
// announces it with servicesReady(); the service objects of the list are its children and stay
// the same objects across reconnections. The server's reports of changes reach the objects.
class IvqSupplementaryServicesController2 : public QObject
{
    Q_OBJECT
public:
    IvqSupplementaryServicesController2(Requests::RequestChannel* requests, QObject* parent);

    // Follows the connection's reports and asks for the list of services.
    void attach(Vorn::Backend::Connection* connection);
    Q_INVOKABLE void fetchServices();
    // Asks for the list unless it has arrived already.
    Q_INVOKABLE void fetchServicesList();
    // Every service becomes not fetched, keeping its values, so that each reader fetches fresh ones.
    Q_INVOKABLE void resetServices();

    // Whether the list has arrived once.
    bool isReady() const { return m_Ready; }
    // The service of that id; null when the server does not offer it (or the list has not come).
    IvqServiceObject* getService(SupplementaryService::Id id) const { return m_Services.value(id); }
    bool offersService(SupplementaryService::Id id) const { return m_Services.contains(id); }
    // The service of the server's name (SupplementaryService::name), an IvqServiceObject this
    // controller keeps; null when not offered.
    Q_INVOKABLE QObject* getServiceByName(const QString& name) const;
    QList<SupplementaryService::Id> getServiceIds() const { return m_Services.keys(); }
    int servicesCount() const { return m_Services.size(); }
    // The remote-office service's attribute that holds the number calls go to.
    Q_INVOKABLE QString getRemoteOfficeNumberAttribute() const;

signals:
    void servicesReady();
    // The list was not read; info holds the server's code and text.
    void fetchFailed(Vorn::Ivq::IvqComponent::Error error, const Vorn::Ivq::IvqErrorInfo& info);

private:
    void onServices(const QVariantList& ids);
    void onServiceChanged(const QVariantMap& service);

    QPointer<Requests::RequestChannel> m_Requests;
    QMap<SupplementaryService::Id, IvqServiceObject*> m_Services; // children
    bool m_Ready = false;
};

} // namespace Controllers
} // namespace Vorn
