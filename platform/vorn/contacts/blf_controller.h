#pragma once

#include "vorn/backend/request.h"
#include "vorn/utils/shared_pointer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace Vorn {
namespace Configuration {
class Config;
}
namespace Requests {
class RequestChannel;
}
namespace Backend {
class Connection;
}

namespace Contacts {

class Contacts;
class IContact;

// The session's busy lamp: the colleagues whose lines the user monitors, as busy-lamp contacts of
// the contacts manager (its model 0x4000), whose state follows the service's reports. A session
// whose account lacks the service has none.
//
// A line's contact id is kContactIdBase + the service's line id, so it never names a contact of
// the user's list. blfControllerReady() follows the first list, from the event loop. Picking up a
// ringing line's call is a request; it is refused here, before anything is asked, when the
// configuration does not allow pick-up (id 155), the contact is no busy-lamp contact of this
// session or its line does not ring.
class BlfController : public QObject
{
    Q_OBJECT
public:
    static const int kContactIdBase = 1000000;

    BlfController(
        Contacts* contacts, Requests::RequestChannel* requests, const Configuration::Config* config, QObject* parent);

    // Whether the session offers team telephony at all.
    bool isEnabled() const { return true; }
    bool isReady() const { return m_Ready; }
    // Configuration id 155, read once.
    bool isPickupAllowed() const { return m_PickupAllowed; }
    bool isMonitoredUserListEmpty(const Utils::SharedPointer<Contacts>& contacts) const;
    // Who calls the ringing line of that busy-lamp contact; empty when unknown or not ringing.
    QString getBlfRemoteCallerName(int blfContactId) const;

    // Each sign-in: the service's reports from now on, and its list of the moment.
    void attach(Vorn::Backend::Connection* connection);
    void load(const QVariantList& lines);

    // Asks the service for the ringing line's call (deskphone: answered on the user's desk phone);
    // false when refused here (see above).
    bool pickupCall(IContact* contact, bool deskphone);

signals:
    void blfControllerReady();
    // The service accepted a pick-up: the call's session id; or refused it.
    void pickupAccepted(int sessionId);
    void pickupFailed(const Vorn::Backend::RequestError& error);

private:
    void applyLine(const QVariantMap& line);
    void removeLine(int lineId);

    QPointer<Contacts> m_Contacts;
    QPointer<Requests::RequestChannel> m_Requests;
    bool m_PickupAllowed;
    bool m_Ready = false;
    bool m_ReadyScheduled = false;
    QHash<int, QString> m_Callers; // by contact id
};

} // namespace Contacts
} // namespace Vorn
