/*
 * Holds a session and a participant list until addParticipants() hands the list over or abort()
 * drops both. The session is held weakly, so one deleted in the meantime is skipped.
 */
#include "Utils/drag_drop/delayed_add_participant.h"

#include "vorn/controllers/communication_session.h"

namespace Utils {

DelayedAddParticipant::DelayedAddParticipant(QObject* parent)
    : QObject(parent)
{
}

void DelayedAddParticipant::setSession(Vorn::Controllers::CommunicationSession* session)
{
    m_Session = session;
}

void DelayedAddParticipant::setParticipants(const QString& participants)
{
    m_Participants = participants;
}

void DelayedAddParticipant::addParticipants()
{
    if (m_Session)
        m_Session->addParticipants(m_Participants, QString());
    emit participantsAdded();
}

void DelayedAddParticipant::abort()
{
    m_Session = nullptr;
    m_Participants.clear();
    emit aborted();
}

} // namespace Utils
