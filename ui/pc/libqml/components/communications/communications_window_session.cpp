/*
 * Turns news about the session into updates of the window. A change of state, contact, name or
 * presence ends in setTitle, by way of setRoomTitle for rooms and groups or contactCaption for a
 * single contact; changes of state, video, chat and share end in setWindowState. The slots that
 * read m_Session check it for null first, while contactCaption and executiveCaption rely on the
 * checks made before they are called. Where a pane is concerned, it hears of the change before
 * setWindowState runs.
 */
#include "libqml/components/communications/communications_window.h"

// What the session's changes do to the window: the layout pass, the caption and the panes they concern.

#include "Providers/factory.h"
#include "Utils/comms/communication_session_ui_helper.h"
#include "Utils/presence/presence_helper.h"
#include "Utils/windowing/window_manager.h"
#include "Widgets/Custom/video_call.h"
#include "libqml/components/communications/notifications_widget.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/executive_handler.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/presence/presence_data.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/webcollab/webcollab_base.h"
#include "zu/core/logging/logging.h"
#include "zu/sip/uri.h"

#include <QApplication>

namespace QML {

using Session = Vorn::Controllers::CommunicationSession;

void CommunicationsWindow::sessionStateChanged(
    Vorn::Controllers::CommunicationSession* session, uint oldState, uint newState, bool incoming)
{
    Q_UNUSED(session)
    if (newState == 0 || !m_Session)
        return;
    // States are sets of bits, so the group bit decides for the room title whatever else is set.
    // With neither that bit nor a contact, the title stays as it was.
    if (newState & Session::GroupState)
        setRoomTitle();
    else if (m_Session->getContact())
        contactNameOrPresenceChanged();
    // The chat bit must go from set to clear: a later report that still has no chat doesn't
    // release the model again.
    if ((oldState & Session::ChatState) && !(newState & Session::ChatState))
        m_Chat->releaseMessageModel();
    setWindowState();
    // The states are compared as numbers: 1 to 3 or 3 to 3 can raise the window, 3 to 1 can't. An
    // incoming change doesn't pull the window to the front here.
    if (!isActiveWindow() && !incoming && newState >= oldState) {
        raise();
        activateWindow();
    }
}

void CommunicationsWindow::contactChanged()
{
    if (!m_Session)
        return;
    if (Vorn::Contacts::IContact* contact = m_Session->getContact()) {
        // Unique connections let this slot run repeatedly for the same contact without the title
        // being set several times per change.
        connect(contact, &Vorn::Contacts::IContact::nameChanged, this,
            &CommunicationsWindow::contactNameOrPresenceChanged, Qt::UniqueConnection);
        if (!m_Session->isGroup() && contact->getPresence()) {
            connect(contact->getPresence(), &Vorn::Presence::PresenceData::presenceStateChanged, this,
                &CommunicationsWindow::contactNameOrPresenceChanged, Qt::UniqueConnection);
        }
    }
    // Called without a contact too, because own rooms and groups get their title without one.
    contactNameOrPresenceChanged();
}

// Builds the caption in layers, so the order counts: name or caller, presence, executive wording,
// transfer prefix. "Ann" with the presence text "Busy" becomes "Ann (Busy)" and, for a transfer,
// "Transfer Call: Ann (Busy)". The session and its contact must not be null.
QString CommunicationsWindow::contactCaption() const
{
    Vorn::Contacts::IContact* contact = m_Session->getContact();
    const Vorn::MediaEngine::CallBasePtr* call = m_Session->getCall();
    const bool executive = call && call->isExecutiveCall();
    QString caption = contact->getUiName();
    if (executive && call->isIncoming()) {
        // The caller, as the call names it.
        const Zu::Sip::UriPtr fromPtr = call->getFromUri();
        if (const Zu::Sip::Uri* from = fromPtr.Raw())
            caption = from->displayName().isNull() ? from->user() : from->displayName();
    }
    // Executive calls and contacts without a JID show no presence. An empty text, or no helper to
    // supply one, reads "Unknown".
    if (!contact->getJid().isEmpty() && contact->getPresence() && !executive) {
        QString presence;
        if (m_Factory && m_Factory->presenceHelper())
            presence = m_Factory->presenceHelper()->availabilityText(contact->getPresence()->getInternalPresence());
        caption = tr("%1 (%2)").arg(caption, presence.isEmpty() ? tr("Unknown") : presence);
    }
    if (executive)
        caption = executiveCaption(caption);
    if (m_Session->getHasAssociatedFirstCall())
        caption = tr("%1: %2").arg(tr("Transfer Call"), caption);
    return caption;
}

// Needs a session with a call, which contactCaption ensures by calling this for executive calls
// only. A handler, contact list or executive that can't be found leaves the caption unchanged.
QString CommunicationsWindow::executiveCaption(const QString& caption) const
{
    const Vorn::Controllers::ExecutiveHandler* handler
        = m_SessionManager ? m_SessionManager->getExecutiveHandler() : nullptr;
    if (!handler)
        return caption;
    const Vorn::MediaEngine::CallBasePtr* call = m_Session->getCall();
    if (call->isIncoming()) {
        // The caller rings for one of the user's executives. No naming modes are kept per executive:
        // the caller is named as calling for the executive, without the caller's number.
        const Zu::Sip::UriPtr uri = call->getExecutiveUri();
        Vorn::Contacts::Contacts* contacts = m_SessionManager->contactsManager().data();
        const Vorn::Contacts::IContact* executive
            = uri.Raw() && contacts ? contacts->getContactByAddress(uri.Raw()->user()) : nullptr;
        if (!executive)
            return caption;
        // The second placeholder is filled with nothing, which leaves two spaces in a row;
        // simplified() reduces them to one, as in "Ann is calling for Bob".
        return tr("%1 %2 is calling for %3").arg(caption, QString(), executive->getUiName()).simplified();
    }
    const Vorn::Contacts::IContact* executive = handler->getExecutiveCallContact();
    return executive ? tr("%1 on behalf of %2").arg(caption, executive->getUiName()) : caption;
}

void CommunicationsWindow::contactNameOrPresenceChanged()
{
    if (!m_Session) {
        ZU_LOG_ERROR << "No session!";
        return;
    }
    // Tested before the contact, so a room or group that also has a contact still gets the room
    // title.
    if (m_Session->isMyRoomSession() || m_Session->isGroup()) {
        setRoomTitle();
        return;
    }
    if (!m_Session->getContact())
        return;
    const QString caption = contactCaption();
    ZU_LOG_INFO << "session" << m_Session->getId();
    setTitle(caption);
}

void CommunicationsWindow::setRoomTitle()
{
    if (!m_Session)
        return;
    ZU_LOG_INFO << "session" << m_Session->getId();
    setTitle(m_SessionUiHelper->formCommunicationTitle(m_Session));
}

void CommunicationsWindow::videoStateChanged(Vorn::MediaEngine::CallBasePtr* call)
{
    if (!m_Session)
        return;
    m_Call->onVideoStateChanged(call);
    setWindowState();
}

void CommunicationsWindow::toggleFullScreen()
{
    setWantsFullscreen(!isFullScreen());
}

void CommunicationsWindow::exitFullScreen()
{
    if (isFullScreen())
        setWantsFullscreen(false);
}

void CommunicationsWindow::chatActiveChanged()
{
    if (!m_Session)
        return;
    if (m_Session->chatActive()) {
        m_Chat->onChatActivated();
        focusChatPane();
    }
    setWindowState();
}

void CommunicationsWindow::alertUser()
{
    emit playIncomingMessageSound();
    // A duration of 0 keeps the alert going until the window becomes active.
    QApplication::alert(this, 0);
}

void CommunicationsWindow::focusChatPane()
{
    // The notification strip keeps the keyboard focus if it has it, so an arriving chat doesn't
    // take it away.
    if (!m_NotificationsWidget->hasFocus())
        m_ChatWidget->setFocus(Qt::OtherFocusReason);
}

void CommunicationsWindow::webcollabStateChanged()
{
    if (!m_Session)
        return;
    m_NotificationsWidget->checkIfNeedsToBeVisible();
    setWindowState();
}

void CommunicationsWindow::onUpdateWindowState()
{
    setWindowState();
}

void CommunicationsWindow::backgroundActivateWindow()
{
    ZU_LOG_TRACE << "backgroundActivateWindow";
    Utils::WindowManager::forceRaiseAllWindowsInFront(this);
}

void CommunicationsWindow::shareActiveInWindow()
{
    if (!isActiveWindow())
        alertUser();
}

void CommunicationsWindow::onShareInvitationChanged()
{
    m_NotificationsWidget->checkIfNeedsToBeVisible();
}

} // namespace QML
