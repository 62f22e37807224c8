/*
 * Puts a chat service and a calls service behind one login address and one ticket, splitting both
 * into their halves. A PairedConnection gets its chat connection up front and comes back through
 * connectCalls for each calls connection, retries included. A calls ticket with the waiting prefix
 * names a password held in m_Waiting, so the prefix decides who handles it.
 */
#include "vorn/backend/paired_service.h"

#include "vorn/backend/paired_connection.h"

#include <QRegularExpression>

namespace Vorn {
namespace Backend {

namespace {

// Tickets are the services' own words: none holds a line break.
const QChar TicketSeparator = QLatin1Char('\n');
// Marks a calls ticket as this service's own; the services' tickets never start so.
const QString WaitingPrefix = QStringLiteral("waiting:");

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
    // The separator stays even beside an empty half: an empty chat ticket and "waiting:7" join to
    // a line break and "waiting:7", which split back into the same two.
    return chat + TicketSeparator + calls;
}

QStringList PairedService::splitTicket(const QString& ticket)
{
    // Without a separator the list has one entry, so callers read the halves with value(), which
    // gives an empty string for a missing one.
    return ticket.split(TicketSeparator);
}

Connection* PairedService::connectTo(const QString& address, QObject* parent)
{
    const Addresses addresses = split(address);
    if (!m_Chat || !m_Calls)
        return nullptr;
    // The chat connection gets no parent because PairedConnection holds it in a unique_ptr.
    return new PairedConnection(*this, m_Chat->connectTo(addresses.chat, nullptr), addresses.calls, address, parent);
}

Connection* PairedService::connectCalls(const QString& address)
{
    return m_Calls ? m_Calls->connectTo(address, nullptr) : nullptr;
}

QString PairedService::keepCallsPassword(const QString& user, const QString& password)
{
    return WaitingPrefix + m_Waiting.keep(user, password);
}

bool PairedService::isWaitingTicket(const QString& callsTicket)
{
    return callsTicket.startsWith(WaitingPrefix);
}

QString PairedService::callsPassword(const QString& user, const QString& callsTicket) const
{
    return isWaitingTicket(callsTicket) ? m_Waiting.passwordOf(user, callsTicket.mid(WaitingPrefix.size())) : QString();
}

void PairedService::forgetTicket(const QString& ticket)
{
    const QStringList tickets = splitTicket(ticket);
    // Empty halves are skipped, which lets PairedConnection forget a kept password alone.
    if (m_Chat && !tickets.value(0).isEmpty())
        m_Chat->forgetTicket(tickets.value(0));
    const QString calls = tickets.value(1);
    if (isWaitingTicket(calls))
        m_Waiting.forgetTicket(calls.mid(WaitingPrefix.size()));
    else if (m_Calls && !calls.isEmpty())
        m_Calls->forgetTicket(calls);
}

} // namespace Backend
} // namespace Vorn
