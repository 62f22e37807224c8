/*
 * Makes C++ types known to QML under two module names and links in the compiled resources that
 * hold the scenes. registerComponentTypes runs its body once: a static flag ends later calls
 * before the resources or types are touched. It must have run before a scene that imports these
 * modules is loaded, or the import fails. Four types can be created in QML; the others are
 * registered so that scenes can name them and use instances handed over from C++.
 */
#include "libqml/components/component_qml_types.h"

#include "Models/field_data.h"
#include "Models/left_pane_buttons_model.h"
#include "libqml/components/call_settings_tab_detail.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "libqml/components/contact_card.h"
#include "libqml/components/login_window.h"
#include "libqml/components/view_share.h"
#include "libqml/components/view_share_dxv.h"
#include "libqml/components/voice_mail_video.h"
#include "libqml/utils/qml_type_registration.h"
#include "vorn/actions/action.h"
#include "vorn/api_provider/connector_data.h"
#include "vorn/backend/console_stream.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/security_classification_controller.h"
#include "vorn/controllers/tqa_location.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/data/message_data.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/chat_rooms_model.h"
#include "vorn/models/groups.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/models/timeline_entry_voice_mail.h"
#include "vorn/models/timeline_filter.h"
#include "vorn/presence/presence_data.h"
#include "vorn/services/presence_rules_handler.h"
#include "vorn/services/web_groups_model.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/webcollab/webcollab_base.h"

// The windows' scenes live in this layer's library; nothing else references a static library's resources.
static void initQmlResources()
{
    // The argument is the base name of the resource collection. The macro declares a function with
    // external linkage and so cannot be used inside a namespace, which is why this helper stands
    // outside QML. Without the call the linker may drop the resources of a static library, and
    // "qrc:/" URLs would not resolve.
    Q_INIT_RESOURCE(qml);
}

