#include "vorn/controllers/comms_session_controller.h"

#include "vorn/sessions/request_channel.h"

namespace Vorn {
namespace Controllers {

CommsSessionController::CommsSessionController(Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
{
}

} // namespace Controllers
} // namespace Vorn
