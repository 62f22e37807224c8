#include "libqml/components/communications/notifications_widget.h"

#include "Utils/windowing/quiet_show.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

using Vorn::MediaEngine::CallBasePtr;

namespace QML {

namespace {

// The web collaboration's state while the user is asked to join a share.
constexpr int ConfirmingJoin = 4;

} // namespace

NotificationsWidget::NotificationsWidget(Vorn::Controllers::CommunicationSession* session, QWidget* parent)
    : View(parent)
    , m_Session(session)
{
    setObjectName(QStringLiteral("NotificationsWidget"));
    // Hidden until the first check says otherwise.
    setVisible(false);
    if (m_Session) {
        connect(m_Session, &Vorn::Controllers::CommunicationSession::callStateChanged, this,
            &NotificationsWidget::checkIfNeedsToBeVisible);
        connect(m_Session, &Vorn::Controllers::CommunicationSession::callChanged, this,
            &NotificationsWidget::checkIfNeedsToBeVisible);
        connect(m_Session, &Vorn::Controllers::CommunicationSession::hasAssociatedFirstCallChanged, this,
            &NotificationsWidget::checkIfNeedsToBeVisible);
        if (QObject* share = webCollab())
            connect(share, SIGNAL(mismatchChanged()), this, SLOT(checkIfNeedsToBeVisible()));
    }
    connect(
        this, &NotificationsWidget::addParticipantsVisibleChanged, this, &NotificationsWidget::checkIfNeedsToBeVisible);
    connect(
        this, &NotificationsWidget::callTransferVisibleChanged, this, &NotificationsWidget::checkIfNeedsToBeVisible);
    connect(this, &NotificationsWidget::callParkVisibleChanged, this, &NotificationsWidget::checkIfNeedsToBeVisible);
    // A scene gives its items the keys only while its window is the focus window. Closing a menu on X
    // hands the focus window back later than the chosen entry opened the panel, and with no event to
    // the strip, since the window stayed the active one all along.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        QWidget* window = hostWindow();
        if (m_PanelWaitsForKeys && panelOpen() && isVisible() && hasFocus() && window && focus
            && focus == window->windowHandle())
            givePanelKeys();
    });
}

void NotificationsWidget::givePanelKeys()
{
    // A focus change the scene sees: its window, the focus window now, gives the field the keys.
    clearFocus();
    setFocus(Qt::ActiveWindowFocusReason);
    emit panelKeysWanted();
}

NotificationsWidget::~NotificationsWidget() = default;

void NotificationsWidget::setAddParticipantsVisible(bool visible)
{
    if (visible == m_AddParticipantsVisible)
        return;
    m_AddParticipantsVisible = visible;
    emit addParticipantsVisibleChanged();
}

void NotificationsWidget::setCallTransferVisible(bool visible)
{
    if (visible == m_CallTransferVisible)
        return;
    m_CallTransferVisible = visible;
    emit callTransferVisibleChanged();
}

void NotificationsWidget::setCallParkVisible(bool visible)
{
    if (visible == m_CallParkVisible)
        return;
    m_CallParkVisible = visible;
    emit callParkVisibleChanged();
}

void NotificationsWidget::closeContactList()
{
    m_PanelWaitsForKeys = false;
    setCallTransferVisible(false);
    setCallParkVisible(false);
    setAddParticipantsVisible(false);
}

void NotificationsWidget::transferCallTriggered()
{
    openPanel(&NotificationsWidget::setCallTransferVisible);
}

void NotificationsWidget::callParkTriggered()
{
    openPanel(&NotificationsWidget::setCallParkVisible);
}

void NotificationsWidget::addParticipantsTriggered()
{
    openPanel(&NotificationsWidget::setAddParticipantsVisible);
}

void NotificationsWidget::openPanel(void (NotificationsWidget::*setter)(bool))
{
    setFocus(Qt::OtherFocusReason);
    (this->*setter)(true);
    m_PanelWaitsForKeys = true;
    // The panel asked for replaces one already open: a panel left open under it would hide it, or
    // come back by itself when it closes. The new one opens first, so the strip stays shown.
    for (auto close : {&NotificationsWidget::setCallTransferVisible, &NotificationsWidget::setCallParkVisible,
             &NotificationsWidget::setAddParticipantsVisible}) {
        if (close != setter)
            (this->*close)(false);
    }
    emit resizeWindow();
}

