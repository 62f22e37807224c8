#include "libqml/components/communications/communications_window.h"

// The window's routing: what the session's changes do to its parts (the caption, the chat's page
// and focus, the call's video, the notification strip, the layout pass), and bringing the window
// forward when the session grows.

#include "libqml/components/communications/call_pane.h"
#include "libqml/components/communications/chat_pane.h"
#include "libqml/components/communications/layout_applier.h"
#include "libqml/components/communications/notifications_widget.h"
#include "libqml/components/communications/pane_views.h"
#include "libqml/components/communications/window_caption.h"
#include "libqml/window/qml_view.h"
#include "vorn/controllers/communication_session.h"

namespace QML {

using Session = Vorn::Controllers::CommunicationSession;

void CommunicationsWindow::sessionStateChanged(Session*, uint oldState, uint newState, bool incoming)
{
    if (newState == 0 || !m_Session)
        return;
    if (newState & Session::GroupState)
        m_Caption->showRoomTitle();
    else if (m_Session->getContact())
        m_Caption->update();
    if ((oldState & Session::ChatState) && !(newState & Session::ChatState))
        m_Chat->releaseMessageModel();
    m_Layout->run();
    // The user's own communication grows and comes forward; one placed for an add-in only shows.
    if (!isActiveWindow() && !incoming && newState >= oldState && !m_Session->placedInBackground()) {
        raise();
        activateWindow();
    }
}

void CommunicationsWindow::videoStateChanged(Vorn::MediaEngine::CallBasePtr* call)
{
    if (!m_Session)
        return;
    m_Call->onVideoStateChanged(call);
    m_Layout->run();
}

void CommunicationsWindow::chatActiveChanged()
{
    if (!m_Session)
        return;
    if (m_Session->chatActive()) {
        m_Chat->onChatActivated();
        focusChat();
    }
    m_Layout->run();
}

void CommunicationsWindow::webcollabStateChanged()
{
    if (!m_Session)
        return;
    m_Views->strip()->checkIfNeedsToBeVisible();
    m_Layout->run();
}

void CommunicationsWindow::onShareInvitationChanged()
{
    m_Views->strip()->checkIfNeedsToBeVisible();
}

void CommunicationsWindow::focusChat()
{
    if (!m_Views->strip()->hasFocus())
        m_Views->chatView()->setFocus(Qt::OtherFocusReason);
}

} // namespace QML
