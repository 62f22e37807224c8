#pragma once

#include <QObject>

namespace Vorn {
namespace Controllers {

// Why joining a chat room failed.
class ChatError
{
    Q_GADGET
public:
    enum ChatRoomJoinError {
        NoError = 0,
        PasswordRequired = 1,
        WrongPassword = 2,
        MembersOnly = 3,
        Banned = 4,
        RoomNotExistent = 5,
    };
    Q_ENUM(ChatRoomJoinError)
};

} // namespace Controllers
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Controllers::ChatError::ChatRoomJoinError)
