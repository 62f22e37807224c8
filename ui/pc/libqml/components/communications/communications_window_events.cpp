/*
 * Turns what Qt and the user do to the window into calls on its helper objects, and keeps little
 * logic of its own. Each event override does its share of the work and also hands the event to the
 * base class, except for drags and drops, which are settled here. Closing is the one path with a
 * strict order: the guard is asked, the window lets go of the session, and only then is the
 * session closed. Both ways to the options menu build it afresh and have it tracked before it
 * opens.
 */
#include "libqml/components/communications/communications_window.h"

// The window's own events and commands: help topic, showing, closing, keys, resizing, drops, the
// options menu, and the user's attention.

#include "Utils/windowing/window_manager.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "libqml/components/communications/drop_handler.h"
#include "libqml/components/communications/pane_views.h"
#include "libqml/components/communications/participants_pane.h"
#include "libqml/components/communications/share_pane.h"
#include "libqml/components/communications/video_call.h"
#include "vorn/controllers/communication_session.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>

namespace QML {

QString CommunicationsWindow::helpContext() const
{
    return m_Caption->helpTopic(videoCallWidget()->isVisibleTo(this));
}

// A position of exactly (0, 0) is taken to mean that nobody has placed the window yet, so it joins
// the cascade. Anywhere else, the window keeps its place.
void CommunicationsWindow::showAndActivate()
{
    if (pos() == QPoint(0, 0))
        Utils::WindowManager::positionCascadingWindow(this);
    Window::showAndActivate();
}

// Answers whether the window may close and, when it may, also ends the session. A refusal by the
// guard returns before anything is touched, so the window goes on working as before.
bool CommunicationsWindow::canClose()
{
    if (!m_Session)
        return true;
    if (!m_CloseGuard->mayClose())
        return false;
    // The window stops listening before close(), so the signals the session sends while it ends no
    // longer reach this window's slots.
    m_Session->disconnect(this);
    m_Routing->disconnectSession();
    m_Session->close();
    m_CloseGuard->closed();
    return true;
}

QSize CommunicationsWindow::minimumWindowSize() const
{
    return QSize(420, 310);
}

// Looks at the event without consuming it: whatever the helpers do, the base still gets it and its
// answer is the one returned. A key press therefore goes on to the normal key handling too.
bool CommunicationsWindow::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        m_Keys->keyPressed(static_cast<QKeyEvent*>(event));
    } else if (event->type() == QEvent::WindowStateChange) {
        m_Call->hideDialpad();
    } else if (event->type() == QEvent::WindowActivate) {
        m_Chat->clearUnreadState();
    } else if (event->type() == QEvent::ActivationChange) {
        // ActivationChange comes both when the window gains and when it loses activation; only the
        // loss hides the hover display.
        if (!isActiveWindow())
            hideParticipantMouseOver();
    }
    return Window::event(event);
}

void CommunicationsWindow::resizeEvent(QResizeEvent* event)
{
    ZU_LOG_TRACE << "event->size(): (" << event->size().width() << ", " << event->size().height() << ")";
    m_Call->fitLocalVideo();
    // The base places its own (hidden) view; the panes follow the layouts.
    // The footer's scene hears of it by the base's sizeChanged().
    Window::resizeEvent(event);
    // Runs after the base, so the layout works with a window whose own resize handling is done.
    m_Layout->onResized(event->size());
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
    if (event->type() == QEvent::WindowStateChange)
        m_Layout->onWindowStateChanged(isMaximized());
    else if (event->type() == QEvent::LanguageChange)
        retranslate();
    Window::changeEvent(event);
}

void CommunicationsWindow::retranslate()
{
    m_Caption->update();
    m_Share->retranslate();
    m_Participants->retranslate();
}

void CommunicationsWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_Drops->accepts(event->mimeData()))
        event->acceptProposedAction();
}

void CommunicationsWindow::dropEvent(QDropEvent* event)
{
    if (m_Drops->drop(event))
        emit dropped();
}

void CommunicationsWindow::showOptionsMenu()
{
    openMenu(m_Actions->trackOptionsMenu(m_MenuActions ? m_MenuActions->createOptionsMenu() : nullptr));
}

void CommunicationsWindow::showOptionsMenuByKey()
{
    // The null provider case goes through trackOptionsMenu() as well, so the result has to be
    // tested before its size is asked.
    QMenu* menu = m_Actions->trackOptionsMenu(m_MenuActions ? m_MenuActions->createOptionsMenu() : nullptr);
    if (!menu)
        return;
    // Above the footer's right end, where its "..." button is.
    const QWidget* footer = m_Views->pane(QStringLiteral("Footer"));
    const QWidget* anchor = footer && footer->isVisible() ? footer : this;
    const QSize size = menu->sizeHint();
    // The menu's bottom right corner meets the anchor's top right corner. With a footer 800 wide
    // and a menu of 200 by 300, the point is (600, -300) in the footer's coordinates.
    openMenuAt(menu, anchor->mapToGlobal(QPoint(anchor->width() - size.width(), -size.height())));
}

void CommunicationsWindow::openPreferences()
{
    emit preferenceActivated(3);
}

void CommunicationsWindow::alwaysOnTopTriggered()
{
    // sender() is set only while a signal is being delivered, so this works as a slot of the
    // menu's action and does nothing when called directly.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // Read before the action is changed below, as this is the state the user chose. Ticking the
    // entry gives onTop true; the action is unticked for a moment, while the window, the member
    // and the call all get true.
    const bool onTop = action->isChecked();
    // The action's own toggle, connected after this slot, flips it back to onTop.
    action->setChecked(!onTop);
    setAlwaysOnTop(onTop);
    m_AlwaysOnTop = onTop;
    m_Call->setAlwaysOnTop(onTop);
}

void CommunicationsWindow::alertUser()
{
    emit playIncomingMessageSound();
    // A duration of 0 keeps the taskbar entry alerting until the window becomes active; Qt does
    // nothing if it is active already.
    QApplication::alert(this, 0);
}

} // namespace QML
