/*
 * Applies a session's changes to the parts of its window. Handlers first adjust the part
 * concerned, such as caption, chat, call or strip, and then run the layout pass, so the pass sees
 * the updated parts. The session is held by a QPointer, and handlers that depend on it return once
 * it is gone.
 */
#include "libqml/components/communications/session_router.h"

#include "libqml/components/communications/call_pane.h"
#include "libqml/components/communications/chat_pane.h"
#include "libqml/components/communications/layout_applier.h"
#include "libqml/components/communications/notifications_widget.h"
#include "libqml/components/communications/pane_views.h"
#include "libqml/components/communications/window_caption.h"
#include "libqml/window/qml_view.h"
#include "vorn/controllers/communication_session.h"

#include <QWidget>

namespace QML {
namespace Communications {

using Session = Vorn::Controllers::CommunicationSession;

SessionRouter::SessionRouter(Vorn::Controllers::CommunicationSession* session, const Parts& parts)
    : m_Session(session)
    , m_Parts(parts)
{
}

void SessionRouter::onStateChanged(uint oldState, uint newState, bool incoming)
{
    // State 0 means nothing is left to show, so caption and layout stay as they were.
    if (newState == 0 || !m_Session)
        return;
    if (newState & Session::GroupState)
        m_Parts.caption->showRoomTitle();
    else if (m_Session->getContact())
        m_Parts.caption->update();
    // Runs on the change alone: the chat bit was set before and is clear now.
    if ((oldState & Session::ChatState) && !(newState & Session::ChatState))
        m_Parts.chat->releaseMessageModel();
    m_Parts.layout->run();
    // The states are bit sets compared as numbers: going from 1 to 3 raises the window, from 3 to
    // 1 does not. An unchanged state passes too.
    if (!m_Parts.window->isActiveWindow() && !incoming && newState >= oldState) {
        m_Parts.window->raise();
        m_Parts.window->activateWindow();
    }
}

void SessionRouter::onVideoStateChanged(Vorn::MediaEngine::CallBasePtr* call)
{
    if (!m_Session)
        return;
    m_Parts.call->onVideoStateChanged(call);
    m_Parts.layout->run();
}

void SessionRouter::onChatActiveChanged()
{
    if (!m_Session)
        return;
    if (m_Session->chatActive()) {
        m_Parts.chat->onChatActivated();
        focusChat();
    }
    m_Parts.layout->run();
}

void SessionRouter::onShareChanged()
{
    if (!m_Session)
        return;
    m_Parts.views->strip()->checkIfNeedsToBeVisible();
    m_Parts.layout->run();
}

void SessionRouter::onShareInvitationChanged()
{
    m_Parts.views->strip()->checkIfNeedsToBeVisible();
}

void SessionRouter::focusChat()
{
    if (!m_Parts.views->strip()->hasFocus())
        m_Parts.views->chatView()->setFocus(Qt::OtherFocusReason);
}

} // namespace Communications
} // namespace QML
