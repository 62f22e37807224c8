#include "vorn/controllers/chat_error.h"

namespace Vorn {
namespace Controllers {

ChatError::ChatRoomJoinError ChatError::fromRequestError(const Vorn::Sim::RequestError& error)
{
    switch (error.code) {
    case Vorn::Sim::RequestError::NoError:
        return NoError;
    case Vorn::Sim::RequestError::PasswordRequired:
        return PasswordRequired;
    case Vorn::Sim::RequestError::WrongPassword:
        return WrongPassword;
    case Vorn::Sim::RequestError::MembersOnly:
        return MembersOnly;
    case Vorn::Sim::RequestError::Banned:
        return Banned;
    case Vorn::Sim::RequestError::NotFound:
        return RoomNotExistent;
    default:
        return JoinRefused;
    }
}

} // namespace Controllers
} // namespace Vorn