void NotificationsWidget::updateTransferButton()
{
    CallBasePtr* call = m_Session->getCall();
    bool visible = false;
    if (call && m_Session->getHasAssociatedFirstCall()) {
        const int state = call->getCallState();
        visible = state == CallBasePtr::InACall || state == CallBasePtr::OnHold || state == CallBasePtr::OnHoldByPeer;
    }
    if (visible == m_CallTransferButtonVisible)
        return;
    m_CallTransferButtonVisible = visible;
    emit callTransferButtonVisibleChanged();
}

bool NotificationsWidget::callWaitingForUser() const
{
    CallBasePtr* call = m_Session->getCall();
    if (!call)
        return false;
    const int state = call->getCallState();
    return state == CallBasePtr::WaitingForUs || state == CallBasePtr::IncomingVideo;
}

QObject* NotificationsWidget::webCollab() const
{
    return m_Session->property("webcollab").value<QObject*>();
}

bool NotificationsWidget::mismatchedTags() const
{
    QObject* share = webCollab();
    return share && share->property("mismatchedTags").toBool();
}

bool NotificationsWidget::shareNoticeShown() const
{
    QObject* share = webCollab();
    return (share && share->property("state").toInt() == ConfirmingJoin) || mismatchedTags()
        || m_Session->getShareInvitationOrphan();
}

bool NotificationsWidget::needsAttention() const
{
    return shareNoticeShown() || callWaitingForUser();
}

int NotificationsWidget::wantedHeight() const
{
    if (m_AddParticipantsVisible || m_CallTransferVisible)
        return ContactPanelHeight;
    if (m_CallParkVisible)
        return ParkPanelHeight;
    if (m_Session->getShareInvitationOrphan() || mismatchedTags())
        return ShareNoticeHeight;
    if (callWaitingForUser() || m_CallTransferButtonVisible)
        return ButtonRowHeight;
    return DefaultHeight;
}

bool NotificationsWidget::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && panelOpen()) {
        event->accept();
        return true;
    }
    // The user's first key or click in the window ends the wait: from then on the keys stay where they are put.
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress)
        m_PanelWaitsForKeys = false;
    const bool handled = View::event(event);
    if ((type == QEvent::WindowActivate || type == QEvent::FocusIn) && m_PanelWaitsForKeys && panelOpen() && isVisible()
        && window()->isActiveWindow()) {
        if (!hasFocus())
            setFocus(Qt::ActiveWindowFocusReason);
        emit panelKeysWanted();
    }
    return handled;
}

QWidget* NotificationsWidget::hostWindow() const
{
    return parentWidget() ? parentWidget()->window() : nullptr;
}

void NotificationsWidget::checkIfNeedsToBeVisible()
{
    if (!m_Session)
        return;
    updateTransferButton();
    CallBasePtr* call = m_Session->getCall();
    if (!call || call->getCallState() == CallBasePtr::NotInACall)
        closeContactList();

    const bool attention = needsAttention();
    const bool panel
        = m_AddParticipantsVisible || m_CallTransferVisible || m_CallParkVisible || m_CallTransferButtonVisible;
    QWidget* window = hostWindow();
    const bool windowShown = window && window->isVisible();
    const bool show = (panel || attention) && windowShown;
    // Hiding a scene that has the keys makes Qt look for its next Tab stop among items that are
    // all hidden now, which never ends: the keys go to the window first.
    if (!show && window && isVisible() && (hasFocus() || isAncestorOf(QApplication::focusWidget())))
        window->setFocus(Qt::OtherFocusReason);
    setVisible(show);

    if (attention && windowShown)
        bringWindowForward(window);

    const int height = wantedHeight();
    setMinimumHeight(height);
    setMaximumHeight(height);
    resize(width(), height);

    if (show)
        emit resizeWindow();
}

void NotificationsWidget::bringWindowForward(QWidget* window)
{
    // Forward and flashing, but the keys stay where the user types.
    Utils::showWithoutKeyboard(window);
}

} // namespace QML
