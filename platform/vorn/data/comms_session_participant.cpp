/*
 * Holds what is known of one participant and tells listeners when it changes. Apart from the chat
 * user id and the leave reason, each setter ignores an unchanged value, stores a new one and then
 * signals, so handlers already read the new value. The getters derive the shown name, the chat
 * user id and the call state from several fields at once.
 */
#include "vorn/data/comms_session_participant.h"

#include "vorn/contacts/icontact.h"

namespace Vorn {
namespace Data {

CommsSessionParticipant::CommsSessionParticipant(int id, const QString& address, bool self, QObject* parent)
    : QObject(parent)
    , m_Id(id)
    , m_Address(address)
    , m_Self(self)
{
}

// The contact pointer becomes null when the contact is destroyed, and the name then falls back by
// itself.
QString CommsSessionParticipant::getName() const
{
    if (m_Contact && !m_Contact->getUiName().isEmpty())
        return m_Contact->getUiName();
    return m_Name.isEmpty() ? m_Address : m_Name;
}

Vorn::Contacts::IContact* CommsSessionParticipant::getContact() const
{
    return m_Contact;
}

// Defined here because turning an IContact into a QObject needs its full type, which the header
// only declares.
QObject* CommsSessionParticipant::contactObject() const
{
    return m_Contact;
}

QString CommsSessionParticipant::getChatUserId() const
{
    // The address stands in only while the Chat bit is set; outside the chat an unset id stays
    // empty.
    return m_ChatUserId.isEmpty() && (m_State & Chat) ? m_Address : m_ChatUserId;
}

int CommsSessionParticipant::getParticipantCallState() const
{
    // Muting counts only within a call: Chat | Call with mute gives 1 | 2 = 3, Chat alone with
    // mute gives 0.
    if (!(m_State & Call))
        return CallNone;
    return CallConnected | (m_Muted ? CallMuted : CallNone);
}

void CommsSessionParticipant::setParticipantLeaveReason(int reason)
{
    // Other numbers, such as 7, become LeaveNormal, so the cast only sees known values.
    m_LeaveReason = reason == LeaveKicked || reason == LeaveBanned ? ParticipantLeaveReason(reason) : LeaveNormal;
}

void CommsSessionParticipant::setName(const QString& name)
{
    if (m_Name == name)
        return;
    m_Name = name;
    emit nameChanged();
}

void CommsSessionParticipant::setContact(Vorn::Contacts::IContact* contact)
{
    if (m_Contact == contact)
        return;
    m_Contact = contact;
    emit contactChanged();
    // getName() prefers the contact's name, so a new contact may change the name as well.
    emit nameChanged();
}

void CommsSessionParticipant::setState(int state)
{
    if (m_State == state)
        return;
    // Worked out before m_State is overwritten. Going from 3 (Chat | Call) to 1 (Chat) emits
    // stateChanged, then participantCallClosed; going from 1 to 5 emits only the first.
    const bool leftCall = (m_State & Call) && !(state & Call);
    m_State = state;
    emit stateChanged();
    if (leftCall)
        emit participantCallClosed();
}

void CommsSessionParticipant::setChatAffiliation(ChatAffiliation affiliation)
{
    if (m_Affiliation == affiliation)
        return;
    m_Affiliation = affiliation;
    // Also the notify signal of isGuest and isModerator, which follow from the affiliation.
    emit chatAffiliationChanged(affiliation);
}

void CommsSessionParticipant::setCallParticipantRole(CallParticipantRole role)
{
    if (m_Role == role)
        return;
    m_Role = role;
    // The role property notifies through stateChanged, so that signal does not prove the state
    // bits changed.
    emit stateChanged();
}

void CommsSessionParticipant::setMuted(bool muted)
{
    if (m_Muted == muted)
        return;
    m_Muted = muted;
    emit participantMuteChanged();
}

void CommsSessionParticipant::setActiveTalker(bool talker)
{
    if (m_Talker == talker)
        return;
    m_Talker = talker;
    emit activeTalkerChanged();
}

} // namespace Data
} // namespace Vorn
