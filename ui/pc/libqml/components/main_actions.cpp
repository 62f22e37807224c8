#include "libqml/components/main_actions.h"

#include "Models/dialpad_buttons_model.h"
#include "Providers/factory.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "zu/core/logging/logging.h"

namespace QML {

namespace {

using ActionId = Vorn::Actions::Action;

// Accepted by the main actions provider.
const QList<int> MainActionIds = {ActionId::Chat, ActionId::Call, ActionId::CallFromPhone, ActionId::VideoCall,
    ActionId::ViewProfile, ActionId::EditProfile};

} // namespace

MainActions::MainActions(Providers::Factory* factory, Vorn::Actions::ContactSourceComposite* contacts, QObject* parent)
    : QObject(parent)
{
    if (factory) {
        // A child of the window, beside this object.
        m_Provider = factory->createActionsProvider(parent, true);
        m_Provider->setAcceptedActions(MainActionIds, true);
        m_Provider->setActionSource(contacts);
        // What a triggered action starts belongs to the communications-session controller, which
        // receives the factory's own connection to the provider; connected after it, whoever clears
        // the typed address hears of it once the request has taken it.
        ZU_CONNECT(m_Provider, &Vorn::Actions::Provider::actionTriggered, this,
            [this](Vorn::Actions::ActionData& data, Vorn::Actions::Source&) {
                if (Vorn::Actions::Action::isCommunicationAction(data.getId()))
                    emit communicationStarted();
            });
    }
    m_DialpadButtons = new Models::DialpadButtonsModel(this);
    m_DialpadButtons->setSourceModel(m_Provider);
    m_DialpadButtons->sort(0, Qt::AscendingOrder);
}

QAbstractItemModel* MainActions::dialpadButtons() const
{
    return m_DialpadButtons;
}

void MainActions::setDefaultAction(Vorn::Actions::Action::Id action)
{
    if (m_Provider)
        m_Provider->setDefaultAction(action);
}

void MainActions::triggerDefaultAction()
{
    if (m_Provider)
        m_Provider->triggerDefaultAction();
}

} // namespace QML
