/*
 * Ties the session's desktop share to its window. connectWebcollab() joins the share's signals to
 * the pane, which remembers the last state and the last error and signals changes to the scene.
 * The share is fetched from the session on each use and may be null. The chat page is connected to
 * the share directly, so its notices bypass the pane's own state.
 */
#include "libqml/components/communications/share_pane.h"

#include "Models/Chat/message_model.h"
#include "Utils/text/string_helper.h"
#include "Utils/windowing/window_manager.h"
#include "libqml/components/communications/webcollab_sharing_notification.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/dxv_handler.h"
#include "vorn/webcollab/webcollab_base.h"
#include "zu/core/logging/logging.h"

namespace QML {
namespace Communications {

using Vorn::Webcollab::WebcollabBase;

SharePane::SharePane(const PaneContext& context, QObject* parent)
    : Pane(context, parent)
{
}

// Does nothing until the session has a share. It may run again for the same share, as unique
// connections refuse duplicates.
void SharePane::connectWebcollab()
{
    WebcollabBase* share = session() ? session()->getWebCollab() : nullptr;
    if (!share)
        return;
    const auto unique = Qt::UniqueConnection;
    connect(this, &SharePane::invitationAccepted, share, &WebcollabBase::acceptParticipantSession, unique);
    connect(this, &SharePane::invitationIgnored, share, &WebcollabBase::rejectParticipantSession, unique);
    connect(share, &WebcollabBase::stateChanged, this, &SharePane::shareChanged, unique);
    connect(share, &WebcollabBase::isFloorHolderChanged, this, &SharePane::shareChanged, unique);
    connect(share, &WebcollabBase::stateChanged, this, &SharePane::onShareStateChanged, unique);
    connect(share, &WebcollabBase::kicked, this, &SharePane::kicked, unique);
    connect(share, &WebcollabBase::dxvError, this, &SharePane::onDXVerror, unique);
    // The strip built before the share came hears of a mismatch too.
    connect(share, &WebcollabBase::mismatchChanged, this, &SharePane::mismatchChanged, unique);
    // The state is taken over directly, not through onShareStateChanged(), so joining a share that
    // is already running shows no toast. Both signals follow because the scene may have read the
    // values from before.
    m_ShareState = share->getState();
    emit shareStateChanged();
    emit shareChanged();
}

void SharePane::onShareStateChanged()
{
    const WebcollabBase* share = session() ? session()->getWebCollab() : nullptr;
    const int state = share ? share->getState() : WebcollabBase::None;
    // Compares with the previous state, so it must come before m_ShareState is updated. None to
    // Sharing shows the toast; SharePaused to Sharing is a resumption and does not.
    if (state == WebcollabBase::Sharing && m_ShareState != WebcollabBase::Sharing
        && m_ShareState != WebcollabBase::SharePaused)
        showSharingNotification();
    if (state == m_ShareState)
        return;
    m_ShareState = state;
    emit shareStateChanged();
}

void SharePane::showSharingNotification()
{
    // A short notice of its own (it closes itself), centred on the main window's screen.
    auto* notice = new WebcollabSharingNotification();
    // Moves the notice's rectangle rather than the widget, then uses its corner. On an area of
    // 1920 by 1080 at (0, 0), the centre is (959, 539) and a notice of 300 by 100 lands at (810,
    // 490).
    QRect area = notice->rect();
    area.moveCenter(Utils::WindowManager::availableGeometry().center());
    notice->move(area.topLeft());
    notice->show();
}

namespace {

// The same code can mean different things by type: 0 is looked up among the start errors, 1 among
// the join errors, and any other type among the initiate errors.
QString shareErrorText(int code, int type)
{
    switch (type) {
    case 0:
        return Utils::StringHelper::shareStartErrorText(code);
    case 1:
        return Utils::StringHelper::shareJoinErrorText(code);
    default:
        return Utils::StringHelper::shareInitiateErrorText(code);
    }
}

} // namespace

void SharePane::onDXVerror(DXVClient::DXVLIBERROR code, DXVClient::ErrorType type)
{
    // A code without a text is not recorded, so an earlier error stays in place and the scene is
    // not told.
    if (shareErrorText(int(code), int(type)).isEmpty())
        return;
    m_HasDxvError = true;
    m_DxvErrorCode = int(code);
    m_DxvErrorType = int(type);
    emit dxvErrorChanged();
}

// The text is looked up on each read from the stored code and type, which is why retranslate() has
// only to emit the signal.
QString SharePane::dxvError() const
{
    return m_HasDxvError ? shareErrorText(m_DxvErrorCode, m_DxvErrorType) : QString();
}

void SharePane::retranslate()
{
    if (m_HasDxvError)
        emit dxvErrorChanged();
}

void SharePane::addShareNotifications(bool isOwner, Models::Chat::MessageModel* page)
{
    ZU_LOG_TRACE << "message model: " << page;
    WebcollabBase* share = session() ? session()->getWebCollab() : nullptr;
    if (!page || !share)
        return;
    using Page = Models::Chat::MessageModel;
    const auto unique = Qt::UniqueConnection;
    if (isOwner) {
        // With the second back end's handler present, the page gets no joined, left or closed
        // notices from here. The closing notice below still goes to the owner, and the change of
        // sharer to everyone.
        if (!session()->getDxvHandler()) {
            connect(share, &WebcollabBase::notifyUserJoined, page, &Page::participantJoinedShare, unique);
            connect(share, &WebcollabBase::notifyUserLeft, page, &Page::participantLeftShare, unique);
            connect(share, &WebcollabBase::roomClosed, page, &Page::onRoomClosed, unique);
        }
        connect(share, &WebcollabBase::roomIsClosing, page, &Page::onRoomIsClosing, unique);
    }
    connect(share, &WebcollabBase::currentSharerChanged, page, &Page::onCurrentSharerChanged, unique);
}

// Null for signal and slot removes every connection from the share to this page, whichever branch
// of addShareNotifications() made it, so the owner flag is not needed here.
void SharePane::removeShareNotifications(Models::Chat::MessageModel* page)
{
    ZU_LOG_TRACE << "message model: " << page;
    WebcollabBase* share = session() ? session()->getWebCollab() : nullptr;
    if (share && page)
        disconnect(share, nullptr, page, nullptr);
}

} // namespace Communications
} // namespace QML
