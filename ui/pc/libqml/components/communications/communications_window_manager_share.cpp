// The communications-window manager's part in desktop shares, and in showing a session when it is
// ready (a share invitation, a chat the user asked for, a call the other party answered).
#include "libqml/components/communications/communications_window_manager.h"

#include "Utils/windowing/quiet_show.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/window_manager_chat_helper.h"
#include "libqml/utils/style.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/webcollab/webcollab_base.h"
#include "vorn/webcollab/webcollab_controller.h"
#include "zu/core/logging/logging.h"

namespace Utils {

using Vorn::Controllers::CommunicationSession;

void CommunicationsWindowManager::followShareStyle()
{
    if (!m_Session || !m_Session->webcollabController())
        return;
    if (!connect(
            QML::Style::instance(), &QML::Style::colorsChanged, this, &CommunicationsWindowManager::onStyleChanged))
        ZU_LOG_ERROR << "___connect3_check___"
                     << " failed";
    onStyleChanged();
}

void CommunicationsWindowManager::onStyleChanged()
{
    Vorn::Webcollab::WebcollabController* controller = m_Session ? m_Session->webcollabController() : nullptr;
    if (!controller || !QML::Style::instance()) {
        ZU_LOG_ERROR << "m_Session && m_Session->webcollabController()"
                     << " "
                     << "failed. Returning from failed assertion";
        return;
    }
    controller->setBackgroundColor(QML::Style::instance()->color(QStringLiteral("darkBackground")));
}

void CommunicationsWindowManager::onSessionReady(CommunicationSession* session)
{
    QML::CommunicationsWindow* window = getCommsWindow(session);
    const Vorn::Webcollab::WebcollabBase* share = session ? session->getWebCollab() : nullptr;
    const bool invitation = share && share->getState() == Vorn::Webcollab::WebcollabBase::ConfirmingJoin
        && !session->callActive() && !session->chatActive();
    // A call the user placed is ready when the other party answers, maybe long after: its window,
    // shown since the call was placed, comes forward without taking the keyboard.
    const Vorn::MediaEngine::CallBasePtr* call = session ? session->getCall() : nullptr;
    if (window && window->isVisible() && call && call->isEstablished()) {
        if (!window->isActiveWindow())
            Utils::showWithoutKeyboard(window);
        return;
    }
    if (!window || !invitation) {
        showCommsWindow(session);
        return;
    }
    // An invitation comes while the user may be typing elsewhere: its window shows without the
    // keyboard, and a popup, which the desktop keeps in front, says it is there.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    m_ChatHelper->showShareNotification(session, m_Notifications, window);
}

void CommunicationsWindowManager::updateShareNotifications(
    CommunicationSession* session, QML::CommunicationsWindow* window, uint oldState, uint newState)
{
    const Vorn::Webcollab::WebcollabBase* share = session->getWebCollab();
    if (!share)
        return;
    const bool wasSharing = oldState & CommunicationSession::SharingState;
    const bool sharing = newState & CommunicationSession::SharingState;
    // A share of the second back end lists who is in it, also in a one-to-one call.
    if (sharing && session->getDxvHandler())
        window->setParticipants(session->getParticipants());
    if (sharing && !wasSharing)
        window->AddShareNotifications(share->isOwner());
    else if (!sharing && wasSharing)
        window->RemoveShareNotifications();
    else if (share->getState() == Vorn::Webcollab::WebcollabBase::None)
        window->RemoveShareNotifications();
}

} // namespace Utils
