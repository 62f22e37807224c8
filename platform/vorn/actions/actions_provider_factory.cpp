#include "vorn/actions/actions_provider_factory.h"

#include "vorn/actions/action.h"
#include "vorn/actions/comms_session_watcher_enabler.h"
#include "vorn/actions/provider.h"
#include "vorn/actions/webcollab_enabler.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/sessions/session_manager_base.h"

#include <QMetaEnum>

namespace Vorn {
namespace Actions {

namespace {

QList<int> everyNamedId()
{
    const QMetaEnum ids = QMetaEnum::fromType<Action::Id>();
    QList<int> result;
    for (int i = 0; i < ids.keyCount(); ++i)
        if (ids.value(i) != Action::NoAction && !result.contains(ids.value(i)))
            result.append(ids.value(i));
    return result;
}

} // namespace

// The contacts manager is for the contact sources; the providers of this layer do not read it.
ActionsProviderFactory::ActionsProviderFactory(Sessions::SessionManagerBase* session,
    const Utils::SharedPointer<Contacts::Contacts>& /*contacts*/, QObject* parent)
    : QObject(parent)
    , m_Session(session)
    , m_Offered(everyNamedId())
    , m_Webcollab(new WebcollabEnabler(this))
{
    if (Controllers::CommsSessionController* controller = session ? session->getCommsSessionController() : nullptr)
        m_CommsSessionWatcher = new CommsSessionWatcherEnabler(controller, this);
}

Sessions::SessionManagerBase* ActionsProviderFactory::getSession() const
{
    return m_Session;
}

Provider* ActionsProviderFactory::createActionsProvider(QObject* parent, bool /*flag*/) const
{
    auto* provider = new Provider(m_Offered, parent);
    QPointer<Controllers::CommsSessionController> controller
        = m_Session ? m_Session->getCommsSessionController() : nullptr;
    provider->setConfirmationQuery([controller](int id) { return controller && controller->needsConfirmation(id); });
    return provider;
}

} // namespace Actions
} // namespace Vorn
