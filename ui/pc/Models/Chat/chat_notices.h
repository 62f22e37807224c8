#pragma once

#include "vorn/utils/shared_pointer.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace Vorn {
namespace Contacts {
class Contacts;
}
} // namespace Vorn

namespace Models {
namespace Chat {

// The chat page's one-line notices about participants, guests, desktop sharing, the share's end and
// refused file types, as page HTML with every outside name escaped. Their texts are the chat page's.
class ChatNotices
{
    Q_DECLARE_TR_FUNCTIONS(Models::Chat::MessageModel)

public:
    // The contacts name a sharer known only by address.
    explicit ChatNotices(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts);

    // Empty for no names.
    static QString participantsAdded(const QStringList& names, bool initialList);
    static QString guestPending(const QString& id, const QString& name);
    // affiliation and reason: a participant's ChatAffiliation and ParticipantLeaveReason.
    static QString participantRemoved(const QString& name, int affiliation, int reason);
    static QString guestAccepted(const QString& name);
    QString joinedShare(const QString& sharer) const;
    QString leftShare(const QString& sharer) const;
    // One notice for the sharer that stopped and one for the one that started, each when named.
    QStringList sharerChanged(const QString& oldSharer, const QString& newSharer) const;
    static QString shareClosing(unsigned seconds);
    static QString shareClosed();
    static QString addUsersInfo();
    static QString fileTypeNotAllowed();
    static QString fileTypeRefusedFrom(const QString& senderName);

private:
    // A sharer comes as an address, or as a name doubled ("Anna Anna").
    QString sharerName(const QString& sharer) const;

    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
};

} // namespace Chat
} // namespace Models
