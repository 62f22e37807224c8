/*
 * Sends CloseChat for a session and holds the session's id in m_Closing until the service answers
 * either way.
 */
#include "vorn/controllers/chat_closing.h"

#include "vorn/backend/request.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {

ChatClosing::ChatClosing(Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
{
}

void ChatClosing::close(int sessionId, bool unread, const std::function<void()>& closed)
{
    // Without a channel nothing is marked and closed does not run.
    if (!m_Requests || isClosing(sessionId))
        return;
    m_Closing.insert(sessionId);
    m_Requests->send(
        Backend::Request::CloseChat, {{QStringLiteral("session"), sessionId}, {QStringLiteral("unread"), unread}}, this,
        [this, sessionId, closed](const QVariant&) {
            // The id is freed before closed runs, so isClosing is already false inside the
            // callback.
            m_Closing.remove(sessionId);
            closed();
        },
        [this, sessionId](const Backend::RequestError& error) {
            // A refusal frees the id too, so that the close can be tried again.
            m_Closing.remove(sessionId);
            ZU_LOG_WARNING << "The service refused" << Backend::Request::kindName(Backend::Request::CloseChat)
                           << "with code" << error.code;
        });
}

} // namespace Controllers
} // namespace Vorn