namespace QML {

void registerComponentTypes()
{
    using namespace Registration;
    // Static, so the flag outlives the call and is shared by all callers; a false answer from
    // firstRegistration ends a repeated call.
    static bool registered = false;
    if (!firstRegistration(registered))
        return;
    // Runs behind the same guard as the types, so a single call prepares both what a scene imports
    // and the scene file itself.
    initQmlResources();

    // Creatable.
    creatable<ViewShare>(Kalvos, "ViewShare");
    // A creatable type needs a constructor QML can call without arguments of its own; give one a
    // required argument and it has to move to the uncreatable group.
    creatable<ViewShareDxv>(Kalvos, "ViewShareDxv");
    // A location QML declares has no service behind it: every change of it is refused (changeFailed).
    creatable<Vorn::Controllers::TqaLocation>(Kalvos, "Location");
    // The module name is part of the contract with the scenes: a file that uses this type must
    // import Zelvana, and moving the type to Kalvos would break that import.
    creatable<VoiceMailVideo>(Zelvana, "VoiceMailVideo");

    // Uncreatable. The debug console reads the kinds of a stream's lines by key.
    uncreatable<Vorn::Backend::ConsoleStream>(Kalvos, "ConsoleStream", "ConsoleStream cannot be created from QML");
    // The last argument is the reason given when a scene tries to instantiate the type, so it
    // should name the type in words a scene's author recognises.
    uncreatable<CommunicationsWindow>(
        Kalvos, "CommunicationsWindow", "CommunicationsWindow cannot be created from QML");
    // The QML name is shorter than the class name: scenes must write CommsNotification, while the
    // reason text uses the C++ name.
    uncreatable<CommunicationNotification>(
        Kalvos, "CommsNotification", "CommunicationNotification cannot be created from QML");
    uncreatable<Utils::Actions::CommunicationsWindowMenuActions>(
        Kalvos, "CommunicationsWindowMenuActions", "CommunicationsWindowMenuActions cannot be created from QML");
    // A card needs its contacts, configuration and factory passed to its constructor, so C++ has
    // to build it.
    uncreatable<ContactCard>(Kalvos, "ContactCard", "ContactCard cannot be created from QML");
    uncreatable<Vorn::MediaEngine::CallBasePtr>(Kalvos, "Call", "Call cannot be created from QML");
    // The chat's messages, registered under the name the history selector reads its ages from.
    uncreatable<Vorn::Models::ChatModel>(Kalvos, "MessageModel", "MessageModel cannot be created from QML");
    uncreatable<Vorn::Actions::Action>(Kalvos, "Action", "Action cannot be created from QML");
    // A chat message is a value, not an object: QML reads its directions and states by key.
    enumerations<Vorn::Data::Message::Data>(Kalvos, "Message", "Message cannot be created from QML");
    uncreatable<Vorn::Presence::PresenceData>(Kalvos, "Presence", "Presence cannot be created from QML");
    // Scenes know Groups as GroupsModel; renaming the C++ class leaves them working as long as
    // this string stays.
    uncreatable<Vorn::Models::Groups>(Kalvos, "GroupsModel", "GroupsModel cannot be created from QML");
    uncreatable<Vorn::Webcollab::WebcollabBase>(Kalvos, "WebcollabBase", "WebcollabBase cannot be created from QML");
    uncreatable<Vorn::Controllers::SecurityClassificationController>(
        Kalvos, "SecurityClassificationController", "SecurityClassificationController cannot be created from QML");
    uncreatable<Vorn::Controllers::CommunicationSession>(
        Kalvos, "CommunicationSession", "CommunicationSession cannot be created from QML");
    uncreatable<LoginWindow>(Kalvos, "LoginWindow", "LoginWindow cannot be created from QML");
    uncreatable<Vorn::Models::ChatRoomsModel>(Kalvos, "ChatRoomsModel", "ChatRoomsModel cannot be created from QML");
    uncreatable<Vorn::Data::CommsSessionParticipant>(
        Kalvos, "CommsSessionParticipant", "CommsSessionParticipant cannot be created from QML");
    uncreatable<Models::LeftPaneButtonsModel>(
        Kalvos, "LeftPaneButtonsModel", "LeftPaneButtonsModel cannot be created from QML");
    uncreatable<Vorn::Models::TimelineEntry>(Kalvos, "TimelineEntry", "TimelineEntry cannot be created from QML");
    uncreatable<Vorn::Models::TimelineEntryVoiceMail>(
        Kalvos, "TimelineEntryVoiceMail", "TimelineEntryVoiceMail cannot be created from QML");
    uncreatable<Vorn::Models::TimelineFilter>(Kalvos, "TimelineFilter", "TimelineFilter cannot be created from QML");
    // Scenes name a contact card's fields through these keys; the card's saveField and trySyncing
    // take the same values as plain integers.
    enumerations<Models::FieldData>(Kalvos, "FieldData", "FieldData cannot be created from QML");
    uncreatable<Vorn::ApiProvider::ConnectorData>(Kalvos, "ConnectorData", "ConnectorData cannot be created from QML");
    // The interface is registered as plain "Contact", so scenes do not depend on which class
    // implements it.
    uncreatable<Vorn::Contacts::IContact>(Zelvana, "Contact", "Contact cannot be created from QML");
    uncreatable<Vorn::Sessions::SubSession>(Zelvana, "SubSession", "SubSession cannot be created from QML");
    uncreatable<Vorn::Services::WebGroupsModel>(Zelvana, "WebGroupsModel", "WebGroupsModel cannot be created from QML");
    uncreatable<Vorn::Services::PresenceRulesHandler>(
        Zelvana, "PresenceRulesHandler", "PresenceRulesHandler cannot be created from QML");
    uncreatable<CallSettingsTabDetail>(
        Kalvos, "CallSettingsTabDetail", "CallSettingsTabDetail cannot be created from QML");
}

} // namespace QML
