#pragma once

#include "vorn/backend/request.h"

#include <QObject>

namespace Vorn {
namespace Controllers {

// Why joining a chat room failed, as the chat reports it with authorizationFailed().
class ChatError
{
    Q_GADGET
public:
    enum ChatRoomJoinError {
        NoError = 0,
        NoJoinError = NoError,
        PasswordRequired = 1, // the room asks for a password the user did not give
        WrongPassword = 2,
        MembersOnly = 3, // a private room the user is not a member of
        Banned = 4,
        RoomNotExistent = 5, // the room no longer exists
        JoinRefused = 6, // any other refusal (no connection, service error)
    };
    Q_ENUM(ChatRoomJoinError)

    // The join error a refused join request stands for.
    static ChatRoomJoinError fromRequestError(const Vorn::Backend::RequestError& error);
};

} // namespace Controllers
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Controllers::ChatError::ChatRoomJoinError)
