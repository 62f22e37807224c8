#include "vorn/controllers/simultaneous_ring_controller.h"

#include "vorn/backend/connection.h"
#include "vorn/controllers/simultaneous_ring_detail.h"
#include "vorn/models/object_list_model.h"
#include "vorn/sessions/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {

SimultaneousRingController::SimultaneousRingController(Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_Locations(new Models::ObjectListModel(RingLocationRole, "ringLocation", this))
{
}

void SimultaneousRingController::attach(Backend::Connection* connection)
{
    ZU_CONNECT(connection, &Backend::Connection::simultaneousRingChanged, this, [this](const QVariantMap& ring) {
        apply(ring);
        emit serviceStatusReady();
    });
    fetchRing();
}

void SimultaneousRingController::fetchRing()
{
    if (!m_Requests)
        return;
    m_Requests->send(
        Backend::Request::FetchSimultaneousRing, {}, this,
        [this](const QVariant& result) {
            apply(result.toMap());
            m_StatusKnown = true;
            emit serviceStatusReady();
        },
        [this](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "Simultaneous ring not read: " << int(error.code);
            emit fetchFailed(error);
        });
}

void SimultaneousRingController::setSimRingMainActive(bool active)
{
    const auto onError = [this](const Backend::RequestError& error) {
        ZU_LOG_WARNING << "Simultaneous ring not changed: " << int(error.code);
        emit changeFailed(error);
    };
    if (!m_Requests) {
        onError(Backend::RequestError(Backend::RequestError::Unavailable));
        return;
    }
    m_Requests->send(
        Backend::Request::SetSimultaneousRingActive, {{QStringLiteral("active"), active}}, this, nullptr, onError);
}

QAbstractItemModel* SimultaneousRingController::getLocations() const
{
    return m_Locations;
}

QList<SimultaneousRingDetail*> SimultaneousRingController::locations() const
{
    QList<SimultaneousRingDetail*> result;
    for (QObject* object : m_Locations->objects())
        result.append(static_cast<SimultaneousRingDetail*>(object));
    return result;
}

bool SimultaneousRingController::hasRingNumber() const
{
    const QList<SimultaneousRingDetail*> all = locations();
    return std::any_of(all.cbegin(), all.cend(),
        [](const SimultaneousRingDetail* detail) { return !detail->getPhoneNumber().isEmpty(); });
}

void SimultaneousRingController::apply(const QVariantMap& ring)
{
    m_Locations->sync(
        ring.value(QStringLiteral("locations")).toList(),
        [](const QVariantMap& record) { return new SimultaneousRingDetail(record); },
        [](QObject* object, const QVariantMap& record) {
            static_cast<SimultaneousRingDetail*>(object)->update(record);
        });
    const bool active = ring.value(QStringLiteral("active")).toBool();
    if (active == m_Active)
        return;
    m_Active = active;
    emit simRingMainActiveChanged();
}

} // namespace Controllers
} // namespace Vorn
