#pragma once

#include <QPointer>

class QWidget;

namespace Vorn {
namespace Controllers {
class CommunicationSession;
}
namespace MediaEngine {
class CallBasePtr;
}
} // namespace Vorn

namespace QML {
namespace Communications {

class CallPane;
class ChatPane;
class LayoutApplier;
class PaneViews;
class WindowCaption;

// What the session's changes do to the parts of its communications window: the caption, the chat's
// page and focus, the call's video, the notification strip, the layout pass, and bringing the window
// forward when the session grows. The window's slots that the session's signals reach come here.
class SessionRouter
{
public:
    struct Parts
    {
        QWidget* window;
        const PaneViews* views;
        LayoutApplier* layout;
        WindowCaption* caption;
        CallPane* call;
        ChatPane* chat;
    };

    SessionRouter(Vorn::Controllers::CommunicationSession* session, const Parts& parts);

    void onStateChanged(uint oldState, uint newState, bool incoming);
    void onVideoStateChanged(Vorn::MediaEngine::CallBasePtr* call);
    void onChatActiveChanged();
    // The share's state, floor or invitation changed what the strip shows; the pass follows a share change.
    void onShareChanged();
    void onShareInvitationChanged();
    // The chat pane takes the focus unless the strip has it.
    void focusChat();

private:
    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
    Parts m_Parts;
};

} // namespace Communications
} // namespace QML
