#pragma once

#include "vorn/controllers/chat_interface.h"

namespace Vorn {
namespace Controllers {

// The chat of a chat room, as the room's configuration and its join prompts need it.
class XmppChat : public ChatInterface
{
    Q_OBJECT
public:
    enum XmppChatState {
        Joining = 1,
        Joined = 2,
        Left = 3,
        Created = 4, // the user has just made the room: its configuration creates it
    };
    Q_ENUM(XmppChatState)

    using ChatInterface::ChatInterface;

    virtual XmppChatState getXmppChatState() const = 0;
    // Leaves the room and ends the chat.
    virtual void end() = 0;
};

} // namespace Controllers
} // namespace Vorn
