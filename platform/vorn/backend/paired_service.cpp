#include "vorn/backend/paired_service.h"

#include "vorn/backend/paired_connection.h"

#include <QRegularExpression>

namespace Vorn {
namespace Backend {

namespace {

// Tickets are the services' own words: none holds a line break.
const QChar TicketSeparator = QLatin1Char('\n');

} // namespace

PairedService::PairedService(Service* chat, Service* calls, QObject* parent)
    : Service(parent)
    , m_Chat(chat)
    , m_Calls(calls)
{
}

PairedService::Addresses PairedService::split(const QString& address)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList parts = address.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return {};
    return {parts.at(0), parts.at(1)};
}

QString PairedService::joinTickets(const QString& chat, const QString& calls)
{
    return chat + TicketSeparator + calls;
}

QStringList PairedService::splitTicket(const QString& ticket)
{
    return ticket.split(TicketSeparator);
}

Connection* PairedService::connectTo(const QString& address, QObject* parent)
{
    const Addresses addresses = split(address);
    if (!m_Chat || !m_Calls)
        return nullptr;
    return new PairedConnection(
        m_Chat->connectTo(addresses.chat, nullptr), m_Calls->connectTo(addresses.calls, nullptr), address, parent);
}

void PairedService::forgetTicket(const QString& ticket)
{
    const QStringList tickets = splitTicket(ticket);
    if (m_Chat && !tickets.value(0).isEmpty())
        m_Chat->forgetTicket(tickets.value(0));
    if (m_Calls && !tickets.value(1).isEmpty())
        m_Calls->forgetTicket(tickets.value(1));
}

} // namespace Backend
} // namespace Vorn
