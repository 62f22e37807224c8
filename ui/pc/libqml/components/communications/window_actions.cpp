/*
 * Sets up the provider that supplies a session's actions and keeps track of the window's open
 * Options menu. The constructor settles the accepted actions before it names the session as their
 * source, then hands the same provider to the session. The menu is held weakly, and one signal
 * reports both its opening and its end, so listeners read optionsMenuVisible() to learn which it
 * was.
 */
#include "libqml/components/communications/window_actions.h"

#include "Providers/factory.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/controllers/communication_session.h"
#include "zu/core/logging/logging.h"

#include <QMenu>

namespace QML {
namespace Communications {

namespace {

// Platform actions of the session's provider; desktop share only without a second share back end.
using Vorn::Actions::Action;
const QList<int> kSessionActions {
    Action::Chat, Action::Call, Action::CallFromPhone, Action::VideoCall, Action::Filetransfer, Action::CallPark};
constexpr int kSessionActionWithoutDxv = Action::ShareDesktop;

} // namespace

WindowActions::WindowActions(
    Vorn::Controllers::CommunicationSession* session, Providers::Factory* factory, QObject* window)
    : QObject(window)
{
    if (!factory)
        return;
    m_SessionActions = factory->createActionsProvider(window, false);
    QList<int> accepted = kSessionActions;
    // Without a session the desktop share is accepted too.
    if (!session || !session->getDxvHandler())
        accepted.append(kSessionActionWithoutDxv);
    m_SessionActions->setAcceptedActions(accepted, false);
    m_SessionActions->setActionSource(session);
    if (session)
        session->setActionsProvider(m_SessionActions);
}

QMenu* WindowActions::trackOptionsMenu(QMenu* menu)
{
    m_OptionsMenu = menu;
    // Queued, so listeners ask optionsMenuVisible() once the menu's destruction is over and the
    // QPointer is null.
    if (menu)
        ZU_CONNECT(menu, &QObject::destroyed, this, &WindowActions::optionsMenuVisibleChanged, Qt::QueuedConnection);
    emit optionsMenuVisibleChanged();
    return menu;
}

} // namespace Communications
} // namespace QML
