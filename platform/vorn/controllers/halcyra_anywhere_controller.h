#pragma once

#include "vorn/backend/request.h"

#include <QObject>
#include <QPointer>

class QAbstractItemModel;

namespace Vorn {
namespace Models {
class ObjectListModel;
}
namespace Sessions {
class RequestChannel;
}
namespace Backend {
class Connection;
}

namespace Controllers {

class TqaLocation;

// The session's anywhere locations (the server's mobility service). Each time the session signs
// in (attach) it reads them; the server's reports keep them in step. serviceStatusReady()
// follows each answer and each report. A session whose account lacks the service has no such
// controller.
class HalcyraAnywhereController : public QObject
{
    Q_OBJECT
public:
    // The role of getLocations() that holds the TqaLocation of a row.
    enum Roles { LocationRole = Qt::UserRole + 12 };

    HalcyraAnywhereController(Sessions::RequestChannel* requests, QObject* parent);

    void attach(Vorn::Backend::Connection* connection);
    Q_INVOKABLE void fetchLocations();

    // The locations, one TqaLocation per row (LocationRole); rows come and go with the server's.
    QAbstractItemModel* getLocations() const;
    QList<TqaLocation*> locations() const;
    // Whether serviceStatusReady() came once.
    bool isStatusKnown() const { return m_StatusKnown; }
    // Whether any location is switched on.
    bool hasActiveLocation() const;

signals:
    void serviceStatusReady();
    void fetchFailed(const Vorn::Backend::RequestError& error);

private:
    void sync(const QVariantList& records);

    QPointer<Sessions::RequestChannel> m_Requests;
    Models::ObjectListModel* m_Locations;
    bool m_StatusKnown = false;
};

} // namespace Controllers
} // namespace Vorn
