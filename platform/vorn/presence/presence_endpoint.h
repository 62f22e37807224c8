#pragma once

#include "vorn/backend/request.h"
#include "vorn/requests/request_channel.h"

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Backend {
class Connection;
struct SignInResult;
} // namespace Backend

namespace Presence {

class PresenceData;

// The client side of the service's presence domain. It sends what the own contact's presence
// object asks to publish (PresenceData::publishInternalPresence, the status text, the picture) as
// PublishPresence, PublishStatusText and SetAvatar requests, and applies the presence changes the
// service reports - the user's own (contact id 0) and the contacts' - to the contacts manager's
// contacts, with the user's own picture and published location. Pictures are decoded by
// PictureDecoder, beside the GUI thread and in the order they came. Publishing changes nothing
// locally: the new state arrives as the service's report, like a change made from another client.
class PresenceEndpoint : public QObject
{
    Q_OBJECT
public:
    PresenceEndpoint(Vorn::Contacts::Contacts* contacts, Vorn::Requests::RequestChannel* requests, QObject* parent);

    // Follows the changes the connection reports.
    void attach(Vorn::Backend::Connection* connection);
    // The user's own picture and location at sign-in.
    void load(const Vorn::Backend::SignInResult& result);

    // What a clock reads now at a location's time zone ("+02:00"), as a local date and time;
    // invalid without one.
    static QDateTime timeAt(const QVariantMap& location);

signals:
    void publishFailed(const Vorn::Backend::RequestError& error);

private:
    // The connection to the service is lost: nothing tells presence any longer. The user shows
    // offline and every contact unknown, until the next sign-in's result and reports tell again.
    void forgetPresence();
    void watchOwnPresence();
    void publish(int state, bool automatic);
    void send(Vorn::Backend::Request::Kind kind, const QVariantMap& payload);
    void apply(int contactId, int state, const QString& statusText);
    void applyOwnLocation(const QVariantMap& location);
    void applyAvatar(int contactId, const QByteArray& image);
    Vorn::Presence::PresenceData* ownPresence() const;

    QPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Vorn::Requests::RequestChannel> m_Requests;
    QList<QMetaObject::Connection> m_OwnWatch;
    // Counts the connections attached: a picture decoded for an earlier one is not shown.
    int m_Attachment = 0;
};

} // namespace Presence
} // namespace Vorn
