#include "Providers/factory.h"

#include "Providers/config_xml.h"
#include "Providers/profile_picture_helper.h"
#include "Utils/communications_window_manager.h"
#include "vorn/actions/provider.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"

namespace Providers {

Factory::Factory(Vorn::Sessions::SessionManagerBase* session,
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts, Utils::CommunicationsWindowManager* windowManager,
    Vorn::Controllers::FtController* ftController)
    : Vorn::Actions::ActionsProviderFactory(session, contacts, nullptr)
    , m_Contacts(contacts)
    , m_FtController(ftController)
    , m_WindowManager(windowManager)
    , m_ProfilePictureHelper(new ProfilePictureHelper(this))
    , m_ConfigXml(new ConfigXML(session ? session->getConfig() : nullptr, this))
{
}

Vorn::Actions::Provider* Factory::createActionsProvider(QObject* parent, bool flag) const
{
    return Vorn::Actions::ActionsProviderFactory::createActionsProvider(parent, flag);
}

bool Factory::isAlwaysOnTop() const
{
    if (Vorn::readSetting(Vorn::SettingsCatalogue::AlwaysOnTop))
        return true;
    return m_WindowManager && m_WindowManager->anyWindowAlwaysOnTop();
}

void Factory::showProfilePhotosTriggered(bool show)
{
    m_ProfilePictureHelper->setShowProfilePictures(show);
}

} // namespace Providers
