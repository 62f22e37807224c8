#pragma once

#include "vorn/backend/request.h"
#include "vorn/ivq/ivq_component.h"

#include <QObject>
#include <QPointer>

class QAbstractItemModel;

namespace Vorn {
namespace Models {
class ObjectListModel;
}
namespace Requests {
class RequestChannel;
}
namespace Backend {
class Connection;
}

namespace Controllers {

class TqaLocation;

// The session's anywhere locations (the server's mobility service) and its alert-all setting.
// Each time the session signs in (attach) it reads them; the server's reports keep them in step.
// serviceStatusReady() follows each answer and each report of the locations. A session whose
// account lacks the service has no such controller.
//
// Changes are asked of the server - alertAll, a location added, removed, switched or its details
// saved - and arrive with its answer or report; any refusal is reported by operationFailed() and
// leaves the server's values in place. Locations are named by their row in getLocations().
class HalcyraAnywhereController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool alertAll READ getAlertAll WRITE setAlertAll NOTIFY alertAllChanged)
    Q_PROPERTY(QAbstractItemModel* locations READ getLocations CONSTANT)

public:
    // The role of getLocations() that holds the TqaLocation of a row.
    enum Roles { LocationRole = Qt::UserRole + 12 };

    HalcyraAnywhereController(Requests::RequestChannel* requests, QObject* parent);

    void attach(Vorn::Backend::Connection* connection);
    Q_INVOKABLE void fetchLocations();

    // Whether a click-to-dial call alerts every switched-on location.
    bool getAlertAll() const { return m_AlertAll; }
    // Asks the server; alertAllChanged() follows its answer, or its refusal.
    void setAlertAll(bool alertAll);

    // The locations, one TqaLocation per row (LocationRole, role name "location"); rows come and
    // go with the server's.
    QAbstractItemModel* getLocations() const;
    QList<TqaLocation*> locations() const;
    // Whether serviceStatusReady() came once.
    bool isStatusKnown() const { return m_StatusKnown; }
    // Whether any location is switched on.
    bool hasActiveLocation() const;
    // The row of the location with that id (TqaLocation::locationId); -1 when it is not there. Rows
    // move as the server's list changes; an id stays with its location.
    Q_INVOKABLE int rowOfLocation(int locationId) const;

public slots:
    // Reads the locations and alertAll again.
    void updateLists();
    // A new location of that number; its row arrives with the server's report.
    void addLocation(const QString& number);
    // Reads the details of the location of that row into it; locationDetailsReady() follows.
    void fetchLocationDetails(int index);
    // Sends the details of the location of that row as it holds them now. isNew: the caller's
    // location was just added; it is saved the same way, the server having created it.
    void saveLocationDetails(int index, bool isNew);
    void removeLocation(int index);

signals:
    void serviceStatusReady();
    void alertAllChanged();
    // The details of the location now at that row have arrived.
    void locationDetailsReady(int index);
    // A fetch, add, save, remove, switch or alertAll change was refused; info holds the server's
    // code and text.
    void operationFailed(Vorn::Ivq::IvqComponent::Error error, const Vorn::Ivq::IvqErrorInfo& info);

private:
    void sync(const QVariantList& records);
    void applyAlertAll(bool alertAll);
    void applyDetails(const QVariantMap& details);
    void onFailed(const char* what, const Vorn::Backend::RequestError& error);
    // The location of that row; null, with operationFailed(NotFound), for a row that is not there.
    TqaLocation* locationAt(int index);
    int rowOf(const TqaLocation* location) const;

    QPointer<Requests::RequestChannel> m_Requests;
    Models::ObjectListModel* m_Locations;
    bool m_AlertAll = false;
    int m_AlertAllAsked = 0; // changes of alertAll not answered yet
    bool m_StatusKnown = false;
};

} // namespace Controllers
} // namespace Vorn
