#include "vorn/controllers/comms_session_controller.h"

#include "vorn/sessions/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {

CommsSessionController::CommsSessionController(Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
{
}

void CommsSessionController::createGroupChat(const QString& roomJid)
{
    if (!m_Requests || roomJid.trimmed().isEmpty())
        return;
    m_Requests->send(
        Sim::Request::JoinRoom, {{QStringLiteral("jid"), roomJid}}, this,
        [this](const QVariant& result) { emit groupChatJoined(result.toString()); },
        [roomJid](const Sim::RequestError& error) {
            ZU_LOG_WARNING << "Joining room " << roomJid << " refused: " << error.text;
        });
}

} // namespace Controllers
} // namespace Vorn
