#pragma once

#include "vorn/backend/call_record.h"
#include "vorn/backend/chat_record.h"
#include "vorn/backend/occupant_record.h"
#include "vorn/backend/request.h"
#include "vorn/backend/room_record.h"
#include "vorn/backend/sign_in_result.h"

namespace Vorn {
namespace Sim {

// The simulator speaks the back-end interface's terms as its own.
using Backend::CallRecord;
using Backend::ChatMessageRecord;
using Backend::ChatRecord;
using Backend::FileTransferRecord;
using Backend::OccupantRecord;
using Backend::Request;
using Backend::RequestError;
using Backend::RoomRecord;
using Backend::SignInResult;

} // namespace Sim
} // namespace Vorn
