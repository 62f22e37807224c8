// The names of a chat's participants and the notices about them.
#include "Models/Chat/message_model.h"

namespace Models {
namespace Chat {

void MessageModel::setParticipants(Vorn::Models::CommsSessionParticipants*) { }

} // namespace Chat
} // namespace Models
