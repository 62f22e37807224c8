#include "vorn/actions/actions_provider_factory.h"

#include "vorn/actions/action.h"
#include "vorn/actions/comms_session_watcher_enabler.h"
#include "vorn/actions/offered_actions.h"
#include "vorn/actions/provider.h"
#include "vorn/actions/webcollab_enabler.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/sessions/session_manager_base.h"

namespace Vorn {
namespace Actions {

// The contacts manager is for the contact sources; the providers of this layer do not read it.
ActionsProviderFactory::ActionsProviderFactory(Sessions::SessionManagerBase* session,
    const Utils::SharedPointer<Contacts::Contacts>& /*contacts*/, QObject* parent)
    : QObject(parent)
    , m_Session(session)
    , m_Offered(session ? offeredActions(session->getConfig()) : everyActionId())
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

void ActionsProviderFactory::routeTriggers(Provider* provider) const
{
    // One receiver, so that the order is this one. A receiver may delete the provider; the
    // controller then hears nothing, as a later receiver of a deleted sender would not.
    QPointer<Controllers::CommsSessionController> controller
        = m_Session ? m_Session->getCommsSessionController() : nullptr;
    QPointer<ActionsProviderFactory> self(const_cast<ActionsProviderFactory*>(this));
    QPointer<Provider> alive(provider);
    connect(
        provider, &Provider::actionTriggered, provider, [self, alive, controller](ActionData& data, Source& source) {
            if (self)
                self->onActionTriggered(data, source);
            if (alive && controller)
                controller->actionTriggered(data, source);
        });
}

void ActionsProviderFactory::onActionTriggered(ActionData& /*data*/, Source& /*source*/) { }

} // namespace Actions
} // namespace Vorn
