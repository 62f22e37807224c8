#pragma once

#include <QString>

namespace Vorn {
namespace Services {
namespace Xmpp {

// Tells kinds of chat rooms apart by their address. A private group chat (one started on a
// selection of contacts, without a name of its own) lives in a room whose user part starts with
// "private-"; every other room is a named room.
class XmppJidValidator
{
public:
    enum RoomType {
        NamedRoom = 0,
        PrivateGroupChat = 1,
    };

    // The user part of a room address (or the whole address) -> its type.
    static int getRoomType(const QString& roomJidOrUserPart);
    // The user part every private group chat's room starts with.
    static QString privateGroupChatPrefix();
};

} // namespace Xmpp
} // namespace Services
} // namespace Vorn
