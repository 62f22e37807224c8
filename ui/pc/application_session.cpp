/*
 * Passes the signed-in session's events on to the objects that act on them. An opened session is
 * wired for forced ends and then handed to SessionLife, which closes it again later; errors go to
 * the end notices. The accessors read the session scope and give null while there is none.
 */
#include "application.h"

#include "Providers/menu_action_id.h"
#include "libqml/components/login_window.h"
#include "session_scope.h"
#include "tray.h"
#include "zu/core/logging/logging.h"

#include <QAction>

using Vorn::Sessions::SessionManagerBase;

QML::MainWindow* Application::mainWindow() const
{
    return sessionScope() ? sessionScope()->mainWindow() : nullptr;
}

Utils::CommunicationsWindowManager* Application::communicationsWindowManager() const
{
    return sessionScope() ? sessionScope()->communicationsWindowManager() : nullptr;
}

Providers::DefaultCallActionProvider* Application::defaultCallActionProvider() const
{
    return sessionScope() ? sessionScope()->defaultCallActionProvider() : nullptr;
}

void Application::cbSessionOpened(Vorn::Sessions::SessionManagerBase& session)
{
    ZU_TRACE_SCOPE;
    // Queued, so that the boxes open after sign-out has begun.
    ZU_CONNECT(
        &session, &SessionManagerBase::forceLogout, this, &Application::showForcedLogoutDialog, Qt::QueuedConnection);
    // The box is connected first but runs second: this default connection calls startingLogout
    // inside the emit when both objects share a thread, while the queued one waits for the event
    // loop.
    ZU_CONNECT(&session, &SessionManagerBase::forceLogout, this, &Application::startingLogout);
    ZU_CONNECT(&session, &SessionManagerBase::ivqAuthorizationFailed, this, &Application::showAuthorizationFailedDialog,
        Qt::QueuedConnection);
    ZU_CONNECT(&session, &SessionManagerBase::ivqAuthorizationFailed, this, &Application::startingLogout);
    m_SessionLife.open(session);
}

void Application::cbSessionClosed(Vorn::Sessions::SessionManagerBase& /*session*/)
{
    ZU_LOG_INFO << "Session closed";
    // A drag under way when the session ends is cancelled, and kept from going with its source
    // window while its own event loop still runs.
    QmlDrag::cancel(this);
    m_SessionLife.close();
}

void Application::cbSessionError(Vorn::Sessions::SessionManagerBase* session,
    Vorn::Sessions::SessionManagerBase::State state, Vorn::Sessions::SessionManagerBase::Error error)
{
    // With no current session the error is shown whatever its source, null included; otherwise an
    // error from a session other than the current one is dropped.
    const SessionManagerBase* current = this->session();
    if (!current || session == current)
        m_SessionEndNotices.sessionError(state, error);
}

void Application::startingLogout()
{
    // True only when the Exit action sent the signal. Sign Out, or a session's forceLogout, has
    // another sender and gives false.
    m_SessionLife.startLogout(sender() && sender() == menuAction(Providers::MenuActionId::Exit));
}
