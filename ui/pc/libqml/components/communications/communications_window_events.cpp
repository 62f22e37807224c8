#include "libqml/components/communications/communications_window.h"

// The window's own events and commands: help topic, showing, closing during a call, keys, resizing,
// drops, the options menu.

#include "Dialogs/message_window.h"
#include "Providers/factory.h"
#include "Utils/drag_drop/dropped_data.h"
#include "Utils/windowing/window_manager.h"
#include "Widgets/Custom/video_call.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/controllers/communication_session.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace QML {

namespace {

constexpr int kKeyD = 68;
// The session actions provider's file transfer.
constexpr int kSendFileAction = 10;

} // namespace

QString CommunicationsWindow::helpContext() const
{
    QString context = QStringLiteral("comm");
    if (!m_Session)
        return context;
    const bool videoVisible = m_VideoCallWidget->isVisibleTo(this);
    if (m_Session->chatActive())
        context += QLatin1String("|chat");
    if (m_Session->callActive() && !videoVisible)
        context += QLatin1String("|call");
    if (m_Session->webCollabActive())
        context += QLatin1String("|share");
    if (m_Session->isMyRoomSession())
        context += QLatin1String("|myroom");
    if (videoVisible)
        context += QLatin1String("|video");
    return context;
}

void CommunicationsWindow::showAndActivate()
{
    if (pos() == QPoint(0, 0))
        Utils::WindowManager::positionCascadingWindow(this);
    Window::showAndActivate();
}

bool CommunicationsWindow::canClose()
{
    if (!m_Session)
        return true;
    if (m_Session->callActive() && !m_CloseConfirmed) {
        ZU_LOG_WARNING << "We have an ongoing call, are you sure you wish to close?";
        askCloseConfirmation();
        return false;
    }
    m_Session->disconnect(this);
    m_Session->close();
    m_CloseConfirmed = false;
    return true;
}

QSize CommunicationsWindow::minimumWindowSize() const
{
    return QSize(420, 310);
}

bool CommunicationsWindow::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == kKeyD && (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            showDebugWindow();
        else
            m_Call->keyPressed(key);
    } else if (event->type() == QEvent::WindowStateChange) {
        m_Call->hideDialpad();
    } else if (event->type() == QEvent::WindowActivate) {
        m_Chat->clearUnreadState();
    } else if (event->type() == QEvent::ActivationChange) {
        if (!isActiveWindow())
            hideParticipantMouseOver();
    }
    return Window::event(event);
}

void CommunicationsWindow::onEscapePressed()
{
    // Escape undoes the last thing first: full screen, then an open dial pad, then the window.
    if (wantsFullscreen())
        setWantsFullscreen(false);
    else if (!m_Call->hideDialpad())
        close();
}

void CommunicationsWindow::resizeEvent(QResizeEvent* event)
{
    ZU_LOG_TRACE << "event->size(): (" << event->size().width() << ", " << event->size().height() << ")";
    fitLocalVideo();
    // The base places its own (hidden) view; the panes follow the layouts.
    // The footer's scene hears of it by the base's sizeChanged().
    Window::resizeEvent(event);
    if (m_RelayoutAfterRestore) {
        const QRect available = Utils::WindowManager::availableGeometry();
        if (event->size().width() < available.width() && event->size().height() < available.height()) {
            m_RelayoutAfterRestore = false;
            QMetaObject::invokeMethod(this, &CommunicationsWindow::setWindowState, Qt::QueuedConnection);
        }
    }
}

void CommunicationsWindow::showEvent(QShowEvent* event)
{
    Window::showEvent(event);
    emit windowVisible(true, this);
}

void CommunicationsWindow::hideEvent(QHideEvent* event)
{
    Window::hideEvent(event);
    emit windowVisible(false, this);
}

void CommunicationsWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const bool maximized = isMaximized();
        if (m_WasMaximized && !maximized)
            m_RelayoutAfterRestore = true;
        m_WasMaximized = maximized;
    } else if (event->type() == QEvent::LanguageChange) {
        contactNameOrPresenceChanged();
    }
    Window::changeEvent(event);
}

void CommunicationsWindow::askCloseConfirmation()
{
    if (m_CloseQuestionOpen)
        return;
    ZU_LOG_WARNING << "Querying confirmation!";
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showQuestion(tr("Warning - End Call?"),
        tr("Closing this communication window will end the call. Are you sure you want to end the call and close "
           "the window?"),
        m_Factory && m_Factory->isAlwaysOnTop(), QDialogButtonBox::Yes | QDialogButtonBox::No, false, false);
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, this, &CommunicationsWindow::cbCloseConfirmed);
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageRejected, this, &CommunicationsWindow::cbCloseRejected);
    ZU_CONNECT(this, &QObject::destroyed, box, &QWidget::close);
    m_CloseQuestion = box;
    m_CloseQuestionOpen = true;
}

void CommunicationsWindow::disconnectDialogSignaling()
{
    ZU_LOG_WARNING << "Disconnecting dialog signaling!";
    m_CloseQuestionOpen = false;
    if (m_CloseQuestion)
        m_CloseQuestion->disconnect(this);
}

void CommunicationsWindow::cbCloseConfirmed()
{
    ZU_LOG_WARNING << "Confirmed!";
    disconnectDialogSignaling();
    m_CloseConfirmed = true;
    close();
}

void CommunicationsWindow::cbCloseRejected()
{
    ZU_LOG_WARNING << "Rejected!";
    disconnectDialogSignaling();
}

void CommunicationsWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(QLatin1String(Utils::DroppedData::UriListMimeType))) {
        const Vorn::Actions::Action* send
            = m_ActionsProvider ? m_ActionsProvider->getActionById(kSendFileAction) : nullptr;
        if (send && send->isEnabled())
            event->acceptProposedAction();
        return;
    }
    if (data->hasFormat(QLatin1String(Utils::DroppedData::ContactMimeType)) && m_Session
        && m_Session->isAllowedToInvite())
        event->acceptProposedAction();
}

void CommunicationsWindow::dropEvent(QDropEvent* event)
{
    if (!m_Session)
        return;
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(QLatin1String(Utils::DroppedData::UriListMimeType))) {
        event->acceptProposedAction();
        // Only local files go anywhere; the file transfer that sends them is the chat's.
        const QList<QUrl> files = Utils::DroppedData::localFiles(data);
        if (files.size() != data->urls().size())
            ZU_LOG_INFO << "Rejected " << data->urls().size() - files.size() << " dropped URLs that are no local files";
        m_Chat->sendDroppedFiles(files);
    } else if (data->hasFormat(QLatin1String(Utils::DroppedData::ContactMimeType))) {
        if (!m_Participants->inviteDroppedContacts(data))
            return;
        event->acceptProposedAction();
    } else {
        return;
    }
    emit dropped();
}

void CommunicationsWindow::showOptionsMenu()
{
    QMenu* menu = m_MenuActions ? m_MenuActions->createOptionsMenu() : nullptr;
    m_OptionsMenu = menu;
    if (menu)
        ZU_CONNECT(
            menu, &QObject::destroyed, this, &CommunicationsWindow::optionsMenuVisibleChanged, Qt::QueuedConnection);
    emit optionsMenuVisibleChanged();
    openMenu(menu);
}

void CommunicationsWindow::openPreferences()
{
    emit preferenceActivated(3);
}

void CommunicationsWindow::alwaysOnTopTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const bool onTop = action->isChecked();
    // The action's own toggle, connected after this slot, flips it back to onTop.
    action->setChecked(!onTop);
    setAlwaysOnTop(onTop);
    m_AlwaysOnTop = onTop;
    m_Call->setAlwaysOnTop(onTop);
}

} // namespace QML
