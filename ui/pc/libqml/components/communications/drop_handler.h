#pragma once

#include <QPointer>

class QDropEvent;
class QMimeData;

namespace Vorn {
namespace Actions {
class Provider;
}
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace QML {
namespace Communications {

class ChatPane;
class ParticipantsPane;

// What a communications window takes by drag and drop: local files, which the chat sends when the
// session's file transfer is enabled, and contacts, which join the session when it may invite.
class DropHandler
{
public:
    DropHandler(Vorn::Controllers::CommunicationSession* session, const Vorn::Actions::Provider* actions,
        ChatPane* chat, ParticipantsPane* participants);

    bool accepts(const QMimeData* data) const;
    // Accepts the event when the drop went somewhere, and says so.
    bool drop(QDropEvent* event) const;

private:
    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
    const Vorn::Actions::Provider* m_Actions;
    ChatPane* m_Chat;
    ParticipantsPane* m_Participants;
};

} // namespace Communications
} // namespace QML
