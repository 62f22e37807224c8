/*
 * Keeps a local copy of the server's simultaneous ring and the edits made on top of it. Each ring
 * map, whether read, reported or returned as an answer, passes through apply(), which updates the
 * location objects and the two flags and remembers the map as the last server state. That
 * remembered map decides which local values a later report may replace, and it is what a refused
 * save falls back to. The main switch is sent at once, while doNotRing and the locations wait for
 * saveRingLocations().
 */
#include "vorn/controllers/simultaneous_ring_controller.h"

#include "vorn/backend/connection.h"
#include "vorn/controllers/call_settings_request.h"
#include "vorn/controllers/simultaneous_ring_detail.h"
#include "vorn/models/object_list_model.h"
#include "zu/core/logging/logging.h"

#include <QAbstractItemModel>

namespace Vorn {
namespace Controllers {

namespace {

// These keys serve both for reading a ring and for building the requests, so a change here alters
// both directions.
const QString ActiveKey = QStringLiteral("active");
const QString DoNotRingKey = QStringLiteral("doNotRing");
const QString LocationsKey = QStringLiteral("locations");

// The location of that id in a ring's list; empty when there is none.
QVariantMap locationOf(const QVariantMap& ring, int id)
{
    for (const QVariant& location : ring.value(LocationsKey).toList()) {
        if (location.toMap().value(QStringLiteral("id")).toInt() == id)
            return location.toMap();
    }
    // An empty map differs from a filled record, so apply() takes a location the previous ring
    // lacked as changed.
    return QVariantMap();
}

} // namespace

SimultaneousRingController::SimultaneousRingController(Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_Locations(new Models::ObjectListModel(RingLocationRole, "ringLocation", this))
{
    Ivq::IvqComponent::registerMetaTypes();
    // The locations property is read by name (QML, tests), also before any QML engine exists.
    qRegisterMetaType<QAbstractItemModel*>();
}

void SimultaneousRingController::attach(Backend::Connection* connection)
{
    // Connected before the first read is sent, so that a report arriving while the read is under
    // way is not missed.
    ZU_CONNECT(
        connection, &Backend::Connection::simultaneousRingChanged, this, &SimultaneousRingController::applyAndAnnounce);
    fetchRing();
}

void SimultaneousRingController::fetchRing()
{
    sendCallSettingsRequest(
        m_Requests, Backend::Request::FetchSimultaneousRing, {}, this,
        [this](const QVariant& result) {
            // A fresh read is what the pages show: it replaces edits.
            m_StatusKnown = true;
            apply(result.toMap(), true);
            emit serviceStatusReady();
        },
        [this](const Backend::RequestError& error) { onFailed("Simultaneous ring not read", error); });
}

void SimultaneousRingController::setSimRingMainActive(bool active)
{
    // m_Active stays as it is until an answer or a report brings the new value. The answer is
    // applied without overwrite, so unsaved edits of the locations survive a flip of the switch.
    sendCallSettingsRequest(
        m_Requests, Backend::Request::SetSimultaneousRingActive, {{ActiveKey, active}}, this,
        [this](const QVariant& result) { applyAndAnnounce(result.toMap()); },
        [this](const Backend::RequestError& error) {
            emit changeFailed(error);
            onFailed("Simultaneous ring not changed", error);
            // A two-way bound check box shows the server's state again.
            emit simRingMainActiveChanged();
        });
}

void SimultaneousRingController::setDoNotRingActive(bool doNotRing)
{
    // Both the property's writer and apply() come through here; the check keeps a repeated value
    // from signalling again. Nothing is sent until saveRingLocations().
    if (doNotRing == m_DoNotRing)
        return;
    m_DoNotRing = doNotRing;
    emit doNotRingActiveChanged();
}

QAbstractItemModel* SimultaneousRingController::getLocations() const
{
    return m_Locations;
}

QList<SimultaneousRingDetail*> SimultaneousRingController::locations() const
{
    QList<SimultaneousRingDetail*> result;
    // The cast holds because apply() fills the model with SimultaneousRingDetail objects only.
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

void SimultaneousRingController::saveRingLocations()
{
    QVariantList sent;
    for (const SimultaneousRingDetail* detail : locations())
        sent.append(detail->toMap());
    sendCallSettingsRequest(
        m_Requests, Backend::Request::SaveSimultaneousRing,
        {{ActiveKey, m_Active}, {DoNotRingKey, m_DoNotRing}, {LocationsKey, sent}}, this,
        [this](const QVariant& result) {
            // The answer becomes the new server state and replaces the edits just sent, so the
            // pages show what the server accepted.
            apply(result.toMap(), true);
            emit serviceStatusReady();
        },
        [this](const Backend::RequestError& error) {
            // Applying the remembered ring with overwrite drops the edits, as its records equal
            // the previous ones and would otherwise be skipped.
            apply(m_ServerRing, true);
            onFailed("Simultaneous ring locations not saved", error);
        });
}

void SimultaneousRingController::updateLists()
{
    fetchRing();
}

void SimultaneousRingController::apply(const QVariantMap& ring, bool overwrite)
{
    // Copied before the assignment below, since the comparisons need the ring the server sent
    // before this one.
    const QVariantMap previous = m_ServerRing;
    m_ServerRing = ring;
    m_Locations->sync(
        ring.value(LocationsKey).toList(), [](const QVariantMap& record) { return new SimultaneousRingDetail(record); },
        [&previous, overwrite](QObject* object, const QVariantMap& record) {
            auto* detail = static_cast<SimultaneousRingDetail*>(object);
            // Records are compared with the previous server record, not with the object. If the
            // server had 100 and the user typed 200, a report still saying 100 leaves 200, while
            // one saying 300 replaces it. A change of active alone also replaces an edited number,
            // as the whole record is compared.
            if (overwrite || locationOf(previous, detail->getId()) != record)
                detail->update(record);
        });
    const bool doNotRing = ring.value(DoNotRingKey).toBool();
    // The last condition covers the first ring: with no earlier value to compare, the server's
    // value wins even when it is false.
    if (overwrite || previous.value(DoNotRingKey).toBool() != doNotRing || !previous.contains(DoNotRingKey))
        setDoNotRingActive(doNotRing);
    // The switch has no local edit to protect, so the server's value is taken whatever overwrite
    // says.
    setActive(ring.value(ActiveKey).toBool());
}

void SimultaneousRingController::applyAndAnnounce(const QVariantMap& ring)
{
    apply(ring);
    emit serviceStatusReady();
}

void SimultaneousRingController::setActive(bool active)
{
    if (active == m_Active)
        return;
    m_Active = active;
    emit simRingMainActiveChanged();
}

void SimultaneousRingController::onFailed(const char* what, const Backend::RequestError& error)
{
    ZU_LOG_WARNING << what << ": " << int(error.code);
    Ivq::IvqErrorInfo info;
    // Fills info as well as returning the kind, so it has to run before the signal is emitted.
    const Ivq::IvqComponent::Error kind = Ivq::IvqComponent::fromRequestError(error, &info);
    emit operationFailed(kind, info);
}

} // namespace Controllers
} // namespace Vorn
