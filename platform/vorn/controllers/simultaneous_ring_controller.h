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

class SimultaneousRingDetail;

// The session's simultaneous ring: whether it is on and its ring locations. Each time the session
// signs in (attach) it reads them; the server's reports keep them in step. serviceStatusReady()
// follows each answer and each report, so that readers of a location's number see it change. setSimRingMainActive()
// asks the server; the new state arrives with its report. A session whose account lacks the service has no such
// controller.
class SimultaneousRingController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool simRingMainActive READ getSimRingMainActive NOTIFY simRingMainActiveChanged)

public:
    // The role of getLocations() that holds the SimultaneousRingDetail of a row.
    enum Roles { RingLocationRole = Qt::UserRole + 3 };

    SimultaneousRingController(Sessions::RequestChannel* requests, QObject* parent);

    void attach(Vorn::Backend::Connection* connection);
    Q_INVOKABLE void fetchRing();

    bool getSimRingMainActive() const { return m_Active; }
    Q_INVOKABLE void setSimRingMainActive(bool active);
    // The ring locations, one SimultaneousRingDetail per row (RingLocationRole).
    QAbstractItemModel* getLocations() const;
    QList<SimultaneousRingDetail*> locations() const;
    // Whether serviceStatusReady() came once.
    bool isStatusKnown() const { return m_StatusKnown; }
    // Whether a ring location has a number to ring.
    bool hasRingNumber() const;

signals:
    void serviceStatusReady();
    void simRingMainActiveChanged();
    void fetchFailed(const Vorn::Backend::RequestError& error);
    void changeFailed(const Vorn::Backend::RequestError& error);

private:
    void apply(const QVariantMap& ring);

    QPointer<Sessions::RequestChannel> m_Requests;
    Models::ObjectListModel* m_Locations;
    bool m_Active = false;
    bool m_StatusKnown = false;
};

} // namespace Controllers
} // namespace Vorn
