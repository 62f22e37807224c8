#pragma once

#include "vorn/sessions/request_channel.h"
#include "vorn/sim/request.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Sim {
class Connection;
}

namespace Presence {

// The client side of the service's presence domain. It sends what the own contact's presence
// object asks to publish (PresenceData::publishInternalPresence) as a PublishPresence request, and
// applies the presence changes the service reports - the user's own (contact id 0) and the
// contacts' - to the contacts manager's contacts. Publishing changes nothing locally: the new
// state arrives as the service's report, like a change made from another client.
class PresenceEndpoint : public QObject
{
    Q_OBJECT
public:
    PresenceEndpoint(Vorn::Contacts::Contacts* contacts, Vorn::Sessions::RequestChannel* requests, QObject* parent);

    // Follows the changes the connection reports.
    void attach(Vorn::Sim::Connection* connection);

signals:
    void publishFailed(const Vorn::Sim::RequestError& error);

private:
    void watchOwnPresence();
    void publish(int state, bool automatic);
    void apply(int contactId, int state, const QString& statusText);

    QPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Vorn::Sessions::RequestChannel> m_Requests;
    QMetaObject::Connection m_OwnWatch;
};

} // namespace Presence
} // namespace Vorn
