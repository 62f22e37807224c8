/*
 * Condenses a session's configuration flags, media engine and busy lamp into one plain value, from
 * which PreferencesWidget decides on its tabs and handlers. A null session gives the struct's
 * defaults.
 */
#include "Preferences/page_offer.h"

#include "vorn/configuration/config.h"
#include "vorn/configuration/config_id.h"
#include "vorn/contacts/blf_controller.h"
#include "vorn/contacts/contacts.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/sessions/session_manager_base.h"

namespace Preferences {

PageOffer PageOffer::of(const Vorn::Sessions::SessionManagerBase* session)
{
    PageOffer offer;
    if (!session)
        return offer;
    using Vorn::Configuration::Id;
    const Vorn::Configuration::Config* config = session->getConfig();
    offer.signedIn = true;
    offer.audioTab = Vorn::Configuration::flag(config, Id::AudioCalls);
    offer.videoTab = Vorn::Configuration::flag(config, Id::VideoCalls);
    offer.addinsInterface = Vorn::Configuration::flag(config, Id::AddinsInterface);
    // One of the three flags is enough to keep the tab. With only OutlookCalendar on, addinsTab is
    // true and addinsInterface false, so the tab stays while setupAddins() hides the groups for
    // managing add-ins.
    offer.addinsTab = offer.addinsInterface || Vorn::Configuration::flag(config, Id::OutlookCalendar)
        || Vorn::Configuration::flag(config, Id::OutlookContactSearch);
    offer.callController = session->getCallController();
    offer.audioHandler = offer.callController && offer.callController->GetMediaHandlerAudio();
    offer.videoHandler = offer.callController && offer.callController->GetMediaHandlerVideo();
    const Vorn::Contacts::BlfController* blf = session->getBlfController();
    offer.teamTelephony = blf && blf->isEnabled() && !blf->isMonitoredUserListEmpty(session->contactsManager());
    return offer;
}

} // namespace Preferences
