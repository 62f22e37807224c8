#include "libqml/components/communications/communications_window.h"

// The window's own events: help topic, showing, closing during a call, keys, resizing.

#include "Dialogs/message_window.h"
#include "Providers/factory.h"
#include "Utils/windowing/window_manager.h"
#include "Widgets/Custom/video_call.h"
#include "libqml/components/communications/communication_window_dialpad.h"
#include "libqml/components/contact_mouse_over.h"
#include "vorn/controllers/communication_session.h"
#include "zu/core/logging/logging.h"

#include <QKeyEvent>
#include <QQuickItem>

namespace QML {

namespace {

constexpr int kKeyD = 68;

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
        else if (m_Dialpad)
            m_Dialpad->keyHandler(key);
    } else if (event->type() == QEvent::WindowStateChange) {
        if (m_Dialpad && m_Dialpad->isVisible())
            m_Dialpad->hideDialpad();
    } else if (event->type() == QEvent::WindowActivate) {
        clearUnreadState();
    } else if (event->type() == QEvent::ActivationChange) {
        if (m_HoverCard && !isActiveWindow())
            hideParticipantMouseOver();
    }
    return Window::event(event);
}

void CommunicationsWindow::onEscapePressed()
{
    // Escape undoes the last thing first: full screen, then an open dial pad, then the window.
    if (wantsFullscreen())
        setWantsFullscreen(false);
    else if (m_Dialpad && m_Dialpad->isVisible())
        m_Dialpad->hideDialpad();
    else
        close();
}

void CommunicationsWindow::resizeEvent(QResizeEvent* event)
{
    ZU_LOG_TRACE << "event->size(): (" << event->size().width() << ", " << event->size().height() << ")";
    fitLocalVideo();
    // The base places its own (hidden) view; the panes follow the layouts.
    Window::resizeEvent(event);
    QObject* footer = paneRoot(m_Footer);
    if (footer && footer->metaObject()->indexOfMethod("parentResized()") >= 0)
        QMetaObject::invokeMethod(footer, "parentResized");
    if (m_RelayoutAfterRestore) {
        const QRect available = Utils::WindowManager::availableGeometry();
        if (event->size().width() < available.width() && event->size().height() < available.height()) {
            m_RelayoutAfterRestore = false;
            QMetaObject::invokeMethod(this, "setWindowState", Qt::QueuedConnection);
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

} // namespace QML
