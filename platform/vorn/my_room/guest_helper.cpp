/*
 * Keeps a running total of waiting guests over all sessions, those present at construction and
 * those created later. Each signal that can change a session's number leads through recount to
 * setCount, the one place that alters the table and the total.
 */
#include "vorn/my_room/guest_helper.h"

#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/session_guests.h"

namespace Vorn {
namespace MyRoom {

using Vorn::Controllers::CommunicationSession;

GuestHelper::GuestHelper(Vorn::Controllers::CommsSessionController* controller)
    : QObject(controller)
{
    for (CommunicationSession* session : controller->commsList())
        watch(session);
    connect(controller, &Vorn::Controllers::CommsSessionController::sessionCreated, this,
        [this](CommunicationSession* session) { watch(session); });
}

QString GuestHelper::pendingCountText() const
{
    return m_Total > 9 ? QStringLiteral("9+") : QString::number(m_Total);
}

void GuestHelper::watch(CommunicationSession* session)
{
    const auto update = [this, session] { recount(session); };
    connect(session->guests(), &Vorn::Controllers::SessionGuests::guestWaiting, this, update);
    connect(session->guests(), &Vorn::Controllers::SessionGuests::guestGone, this, update);
    // Guests may knock before the session knows the room is the user's own.
    connect(session, &CommunicationSession::rolesChanged, this, update);
    // Only the pointer is used: the session is no CommunicationSession any more.
    connect(session, &QObject::destroyed, this, [this](QObject* gone) { setCount(gone, 0); });
    // Guests may already be waiting when the session is first watched, and no signal would report
    // them.
    recount(session);
}

void GuestHelper::recount(CommunicationSession* session)
{
    setCount(session, session->isOwnMyRoomSession() ? session->guests()->waiting().size() : 0);
}

void GuestHelper::setCount(QObject* session, int count)
{
    // An unknown session counts as 0, so the end of a session without waiting guests changes
    // nothing.
    const int before = m_Counts.value(session);
    if (count)
        m_Counts.insert(session, count);
    else
        m_Counts.remove(session);
    if (count == before)
        return;
    // Only the difference is added: with a total of 5, a session going from 2 to 3 makes it 6, and
    // its end then makes it 3.
    m_Total += count - before;
    emit pendingCountChanged();
}

} // namespace MyRoom
} // namespace Vorn
