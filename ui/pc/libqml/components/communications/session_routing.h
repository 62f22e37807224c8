#pragma once

#include "vorn/media_engine/call_base_ptr.h"

#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace QML {

class Window;

namespace Communications {

class CallPane;
class ChatPane;
class LayoutApplier;
class PaneViews;
class SharePane;
class WindowCaption;

// What the session's changes do to the parts of its communications window: the caption follows the
// party, the room and its subject; the chat's page goes when the chat ends, and a chat that starts
// takes the focus; the call's video and the notification strip follow the call, the share and its
// invitation; each change runs the layout pass. The window comes forward as the user's own
// communication grows (one placed for an add-in only shows), is raised when the session asks, alerts
// the user (alertRequested) to a share that starts while it is in the background, and closes when
// the session goes. Made by the window with its parts, which outlive it; the session's signals reach
// the parts through this object alone (disconnectSession()).
class SessionRouting : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        CallPane* call;
        ChatPane* chat;
        SharePane* share;
        LayoutApplier* layout;
        PaneViews* views;
        WindowCaption* caption;
    };

    // Follows the session from now on; window is the parent.
    SessionRouting(Vorn::Controllers::CommunicationSession* session, Window* window, const Parts& parts);
    // The window closes: the session's changes reach it no more.
    void disconnectSession();

    // The chat pane takes the focus unless the strip has it.
    void focusChat();

signals:
    void alertRequested();

private:
    void onStateChanged(uint oldState, uint newState, bool incoming);
    void onVideoStateChanged(Vorn::MediaEngine::CallBasePtr* call);
    void onChatActiveChanged();
    // The share's state, floor or invitation changed what the strip shows; the pass follows a share change.
    void onShareChanged();
    void onShareActive();

    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
    Window* m_Window;
    Parts m_Parts;
};

} // namespace Communications
} // namespace QML
