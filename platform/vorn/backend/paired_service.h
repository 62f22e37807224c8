#pragma once

#include "vorn/backend/kept_passwords.h"
#include "vorn/backend/service.h"
#include "vorn/backend/sessions/reconnect_backoff.h"

#include <QPointer>
#include <QString>
#include <QStringList>

namespace Vorn {
namespace Backend {

// Two back ends under one sign-in: one carries chat and presence, the other calls (the XMPP and the
// SIP back end for a user with both accounts). Its login address is the two services' addresses,
// separated by blanks, the chat service's first ("xmpp://chat.example.org sip://pbx.example.org").
// Each connection is a PairedConnection; a ticket is both services' tickets. Where the calls service
// could not be reached at sign-in, the ticket's calls part is one of this service's, under which it
// keeps the password that the calls service has yet to take, until the ticket is forgotten.
class PairedService : public Service
{
    Q_OBJECT
public:
    struct Addresses
    {
        QString chat;
        QString calls;
    };

    // Neither service is owned; both outlive the service's connections.
    PairedService(Service* chat, Service* calls, QObject* parent = nullptr);

    // The two addresses of a login address, or empty ones when it is not two.
    static Addresses split(const QString& address);
    // A ticket of both, and the parts of one.
    static QString joinTickets(const QString& chat, const QString& calls);
    static QStringList splitTicket(const QString& ticket);

    Connection* connectTo(const QString& address, QObject* parent) override;
    void forgetTicket(const QString& ticket) override;

    // The waits between a connection's tries to reach the calls service it could not reach.
    void setCallsRetry(const Sessions::ReconnectBackoff::Figures& figures) { m_CallsRetry = figures; }
    Sessions::ReconnectBackoff::Figures callsRetry() const { return m_CallsRetry; }

    // A new connection of the calls service to address; null when that service is gone.
    Connection* connectCalls(const QString& address);
    // A calls ticket of this service's, for the password of a user whose calls are still to come.
    QString keepCallsPassword(const QString& user, const QString& password);
    static bool isWaitingTicket(const QString& callsTicket);
    // The password kept under the calls ticket; empty when it is none of the user's.
    QString callsPassword(const QString& user, const QString& callsTicket) const;

private:
    QPointer<Service> m_Chat;
    QPointer<Service> m_Calls;
    KeptPasswords m_Waiting;
    Sessions::ReconnectBackoff::Figures m_CallsRetry {2000, 60000, 0.25};
};

} // namespace Backend
} // namespace Vorn
