/*
 * Decides whether a drag is welcome and hands a drop to the pane it concerns: files to the chat,
 * contacts to the participants. URLs are tested first in both methods, so data carrying both kinds
 * is treated as files.
 */
#include "libqml/components/communications/drop_handler.h"

#include "Utils/drag_drop/dropped_data.h"
#include "libqml/components/communications/chat_pane.h"
#include "libqml/components/communications/participants_pane.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/controllers/communication_session.h"
#include "zu/core/logging/logging.h"

#include <QDropEvent>
#include <QMimeData>

namespace QML {
namespace Communications {

namespace {

// The session actions provider's file transfer.
constexpr int kSendFileAction = 10;

} // namespace

// Only the session is held by a guarded pointer; the provider and both panes must outlive this
// object.
DropHandler::DropHandler(Vorn::Controllers::CommunicationSession* session, const Vorn::Actions::Provider* actions,
    ChatPane* chat, ParticipantsPane* participants)
    : m_Session(session)
    , m_Actions(actions)
    , m_Chat(chat)
    , m_Participants(participants)
{
}

bool DropHandler::accepts(const QMimeData* data) const
{
    if (data->hasFormat(QLatin1String(Utils::DroppedData::UriListMimeType))) {
        // The action is asked at each drag, so enabling or disabling file transfer takes effect at
        // once.
        const Vorn::Actions::Action* send = m_Actions ? m_Actions->getActionById(kSendFileAction) : nullptr;
        return send && send->isEnabled();
    }
    return data->hasFormat(QLatin1String(Utils::DroppedData::ContactMimeType)) && m_Session
        && m_Session->isAllowedToInvite();
}

bool DropHandler::drop(QDropEvent* event) const
{
    if (!m_Session)
        return false;
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(QLatin1String(Utils::DroppedData::UriListMimeType))) {
        event->acceptProposedAction();
        // Only local files go anywhere; the file transfer that sends them is the chat's.
        const QList<QUrl> files = Utils::DroppedData::localFiles(data);
        if (files.size() != data->urls().size())
            ZU_LOG_INFO << "Rejected " << data->urls().size() - files.size() << " dropped URLs that are no local files";
        // Reached even with an empty list, and the drop still counts as taken.
        m_Chat->sendDroppedFiles(files);
        return true;
    }
    // The invitation is made within the condition, so the event is accepted only after it
    // succeeded.
    if (data->hasFormat(QLatin1String(Utils::DroppedData::ContactMimeType))
        && m_Participants->inviteDroppedContacts(data)) {
        event->acceptProposedAction();
        return true;
    }
    return false;
}

} // namespace Communications
} // namespace QML
