// The names of a chat's participants and the notices about them.
#include "Models/Chat/chat_text_formatter.h"
#include "Models/Chat/message_model.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/models/comms_session_participants.h"
#include "zu/core/logging/logging.h"

namespace Models {
namespace Chat {

// Drops the earlier participants, follows the new ones and then takes over the names they already
// have. Null just ends the following.
void MessageModel::setParticipants(Vorn::Models::CommsSessionParticipants* participants)
{
    using Vorn::Data::CommsSessionParticipant;
    using Vorn::Models::CommsSessionParticipants;
    // Cuts every connection from the earlier object to this model. Without it, a chat no longer
    // shown would go on adding notices and renaming senders.
    if (m_Participants)
        m_Participants->disconnect(this);
    m_Participants = participants;
    if (!participants)
        return;
    connect(participants, &CommsSessionParticipants::participantAdded, this, &MessageModel::participantAdded);
    connect(
        participants, &CommsSessionParticipants::participantGuestPending, this, &MessageModel::participantGuestPending);
    connect(participants, &CommsSessionParticipants::participantRemoved, this,
        [this](const QString& name, const CommsSessionParticipant::ChatAffiliation affiliation,
            const CommsSessionParticipant::ParticipantLeaveReason reason) {
            participantRemoved(name, affiliation, reason);
        });
    connect(participants, &CommsSessionParticipants::guestParticipantAccepted, this,
        &MessageModel::guestParticipantAccepted);
    connect(
        participants, &CommsSessionParticipants::participantNameChanged, this, &MessageModel::participantNameChanged);
    // The connections above report later changes, so names known by now are passed on by hand. A
    // participant without a contact is skipped.
    for (CommsSessionParticipant* participant : participants->getParticipantsExcludeSelf()) {
        if (Vorn::Contacts::IContact* contact = participant->getContact())
            participantNameChanged(participant->getAddress(), contact->getUiName());
    }
}

void MessageModel::participantNameChanged(const QString& contactId, const QString& newName)
{
    ZU_TRACE_SCOPE;
    // Senders are known by their addresses: a contact named by its number is looked up.
    QString id = contactId;
    // True just when the whole text is an integer that fits: "42" is looked up as contact 42,
    // while "room42" is used as it stands.
    bool numeric = false;
    const int number = contactId.toInt(&numeric);
    if (numeric && m_Contacts) {
        if (Vorn::Contacts::IContact* contact = m_Contacts->getContact(number)) {
            // A contact without an address keeps its number as the id. An address found here is
            // lowercased; an id that came in as an address is not changed.
            if (!contact->getJid().isEmpty())
                id = contact->getJid().toLower();
        }
    }
    ZU_LOG_TRACE << "Contact[" << id << "] renamed";
    // The name is stored before the signal goes out, so a listener that asks for it already gets
    // the new one.
    m_Rows.setName(id, newName);
    emit contactNameChanged(ChatTextFormatter::classId(id), newName);
}

} // namespace Chat
} // namespace Models
