/*
 * Keeps the window's context for the derived panes and gives them the session and the
 * configuration.
 */
#include "libqml/components/communications/pane.h"

#include "vorn/controllers/communication_session.h"
#include "vorn/sessions/session_manager_base.h"

namespace QML {
namespace Communications {

Pane::Pane(const PaneContext& context, QObject* parent)
    : QObject(parent)
    , m_Session(context.session)
    , m_SessionManager(context.sessionManager)
    , m_Factory(context.factory)
    , m_Window(context.window)
{
}

// Null once the session has been destroyed, since the QPointer clears itself; callers have to
// check.
Vorn::Controllers::CommunicationSession* Pane::session() const
{
    return m_Session.data();
}

const Vorn::Configuration::Config* Pane::config() const
{
    return m_SessionManager ? m_SessionManager->getConfig() : nullptr;
}

} // namespace Communications
} // namespace QML
