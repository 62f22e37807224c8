/*
 * Keeps a list model of location objects and the alert-all flag in step with what the server last
 * said. Requests go out through sendCallSettingsRequest() and reports come in through the
 * connection; both routes end in sync(), applyAlertAll() or the details of a TqaLocation, so a
 * value is handled alike whichever route brought it. Adding and removing have no success handler,
 * because the row change comes with a later list report. Refusals of the requests made here, and
 * those the location objects signal, pass through onFailed(), which logs them and emits
 * operationFailed().
 */
#include "vorn/controllers/halcyra_anywhere_controller.h"

#include "vorn/backend/connection.h"
#include "vorn/controllers/call_settings_request.h"
#include "vorn/controllers/tqa_location.h"
#include "vorn/models/object_list_model.h"
#include "zu/core/logging/logging.h"

#include <QAbstractItemModel>

namespace Vorn {
namespace Controllers {

namespace {

const QString IdKey = QStringLiteral("id");
const QString AlertAllKey = QStringLiteral("alertAll");

} // namespace

HalcyraAnywhereController::HalcyraAnywhereController(Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_Locations(new Models::ObjectListModel(LocationRole, "location", this))
{
    Ivq::IvqComponent::registerMetaTypes();
    // The locations property is read by name (QML, tests), also before any QML engine exists.
    qRegisterMetaType<QAbstractItemModel*>();
}

void HalcyraAnywhereController::attach(Backend::Connection* connection)
{
    // This report holds the list of locations alone, while the answer to fetchLocations() is a map
    // that also carries alertAll.
    ZU_CONNECT(connection, &Backend::Connection::anywhereLocationsChanged, this, [this](const QVariantList& records) {
        sync(records);
        emit serviceStatusReady();
    });
    ZU_CONNECT(
        connection, &Backend::Connection::anywhereAlertAllChanged, this, &HalcyraAnywhereController::applyAlertAll);
    ZU_CONNECT(connection, &Backend::Connection::anywhereLocationDetailsChanged, this,
        &HalcyraAnywhereController::applyDetails);
    // Asked only after the connections above are made, so a report that comes while the answer is
    // under way is not missed.
    fetchLocations();
}

void HalcyraAnywhereController::fetchLocations()
{
    sendCallSettingsRequest(
        m_Requests, Backend::Request::FetchAnywhereLocations, {}, this,
        [this](const QVariant& result) {
            const QVariantMap answer = result.toMap();
            sync(answer.value(QStringLiteral("locations")).toList());
            // An answer without alertAll reads as false, because an invalid QVariant converts to
            // false.
            applyAlertAll(answer.value(AlertAllKey).toBool());
            // Set before the signal, so that a slot asking isStatusKnown() already gets true.
            m_StatusKnown = true;
            emit serviceStatusReady();
        },
        [this](const Backend::RequestError& error) { onFailed("Anywhere locations not read", error); });
}

void HalcyraAnywhereController::setAlertAll(bool alertAll)
{
    // While a change is under way the same value may undo it, so it is sent as well.
    if (alertAll == m_AlertAll && m_AlertAllAsked == 0)
        return;
    // A counter and not a flag, since several changes can be unanswered at once. Example: the
    // value is false and the user sets true, then false again at once. The second call equals
    // m_AlertAll, but the counter is 1, so it is sent too; otherwise the server would be left at
    // true.
    ++m_AlertAllAsked;
    sendCallSettingsRequest(
        m_Requests, Backend::Request::SetAnywhereAlertAll, {{AlertAllKey, alertAll}}, this,
        [this](const QVariant& result) {
            --m_AlertAllAsked;
            // The server's answer decides the value, not the one asked for; until it comes
            // getAlertAll() still returns the old one.
            applyAlertAll(result.toBool());
        },
        [this](const Backend::RequestError& error) {
            --m_AlertAllAsked;
            onFailed("Anywhere alert-all not changed", error);
            // A two-way bound check box shows the server's value again.
            emit alertAllChanged();
        });
}

QAbstractItemModel* HalcyraAnywhereController::getLocations() const
{
    return m_Locations;
}

QList<TqaLocation*> HalcyraAnywhereController::locations() const
{
    QList<TqaLocation*> result;
    // The model holds plain QObjects. The static casts in this class rely on sync() creating
    // nothing but TqaLocation objects for it.
    for (QObject* object : m_Locations->objects())
        result.append(static_cast<TqaLocation*>(object));
    return result;
}

bool HalcyraAnywhereController::hasActiveLocation() const
{
    const QList<TqaLocation*> all = locations();
    return std::any_of(all.cbegin(), all.cend(), [](const TqaLocation* location) { return location->getActive(); });
}

void HalcyraAnywhereController::updateLists()
{
    fetchLocations();
}

void HalcyraAnywhereController::addLocation(const QString& number)
{
    // The number is only stripped of surrounding white space here. Whether it is acceptable is for
    // the server to say, and a refusal comes back through onFailed().
    sendCallSettingsRequest(m_Requests, Backend::Request::AddAnywhereLocation,
        {{QStringLiteral("phoneNumber"), number.trimmed()}}, this, nullptr,
        [this](const Backend::RequestError& error) { onFailed("Anywhere location not added", error); });
}

void HalcyraAnywhereController::fetchLocationDetails(int index)
{
    TqaLocation* location = locationAt(index);
    if (!location)
        return;
    // The location can be deleted before the answer comes; the QPointer is then null, where a raw
    // pointer would dangle.
    const QPointer<TqaLocation> asked = location;
    sendCallSettingsRequest(
        m_Requests, Backend::Request::FetchAnywhereLocationDetails, {{IdKey, location->getId()}}, this,
        [this, asked](const QVariant& result) {
            // Rows may have moved meanwhile; a location gone by now has no details to show.
            const int row = asked ? rowOf(asked) : -1;
            if (row < 0)
                return;
            asked->applyDetails(result.toMap());
            // The row is the one found now, not the index asked for. Example: details asked for
            // row 2, then row 0 goes away; the signal carries 1.
            emit locationDetailsReady(row);
        },
        [this](const Backend::RequestError& error) { onFailed("Anywhere location details not read", error); });
}

void HalcyraAnywhereController::saveLocationDetails(int index, bool isNew)
{
    Q_UNUSED(isNew)
    TqaLocation* location = locationAt(index);
    if (!location)
        return;
    // The id is inserted after the details are copied, so it replaces an id the map may already
    // hold.
    QVariantMap payload = location->details();
    payload.insert(IdKey, location->getId());
    const QPointer<TqaLocation> saved = location;
    sendCallSettingsRequest(
        m_Requests, Backend::Request::SaveAnywhereLocationDetails, payload, this,
        [saved](const QVariant& result) {
            // The answer is applied as well, so a value the server stored differently from what
            // was sent shows as stored.
            if (saved)
                saved->applyDetails(result.toMap());
        },
        [this, saved](const Backend::RequestError& error) {
            // The details are put back before operationFailed() goes out, so a slot that reads
            // them does not find the refused ones.
            if (saved)
                saved->restoreDetails();
            onFailed("Anywhere location details not saved", error);
        });
}

void HalcyraAnywhereController::removeLocation(int index)
{
    TqaLocation* location = locationAt(index);
    if (!location)
        return;
    sendCallSettingsRequest(m_Requests, Backend::Request::RemoveAnywhereLocation, {{IdKey, location->getId()}}, this,
        nullptr, [this](const Backend::RequestError& error) { onFailed("Anywhere location not removed", error); });
}

void HalcyraAnywhereController::sync(const QVariantList& records)
{
    // The model gets two callbacks: one makes an object from a record, the other brings an
    // existing object up to date from its record.
    m_Locations->sync(
        records,
        [this](const QVariantMap& record) {
            auto* location = new TqaLocation(record, m_Requests, nullptr);
            // Connected once, when the object is made. Connecting in the update callback as well
            // would report one refusal several times.
            ZU_CONNECT(location, &TqaLocation::changeFailed, this,
                [this](const Backend::RequestError& error) { onFailed("Anywhere location not switched", error); });
            return location;
        },
        [](QObject* object, const QVariantMap& record) { static_cast<TqaLocation*>(object)->update(record); });
}

void HalcyraAnywhereController::applyAlertAll(bool alertAll)
{
    // Equal values stop here, so a report that repeats the answer to setAlertAll() does not signal
    // a second time.
    if (alertAll == m_AlertAll)
        return;
    m_AlertAll = alertAll;
    emit alertAllChanged();
}

void HalcyraAnywhereController::applyDetails(const QVariantMap& details)
{
    // Reported details are matched by id, as rows can move. A report for an id that is not in the
    // list changes nothing, and unlike fetchLocationDetails() no locationDetailsReady() follows.
    const int id = details.value(IdKey).toInt();
    for (TqaLocation* location : locations()) {
        if (location->getId() == id)
            location->applyDetails(details);
    }
}

void HalcyraAnywhereController::onFailed(const char* what, const Backend::RequestError& error)
{
    ZU_LOG_WARNING << what << ": " << int(error.code);
    Ivq::IvqErrorInfo info;
    const Ivq::IvqComponent::Error kind = Ivq::IvqComponent::fromRequestError(error, &info);
    emit operationFailed(kind, info);
}

TqaLocation* HalcyraAnywhereController::locationAt(int index)
{
    if (auto* location = static_cast<TqaLocation*>(m_Locations->objectAt(index)))
        return location;
    ZU_LOG_WARNING << "No anywhere location at row " << index;
    // No request was sent, so the error is built here with the NotFound code and no text. Callers
    // only have to return on null.
    emit operationFailed(
        Ivq::IvqComponent::NotFound, Ivq::IvqErrorInfo(int(Backend::RequestError::NotFound), QString()));
    return nullptr;
}

int HalcyraAnywhereController::rowOfLocation(int locationId) const
{
    const QList<TqaLocation*> all = locations();
    for (int row = 0; row < all.size(); ++row) {
        if (all.at(row)->getId() == locationId)
            return row;
    }
    return -1;
}

int HalcyraAnywhereController::rowOf(const TqaLocation* location) const
{
    // The cast only fits the list's non-const element type; indexOf() compares addresses and
    // changes nothing. A location no longer in the model gives -1.
    return m_Locations->objects().indexOf(const_cast<TqaLocation*>(location));
}

} // namespace Controllers
} // namespace Vorn
