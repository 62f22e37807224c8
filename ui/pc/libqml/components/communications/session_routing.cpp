/*
 * Connects a session's signals to the parts of its window. The constructor makes the connections,
 * and from then on the private handlers update the part concerned and run the layout pass after
 * it. Most handlers return once the session, held by a QPointer, is gone. disconnectSession() cuts
 * the session off when the window closes.
 */
#include "libqml/components/communications/session_routing.h"

#include "Utils/windowing/window_manager.h"
#include "libqml/components/communications/call_pane.h"
#include "libqml/components/communications/chat_pane.h"
#include "libqml/components/communications/layout_applier.h"
#include "libqml/components/communications/notifications_widget.h"
#include "libqml/components/communications/pane_views.h"
#include "libqml/components/communications/share_pane.h"
#include "libqml/components/communications/window_caption.h"
#include "libqml/window/qml_view.h"
#include "libqml/window/qml_window.h"
#include "vorn/controllers/communication_session.h"
#include "zu/core/logging/logging.h"

namespace QML {
namespace Communications {

using Session = Vorn::Controllers::CommunicationSession;

SessionRouting::SessionRouting(Session* session, Window* window, const Parts& parts)
    : QObject(window)
    , m_Session(session)
    , m_Window(window)
    , m_Parts(parts)
{
    // These two join the window's own parts, so they are made before the session check and hold
    // without a session.
    ZU_CONNECT(m_Parts.chat, &ChatPane::subjectChanged, m_Parts.caption, &WindowCaption::showRoomTitle);
    ZU_CONNECT(m_Parts.share, &SharePane::shareChanged, this, &SessionRouting::onShareChanged);
    if (!session)
        return;
    // The receiver of the session's signals is this object, also for the lambdas. That is what
    // lets disconnectSession() remove them in one call.
    ZU_CONNECT(session, &QObject::destroyed, this, [this] { m_Window->close(); });
    ZU_CONNECT(
        session, &Session::sessionStateChanged, this, [this](Session*, uint oldState, uint newState, bool incoming) {
            onStateChanged(oldState, newState, incoming);
        });
    ZU_CONNECT(session, &Session::contactChanged, this, [this] { m_Parts.caption->watchContact(); });
    ZU_CONNECT(session, &Session::callChanged, this, [this] { m_Parts.call->onCallChanged(); });
    ZU_CONNECT(session, &Session::backgroundActiveChanged, this, [this] {
        ZU_LOG_TRACE << "backgroundActivateWindow";
        Utils::WindowManager::forceRaiseAllWindowsInFront(m_Window);
    });
    ZU_CONNECT(session, &Session::handleShareActivation, this, &SessionRouting::onShareActive);
    ZU_CONNECT(session, &Session::chatActiveChanged, this, &SessionRouting::onChatActiveChanged);
    ZU_CONNECT(session, &Session::activated, this, [this] { m_Window->showAndActivate(); });
    ZU_CONNECT(session, &Session::participantUpdated, this, [this] { m_Parts.caption->showRoomTitle(); });
    ZU_CONNECT(session, &Session::videoStateChanged, this,
        [this](Vorn::MediaEngine::CallBasePtr* call, Vorn::MediaEngine::CallBasePtr::CallState) {
            onVideoStateChanged(call);
        });
    // Picks up a share the session already has; webcollabChanged, connected next, covers one that
    // comes later. The share pane uses unique connections, so calling it twice for one share does
    // no harm.
    m_Parts.share->connectWebcollab();
    ZU_CONNECT(session, &Session::webcollabChanged, this, [this] { m_Parts.share->connectWebcollab(); });
    ZU_CONNECT(
        session, &Session::shareInvitationChanged, this, [this] { m_Parts.views->strip()->checkIfNeedsToBeVisible(); });
    ZU_CONNECT(session, &Session::hasAssociatedFirstCallChanged, this, [this] { m_Parts.caption->update(); });
}

// Drops every connection from the session to this object, the one that closes the window on the
// session's destruction included. The chat and share panes' own connections stay.
void SessionRouting::disconnectSession()
{
    if (m_Session)
        m_Session->disconnect(this);
}

// State 0 is ignored, so an ended session leaves caption and layout as they are. A group shows the
// room title; otherwise the caption is updated if there is a contact.
void SessionRouting::onStateChanged(uint oldState, uint newState, bool incoming)
{
    if (newState == 0 || !m_Session)
        return;
    if (newState & Session::GroupState)
        m_Parts.caption->showRoomTitle();
    else if (m_Session->getContact())
        m_Parts.caption->update();
    // True only on the pass where the chat bit goes from set to clear, so the page is released
    // once per ended chat and before the layout runs.
    if ((oldState & Session::ChatState) && !(newState & Session::ChatState))
        m_Parts.chat->releaseMessageModel();
    m_Parts.layout->run();
    // The user's own communication grows and comes forward; one placed for an add-in only shows.
    if (!m_Window->isActiveWindow() && !incoming && newState >= oldState && !m_Session->placedInBackground()) {
        // Reached when the bit set, compared as a number, did not shrink: 1 to 3 comes forward, 3
        // to 1 does not, and an equal state counts as well. An incoming change never takes the
        // focus from another window.
        m_Window->raise();
        m_Window->activateWindow();
    }
}

void SessionRouting::onVideoStateChanged(Vorn::MediaEngine::CallBasePtr* call)
{
    if (!m_Session)
        return;
    m_Parts.call->onVideoStateChanged(call);
    m_Parts.layout->run();
}

void SessionRouting::onChatActiveChanged()
{
    if (!m_Session)
        return;
    // This signal also comes when the chat turns inactive; then the focus stays put and just the
    // layout runs.
    if (m_Session->chatActive()) {
        m_Parts.chat->onChatActivated();
        focusChat();
    }
    m_Parts.layout->run();
}

void SessionRouting::onShareChanged()
{
    if (!m_Session)
        return;
    // The strip decides on its visibility before the layout pass, so that the pass arranges the
    // window with the strip's new state.
    m_Parts.views->strip()->checkIfNeedsToBeVisible();
    m_Parts.layout->run();
}

void SessionRouting::onShareActive()
{
    if (!m_Window->isActiveWindow())
        emit alertRequested();
}

// Someone answering in the strip keeps the keyboard there, even if a chat starts in the meantime.
void SessionRouting::focusChat()
{
    if (!m_Parts.views->strip()->hasFocus())
        m_Parts.views->chatView()->setFocus(Qt::OtherFocusReason);
}

} // namespace Communications
} // namespace QML
