#pragma once

#include "vorn/backend/request.h"
#include "vorn/ivq/ivq_component.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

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

class SimultaneousRingDetail;

// The session's simultaneous ring: whether it is on, whether it spares a user already on a call
// (doNotRingActive) and its ring locations. Each time the session signs in (attach) it reads
// them; the server's reports keep them in step. serviceStatusReady() follows each answer and each
// report, so that readers of a location's number see it change. A session whose account lacks the
// service has no such controller.
//
// setSimRingMainActive() asks the server at once; doNotRingActive and the locations' numbers and
// answer confirmation are edited locally and sent together by saveRingLocations(). A report of
// the server replaces only what changed on the server, so that an unrelated report keeps the
// edits. A refusal is reported by operationFailed() and brings the server's values back.
class SimultaneousRingController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        bool simRingMainActive READ getSimRingMainActive WRITE setSimRingMainActive NOTIFY simRingMainActiveChanged)
    Q_PROPERTY(bool doNotRingActive READ getDoNotRingActive WRITE setDoNotRingActive NOTIFY doNotRingActiveChanged)
    Q_PROPERTY(QAbstractItemModel* locations READ getLocations CONSTANT)

public:
    // The role of getLocations() that holds the SimultaneousRingDetail of a row.
    enum Roles { RingLocationRole = Qt::UserRole + 3 };

    SimultaneousRingController(Requests::RequestChannel* requests, QObject* parent);

    void attach(Vorn::Backend::Connection* connection);
    Q_INVOKABLE void fetchRing();

    bool getSimRingMainActive() const { return m_Active; }
    Q_INVOKABLE void setSimRingMainActive(bool active);
    bool getDoNotRingActive() const { return m_DoNotRing; }
    void setDoNotRingActive(bool doNotRing);
    // The ring locations, one SimultaneousRingDetail per row (RingLocationRole, role name
    // "ringLocation").
    QAbstractItemModel* getLocations() const;
    QList<SimultaneousRingDetail*> locations() const;
    // Whether serviceStatusReady() came once.
    bool isStatusKnown() const { return m_StatusKnown; }
    // Whether a ring location has a number to ring.
    bool hasRingNumber() const;

public slots:
    // Sends simRingMainActive, doNotRingActive and every location's number and answer confirmation.
    void saveRingLocations();
    // Reads the ring again.
    void updateLists();

signals:
    void serviceStatusReady();
    void simRingMainActiveChanged();
    void doNotRingActiveChanged();
    // setSimRingMainActive() was refused (operationFailed() follows).
    void changeFailed(const Vorn::Backend::RequestError& error);
    // A fetch, save or switch was refused; info holds the server's code and text.
    void operationFailed(Vorn::Ivq::IvqComponent::Error error, const Vorn::Ivq::IvqErrorInfo& info);

private:
    // The server's ring; with overwrite false only the values that differ from its last ring
    // replace local edits, with true all of them do.
    void apply(const QVariantMap& ring, bool overwrite = false);
    void applyAndAnnounce(const QVariantMap& ring);
    void setActive(bool active);
    void onFailed(const char* what, const Vorn::Backend::RequestError& error);

    QPointer<Requests::RequestChannel> m_Requests;
    Models::ObjectListModel* m_Locations;
    bool m_Active = false;
    bool m_DoNotRing = false;
    QVariantMap m_ServerRing; // the last ring the server sent
    bool m_StatusKnown = false;
};

} // namespace Controllers
} // namespace Vorn
