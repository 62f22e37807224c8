// The communications window's desktop share: the share's signals, its notices in the chat page and
// the toast when the user starts presenting.
#include "libqml/components/communications/communications_window.h"

#include "libqml/components/communications/notifications_widget.h"

#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/dxv_handler.h"
#include "vorn/webcollab/webcollab_base.h"
#include "zu/core/logging/logging.h"

namespace QML {

using Vorn::Webcollab::WebcollabBase;

void CommunicationsWindow::connectWebcollab()
{
    // Without a session or a share nothing is connected, so this has to run again once a share
    // exists.
    WebcollabBase* share = m_Session ? m_Session->getWebCollab() : nullptr;
    if (!share)
        return;
    const auto unique = Qt::UniqueConnection;
    connect(this, &CommunicationsWindow::webcollabNotificationAccepted, share, &WebcollabBase::acceptParticipantSession,
        unique);
    connect(this, &CommunicationsWindow::webcollabNotificationIgnored, share, &WebcollabBase::rejectParticipantSession,
        unique);
    // Slots run in the order they were connected, so the panes and layout are updated before
    // onShareStateChanged compares the states.
    connect(share, &WebcollabBase::stateChanged, this, &CommunicationsWindow::webcollabStateChanged, unique);
    connect(share, &WebcollabBase::isFloorHolderChanged, this, &CommunicationsWindow::webcollabStateChanged, unique);
    connect(share, &WebcollabBase::stateChanged, this, &CommunicationsWindow::onShareStateChanged, unique);
    connect(share, &WebcollabBase::kicked, this, &CommunicationsWindow::onKickedFromShare, unique);
    connect(share, &WebcollabBase::dxvError, this, &CommunicationsWindow::onDXVerror, unique);
    // The strip built before the share came hears of a mismatch too.
    connect(share, &WebcollabBase::mismatchChanged, m_NotificationsWidget,
        &NotificationsWidget::checkIfNeedsToBeVisible, unique);
    // Takes the present state as the starting point: a share already in Sharing when it is
    // connected brings no toast at its next report of Sharing.
    m_ShareState = share->getState();
    // Called by hand because a state reached before the connections were made sends no signal for
    // them.
    webcollabStateChanged();
}

void CommunicationsWindow::onShareStateChanged()
{
    const WebcollabBase* share = m_Session ? m_Session->getWebCollab() : nullptr;
    const int state = share ? share->getState() : WebcollabBase::None;
    // Only a fresh start shows the toast: None to Sharing does, Sharing to SharePaused and back
    // doesn't. A share that is gone counts as None, so the next one can show it again.
    if (state == WebcollabBase::Sharing && m_ShareState != WebcollabBase::Sharing
        && m_ShareState != WebcollabBase::SharePaused)
        showSharingNotification();
    // Stored after the comparison, which needs the previous state.
    m_ShareState = state;
}

void CommunicationsWindow::AddShareNotifications(bool isOwner)
{
    ZU_LOG_TRACE << "message model: " << m_MessageModel.data();
    WebcollabBase* share = m_Session ? m_Session->getWebCollab() : nullptr;
    QObject* model = m_MessageModel.data();
    if (!model || !share)
        return;
    // The page's notices are slots of a model this layer only knows by name.
    const auto link = [this, share, model](const char* signal, const char* slot) {
        // A connection by name is checked at run time only, hence the log. The result is also
        // false when the same unique connection already exists.
        if (!connect(share, signal, model, slot, Qt::UniqueConnection))
            ZU_LOG_ERROR << "___connect4_check___"
                         << " failed";
    };
    // The owner hears of people joining and leaving and of the room closing only without a DXV
    // handler, but of the coming close in either case. The change of sharer is linked for
    // everyone.
    if (isOwner) {
        if (!m_Session->getDxvHandler()) {
            link(SIGNAL(notifyUserJoined(const QString)), SLOT(participantJoinedShare(const QString)));
            link(SIGNAL(notifyUserLeft(const QString)), SLOT(participantLeftShare(const QString)));
            link(SIGNAL(roomClosed()), SLOT(onRoomClosed()));
        }
        link(SIGNAL(roomIsClosing(unsigned)), SLOT(onRoomIsClosing(unsigned)));
    }
    link(SIGNAL(currentSharerChanged(const QString&, const QString&)),
        SLOT(onCurrentSharerChanged(const QString&, const QString&)));
}

void CommunicationsWindow::RemoveShareNotifications()
{
    ZU_LOG_TRACE << "message model: " << m_MessageModel.data();
    WebcollabBase* share = m_Session ? m_Session->getWebCollab() : nullptr;
    // The null signal and slot cut all links from this share to the model at once; the share's
    // links to the window stay.
    if (share && m_MessageModel)
        disconnect(share, nullptr, m_MessageModel.data(), nullptr);
}

} // namespace QML
