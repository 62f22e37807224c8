// The page's one-line notices about participants, guests, desktop sharing and refused file types.
#include "Models/Chat/chat_text_formatter.h"
#include "Models/Chat/message_model.h"
#include "Utils/text/string_helper.h"
#include "constants.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/data/comms_session_participant.h"
#include "zu/core/logging/logging.h"

#include <QTime>
#include <QXmppUtils.h>

namespace Models {
namespace Chat {

void MessageModel::participantAdded(const QStringList& names, bool initialList)
{
    if (names.isEmpty())
        return;
    if (initialList) {
        QStringList escaped;
        for (const QString& name : names)
            escaped << ChatTextFormatter::isolated(name);
        addHtml(ConversationRows::notice(tr("In chat: %1").arg(escaped.join(QStringLiteral(", ")))), false, false);
    } else {
        addHtml(ConversationRows::timedNotice(tr("%1 joined chat %2"), names.first()), false, false);
    }
}

void MessageModel::participantGuestPending(const QString& id, const QString& name)
{
    ZU_LOG_DEBUG << "Guest id: " << id << ", name: " << name;
    addHtml(ConversationRows::timedNotice(tr("%1 has requested to join your room %2"), name), false, false);
}

void MessageModel::participantRemoved(const QString& name, int affiliation, int reason)
{
    ZU_LOG_DEBUG << "Name: " << name;
    using Participant = Vorn::Data::CommsSessionParticipant;
    // Guests let in and the room's own members, up to its owner, were in the room itself.
    const bool inRoom = affiliation >= Participant::Guest && affiliation <= Participant::Owner;
    QString text;
    if (affiliation == Participant::GuestPending)
        text = tr("%1's request to join your room has been declined %2");
    else if (inRoom && reason == Participant::LeaveKicked)
        text = tr("%1 has been dismissed %2");
    else if (inRoom && reason == Participant::LeaveBanned)
        text = tr("%1 has been banned %2");
    else if (inRoom)
        text = tr("%1 has left the room %2");
    else
        text = tr("%1 has left chat %2");
    addHtml(ConversationRows::timedNotice(text, name), false, false);
}

void MessageModel::guestParticipantAccepted(const QString& name)
{
    ZU_LOG_DEBUG << "Name: " << name;
    addHtml(ConversationRows::timedNotice(tr("%1 has joined your room %2"), name), false, false);
}

void MessageModel::participantJoinedShare(const QString& data)
{
    addHtml(
        ConversationRows::timedNotice(tr("%1 joined Desktop Share %2"), desktopShareDisplayName(data)), false, false);
}

void MessageModel::participantLeftShare(const QString& data)
{
    addHtml(ConversationRows::timedNotice(tr("%1 left Desktop Share %2"), desktopShareDisplayName(data)), false, false);
}

void MessageModel::onCurrentSharerChanged(const QString& oldSharerJid, const QString& newSharerJid)
{
    const QString oldName = desktopShareDisplayName(oldSharerJid);
    if (!oldName.isEmpty())
        addHtml(ConversationRows::timedNotice(tr("%1's share stopped %2"), oldName), false, false);
    const QString newName = desktopShareDisplayName(newSharerJid);
    if (!newName.isEmpty())
        addHtml(ConversationRows::timedNotice(tr("%1's share started %2"), newName), false, false);
}

void MessageModel::onRoomIsClosing(unsigned seconds)
{
    addHtml(ConversationRows::notice(
                tr("Your share will close in %1 minute(s) due to inactivity unless you continue using the share "
                   "before that.")
                    .arg(seconds / 60)),
        false, false);
}

void MessageModel::onRoomClosed()
{
    addHtml(ConversationRows::notice(tr("Your share has been closed.")), false, false);
}

void MessageModel::onShowAddUsersInfo()
{
    addHtml(ConversationRows::notice(
                tr("Drag and drop contacts from the contact list to add them as participants to this chat.")),
        false, true);
}

void MessageModel::onFtRejectedByExtension()
{
    addHtml(ConversationRows::notice(Constants::ChatRefusedFileType.arg(
                tr("Type of selected file(s) is not allowed to be sent."), tr("Read more..."))),
        false, false);
}

QString MessageModel::desktopShareDisplayName(const QString& text) const
{
    if (text.contains(QLatin1Char('@'))) {
        ZU_LOG_TRACE << "Evaluating jid";
        if (m_Contacts) {
            if (Vorn::Contacts::IContact* contact = m_Contacts->getContactByJid(QXmppUtils::jidToBareJid(text))) {
                if (!contact->getName().isEmpty())
                    return contact->getName();
            }
        }
        return text;
    }
    if (!text.isEmpty()) {
        const QStringList parts = text.split(QLatin1Char(' '));
        if (parts.size() == 2 && parts.at(0) == parts.at(1)) {
            ZU_LOG_TRACE << "Evaluating names";
            return parts.at(0);
        }
    }
    return text;
}

} // namespace Chat
} // namespace Models
