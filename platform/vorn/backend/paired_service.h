#pragma once

#include "vorn/backend/service.h"

#include <QPointer>
#include <QString>
#include <QStringList>

namespace Vorn {
namespace Backend {

// Two back ends under one sign-in: one carries chat and presence, the other calls (the XMPP and the
// SIP back end for a user with both accounts). Its login address is the two services' addresses,
// separated by blanks, the chat service's first ("xmpp://chat.example.org sip://pbx.example.org").
// Each connection is a PairedConnection; a ticket is both services' tickets.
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

private:
    QPointer<Service> m_Chat;
    QPointer<Service> m_Calls;
};

} // namespace Backend
} // namespace Vorn
