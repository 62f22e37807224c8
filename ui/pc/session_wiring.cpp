/*
 * Connects a session's parts to objects that belong to the application: the menu actions, the
 * tray, the history database, the client and the add-ins controller. The functions keep no state
 * and work only on what they are passed. A part that is absent is skipped, and in places null is
 * passed on deliberately so that a receiver does not keep an earlier session's object.
 */
#include "session_wiring.h"

#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/actions/aggregation_enabler.h"
#include "Utils/presence/presence_helper.h"
#include "tray.h"
#include "vorn/api_provider/addins_interface.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/controllers/chat_endpoint.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/databases/comms.h"
#include "vorn/presence/location_service.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QDir>

namespace SessionWiring {

using Vorn::Sessions::SessionManagerBase;

// The configuration is applied before the actions are marked active, so they turn active with this
// session's settings in place.
void applyToMenuActions(
    Providers::MenuActionProvider& actions, SessionManagerBase* session, Providers::Factory* factory)
{
    actions.applySessionConfiguration(session);
    actions.applyContactListConfiguration(session);
    actions.setSessionActive(true);
    actions.setActionsProviderFactory(factory);
}

void bindCallSettingsAction(Providers::Factory* factory, QAction* callSettings)
{
    // Without a factory, an enabler or the action itself, the action stays as it is.
    Utils::AggregationEnabler* offer = factory ? factory->aggregationEnabler() : nullptr;
    if (offer && callSettings)
        offer->bindAction(callSettings, Utils::AggregationEnabler::BindEnabled);
}

void openCommsDatabase(const SessionManagerBase& session, Vorn::Databases::Comms& database, const QDir& userDir)
{
    // The history records calls: a session without a call engine keeps none.
    using ConfigId = Vorn::Configuration::Id;
    // The database outlives the session, so it may still be open from an earlier one. With history
    // on and a call engine present it is opened on comms.db in the user's directory; otherwise an
    // open one is reset, so this session does not write to it.
    if (Vorn::Configuration::flag(session.getConfig(), ConfigId::LocalCommsHistory) && session.getCallController())
        database.Initialize(userDir.filePath(QStringLiteral("comms.db")));
    else if (database.isOpen())
        database.reset();
    // None while it is closed.
    Vorn::Databases::Comms* history = database.isOpen() ? &database : nullptr;
    // Null is passed on too, so neither controller holds a database that is closed. That includes
    // the case where Initialize did not open it.
    if (Vorn::Controllers::ChatEndpoint* chats = session.getChatEndpoint())
        chats->setCommsDb(history);
    if (Vorn::Controllers::FtController* transfers = session.getFtController())
        transfers->setCommsDb(history);
}

void connectPresence(Providers::Factory* factory, SessionManagerBase* session, Providers::MenuActionProvider& actions,
    Tray* tray, Vorn::Client& client)
{
    Utils::PresenceHelper* helper = factory ? factory->presenceHelper() : nullptr;
    // Null is set on purpose when there is no helper, which clears a menu set for an earlier
    // session.
    actions.setAvailabilityMenu(helper ? helper->menu() : nullptr);
    if (helper && tray)
        tray->addMenu(helper->menu());
    Vorn::Presence::LocationService* location = session ? session->getLocationService() : nullptr;
    if (!location)
        return;
    using Vorn::Presence::LocationService;
    // Connected before the helper is checked, so the location service is shut down with the
    // session even when there is no presence menu.
    ZU_CONNECT(&client, &Vorn::Client::sessionClosed, location, &LocationService::uninitialize);
    if (!helper)
        return;
    // Locations received by either route go to the helper, and the user's own change goes back
    // from the helper to the service.
    ZU_CONNECT(location, &LocationService::soapActionLocationReceived, helper,
        &Utils::PresenceHelper::cbSoapActionLocationReceived);
    ZU_CONNECT(
        location, &LocationService::pubsubLocationReceived, helper, &Utils::PresenceHelper::cbXmppLocationReceived);
    ZU_CONNECT(helper, &Utils::PresenceHelper::ownLocationChanged, location, &LocationService::ownLocationChanged);
}

void connectAddins(SessionManagerBase& session, Vorn::ApiProvider::Controller* controller)
{
    Vorn::ApiProvider::AddinsInterface* addins = session.getAddinsInterface();
    Vorn::Controllers::CommsSessionController* communications = session.getCommsSessionController();
    // All three objects and the configuration flag are needed; if one is missing, the add-ins get
    // neither the controller nor the call connection.
    if (!addins || !communications || !controller
        || !Vorn::Configuration::flag(session.getConfig(), Vorn::Configuration::Id::AddinsInterface))
        return;
    addins->setController(controller);
    // This connection makes the call. SessionScope may connect the same signal to the main window,
    // which only brings that window up.
    ZU_CONNECT(addins, &Vorn::ApiProvider::AddinsInterface::CreateCall, communications,
        &Vorn::Controllers::CommsSessionController::createCall);
}

} // namespace SessionWiring
