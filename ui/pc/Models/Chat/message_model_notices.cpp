// The notices the session's participants and shares put on the page (ChatNotices).
#include "Models/Chat/message_model.h"

namespace Models {
namespace Chat {

// The wording depends on initialList, which goes through unchanged with the names. The text comes
// from ChatNotices itself, without the m_Notices object.
void MessageModel::participantAdded(const QStringList& names, bool initialList)
{
    addNotice(ChatNotices::participantsAdded(names, initialList));
}

void MessageModel::participantGuestPending(const QString& id, const QString& name)
{
    addNotice(ChatNotices::guestPending(id, name));
}

// The affiliation and the reason arrive as plain ints, because the lambda in setParticipants
// converts the platform's enums before it calls this.
void MessageModel::participantRemoved(const QString& name, int affiliation, int reason)
{
    addNotice(ChatNotices::participantRemoved(name, affiliation, reason));
}

void MessageModel::guestParticipantAccepted(const QString& name)
{
    addNotice(ChatNotices::guestAccepted(name));
}

// Goes through the m_Notices object, which participantLeftShare and onCurrentSharerChanged use
// too.
void MessageModel::participantJoinedShare(const QString& data)
{
    addNotice(m_Notices.joinedShare(data));
}

void MessageModel::participantLeftShare(const QString& data)
{
    addNotice(m_Notices.leftShare(data));
}

void MessageModel::onCurrentSharerChanged(const QString& oldSharerJid, const QString& newSharerJid)
{
    // One change of sharer may give several notices or none. Each becomes an entry of its own, in
    // the order of the list.
    for (const QString& notice : m_Notices.sharerChanged(oldSharerJid, newSharerJid))
        addNotice(notice);
}

void MessageModel::onRoomIsClosing(unsigned seconds)
{
    addNotice(ChatNotices::shareClosing(seconds));
}

void MessageModel::onRoomClosed()
{
    addNotice(ChatNotices::shareClosed());
}

void MessageModel::onShowAddUsersInfo()
{
    addNotice(ChatNotices::addUsersInfo(), true);
}

void MessageModel::onFtRejectedByExtension()
{
    addNotice(ChatNotices::fileTypeNotAllowed());
}

} // namespace Chat
} // namespace Models
