#include "vorn/controllers/halcyra_anywhere_controller.h"

#include "vorn/backend/connection.h"
#include "vorn/controllers/tqa_location.h"
#include "vorn/models/object_list_model.h"
#include "vorn/sessions/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {

HalcyraAnywhereController::HalcyraAnywhereController(Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_Locations(new Models::ObjectListModel(LocationRole, "location", this))
{
}

void HalcyraAnywhereController::attach(Backend::Connection* connection)
{
    ZU_CONNECT(connection, &Backend::Connection::anywhereLocationsChanged, this, [this](const QVariantList& records) {
        sync(records);
        emit serviceStatusReady();
    });
    fetchLocations();
}

void HalcyraAnywhereController::fetchLocations()
{
    if (!m_Requests)
        return;
    m_Requests->send(
        Backend::Request::FetchAnywhereLocations, {}, this,
        [this](const QVariant& result) {
            sync(result.toList());
            m_StatusKnown = true;
            emit serviceStatusReady();
        },
        [this](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "Anywhere locations not read: " << int(error.code);
            emit fetchFailed(error);
        });
}

QAbstractItemModel* HalcyraAnywhereController::getLocations() const
{
    return m_Locations;
}

QList<TqaLocation*> HalcyraAnywhereController::locations() const
{
    QList<TqaLocation*> result;
    for (QObject* object : m_Locations->objects())
        result.append(static_cast<TqaLocation*>(object));
    return result;
}

bool HalcyraAnywhereController::hasActiveLocation() const
{
    const QList<TqaLocation*> all = locations();
    return std::any_of(all.cbegin(), all.cend(), [](const TqaLocation* location) { return location->getActive(); });
}

void HalcyraAnywhereController::sync(const QVariantList& records)
{
    m_Locations->sync(
        records, [this](const QVariantMap& record) { return new TqaLocation(record, m_Requests, nullptr); },
        [](QObject* object, const QVariantMap& record) { static_cast<TqaLocation*>(object)->update(record); });
}

} // namespace Controllers
} // namespace Vorn
