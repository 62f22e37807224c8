/*
 * Recounts the controller's sessions when one is created or destroyed and when the limit changes,
 * and switches the four actions that start a communication accordingly.
 */
#include "vorn/actions/comms_session_watcher_enabler.h"

#include "vorn/actions/action.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"

namespace Vorn {
namespace Actions {

CommsSessionWatcherEnabler::CommsSessionWatcherEnabler(
    Vorn::Controllers::CommsSessionController* controller, QObject* parent)
    : Enabler(parent)
    , m_Controller(controller)
{
    if (!controller)
        return;
    connect(controller, &Vorn::Controllers::CommsSessionController::sessionCreated, this,
        [this](Vorn::Controllers::CommunicationSession* session) {
            // The controller forgets a session when it is destroyed; count again once it has.
            connect(session, &QObject::destroyed, this, &CommsSessionWatcherEnabler::update, Qt::QueuedConnection);
            update();
            // Strictly more than the limit: with a limit of 10, a count of 10 disables the actions
            // silently, and 11 also emits the signal.
            if (count() > m_Limit)
                emit commsSessionsLimitExceeded();
        });
    update();
}

int CommsSessionWatcherEnabler::count() const
{
    // The QPointer turns null once the controller is destroyed, and the count is then 0.
    return m_Controller ? m_Controller->commsList().size() : 0;
}

void CommsSessionWatcherEnabler::setLimit(int limit)
{
    m_Limit = limit;
    update();
}

void CommsSessionWatcherEnabler::update()
{
    const bool allowed = count() < m_Limit;
    for (int id : {Action::Chat, Action::Call, Action::CallFromPhone, Action::VideoCall})
        setActionEnabled(id, allowed);
}

} // namespace Actions
} // namespace Vorn
