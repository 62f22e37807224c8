/*
 * Builds the chat page's short notices out of translated texts and names. The public methods
 * choose a text and hand it to ConversationRows: timedNotice gets it with its places still open
 * and the name beside it, notice gets it already filled in. The desktop-share methods that name
 * somebody first pass the sharer through sharerName, the one place that uses the contacts.
 * Translations are looked up in the context of MessageModel, as the class declares, so a reworded
 * text needs its translation files updated.
 */
#include "Models/Chat/chat_notices.h"

#include "Models/Chat/chat_text_formatter.h"
#include "Models/Chat/conversation_rows.h"
#include "Utils/text/constants.h"
#include "vorn/backend/contacts/contact_record.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/data/comms_session_participant.h"
#include "zu/core/logging/logging.h"

namespace Models {
namespace Chat {

ChatNotices::ChatNotices(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts)
    : m_Contacts(contacts)
{
}

QString ChatNotices::participantsAdded(const QStringList& names, bool initialList)
{
    if (names.isEmpty())
        return QString();
    // Outside the initial list one call announces one person: with Anna and Ben in names, the
    // notice is about Anna.
    if (!initialList)
        return ConversationRows::timedNotice(tr("%1 joined chat %2"), names.first());
    // Names put into a text for notice are escaped here, one by one, since the text is complete
    // when handed over. Joining them afterwards keeps the commas outside the isolated parts.
    QStringList escaped;
    for (const QString& name : names)
        escaped << ChatTextFormatter::isolated(name);
    return ConversationRows::notice(tr("In chat: %1").arg(escaped.join(QStringLiteral(", "))));
}

QString ChatNotices::guestPending(const QString& id, const QString& name)
{
    ZU_LOG_DEBUG << "Guest id: " << id << ", name: " << name;
    return ConversationRows::timedNotice(tr("%1 has requested to join your room %2"), name);
}

QString ChatNotices::participantRemoved(const QString& name, int affiliation, int reason)
{
    ZU_LOG_DEBUG << "Name: " << name;
    using Participant = Vorn::Data::CommsSessionParticipant;
    // Guests let in and the room's own members, up to its owner, were in the room itself.
    const bool inRoom = affiliation >= Participant::Guest && affiliation <= Participant::Owner;
    // The order decides. A guest still waiting counts as declined whatever the reason, and being
    // kicked or banned is told only of someone in the room; anybody else gets the text about
    // leaving the chat. The range test above relies on the enum's order, so a new affiliation
    // placed between Guest and Owner counts as in the room.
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
    return ConversationRows::timedNotice(text, name);
}

QString ChatNotices::guestAccepted(const QString& name)
{
    ZU_LOG_DEBUG << "Name: " << name;
    return ConversationRows::timedNotice(tr("%1 has joined your room %2"), name);
}

QString ChatNotices::joinedShare(const QString& sharer) const
{
    return ConversationRows::timedNotice(tr("%1 joined Desktop Share %2"), sharerName(sharer));
}

QString ChatNotices::leftShare(const QString& sharer) const
{
    return ConversationRows::timedNotice(tr("%1 left Desktop Share %2"), sharerName(sharer));
}

QStringList ChatNotices::sharerChanged(const QString& oldSharer, const QString& newSharer) const
{
    QStringList notices;
    // An empty sharer stays empty in sharerName and gets no notice: a first share gives just the
    // start, and two empty sharers give an empty list. The stop is listed before the start, the
    // order in which the page should tell it.
    const QString oldName = sharerName(oldSharer);
    if (!oldName.isEmpty())
        notices << ConversationRows::timedNotice(tr("%1's share stopped %2"), oldName);
    const QString newName = sharerName(newSharer);
    if (!newName.isEmpty())
        notices << ConversationRows::timedNotice(tr("%1's share started %2"), newName);
    return notices;
}

QString ChatNotices::shareClosing(unsigned seconds)
{
    // Whole minutes, rounded down: 150 seconds are told as 2 minutes.
    return ConversationRows::notice(
        tr("Your share will close in %1 minute(s) due to inactivity unless you continue using the share "
           "before that.")
            .arg(seconds / 60));
}

QString ChatNotices::shareClosed()
{
    return ConversationRows::notice(tr("Your share has been closed."));
}

QString ChatNotices::addUsersInfo()
{
    return ConversationRows::notice(
        tr("Drag and drop contacts from the contact list to add them as participants to this chat."));
}

QString ChatNotices::fileTypeNotAllowed()
{
    return ConversationRows::notice(Constants::ChatRefusedFileType.arg(
        tr("Type of selected file(s) is not allowed to be sent."), tr("Read more...")));
}

QString ChatNotices::fileTypeRefusedFrom(const QString& senderName)
{
    return ConversationRows::notice(tr("%1 tried to send a type of file that you are not allowed to receive.")
                                        .arg(ChatTextFormatter::isolated(senderName)));
}

QString ChatNotices::sharerName(const QString& sharer) const
{
    // An "@" marks an address, which is looked up in its bareAddress form. Without contacts,
    // without a match or with a contact that has no name, the address itself is returned, so the
    // notice still says who it was.
    if (sharer.contains(QLatin1Char('@'))) {
        ZU_LOG_TRACE << "Evaluating jid";
        if (m_Contacts) {
            if (Vorn::Contacts::IContact* contact = m_Contacts->getContactByJid(Vorn::Contacts::bareAddress(sharer))) {
                if (!contact->getName().isEmpty())
                    return contact->getName();
            }
        }
        return sharer;
    }
    if (!sharer.isEmpty()) {
        // Two equal words count as a doubled name. "Anna Smith" stays as it is, and so does "Anna
        // Smith Anna Smith", which splits into four parts.
        const QStringList parts = sharer.split(QLatin1Char(' '));
        if (parts.size() == 2 && parts.at(0) == parts.at(1)) {
            ZU_LOG_TRACE << "Evaluating names";
            return parts.at(0);
        }
    }
    return sharer;
}

} // namespace Chat
} // namespace Models
