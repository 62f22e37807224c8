/*
 * Maps the error code of a refused join request to the reason the chat reports, with NotFound
 * becoming RoomNotExistent.
 */
#include "vorn/controllers/chat_error.h"

namespace Vorn {
namespace Controllers {

ChatError::ChatRoomJoinError ChatError::fromRequestError(const Vorn::Backend::RequestError& error)
{
    switch (error.code) {
    case Vorn::Backend::RequestError::NoError:
        return NoError;
    case Vorn::Backend::RequestError::PasswordRequired:
        return PasswordRequired;
    case Vorn::Backend::RequestError::WrongPassword:
        return WrongPassword;
    case Vorn::Backend::RequestError::MembersOnly:
        return MembersOnly;
    case Vorn::Backend::RequestError::Banned:
        return Banned;
    case Vorn::Backend::RequestError::NotFound:
        return RoomNotExistent;
    // Codes without a case of their own, such as Unavailable or Emergency, end up here.
    default:
        return JoinRefused;
    }
}

} // namespace Controllers
} // namespace Vorn
