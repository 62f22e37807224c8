/*
 * Builds the web-button handler and the helper on top of it if the configuration has the feature
 * on, and passes the helper's link clicks on as its own signal. Otherwise both pointers stay null.
 */
#include "libqml/components/web_button_page.h"

#include "Utils/web_services/web_button_ui_helper.h"
#include "vorn/configuration/config.h"
#include "vorn/services/web_button_handler.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

namespace QML {

WebButtonPage::WebButtonPage(Vorn::Sessions::SessionManagerBase* session, const Vorn::Configuration::Config* config,
    Vorn::Contacts::Contacts* contacts, QObject* parent)
    : QObject(parent)
{
    if (!Vorn::Configuration::flag(config, Vorn::Configuration::Id::WebButton))
        return;
    m_Handler = new Vorn::Services::WebButtonHandler(session, config, contacts, QStringLiteral("en"), this);
    // Replaces the "en" the handler was made with by the stored language, before the helper gets
    // the handler.
    followLanguage();
    m_UiHelper = new Utils::WebButtonUiHelper(m_Handler, this);
    ZU_CONNECT(m_UiHelper, &Utils::WebButtonUiHelper::zarnLinkClicked, this, &WebButtonPage::zarnLinkClicked);
}

void WebButtonPage::followLanguage()
{
    // May be called without a handler, and then does nothing.
    if (m_Handler)
        m_Handler->setActiveLanguage(Vorn::readSetting(Vorn::SettingsCatalogue::ActiveLanguage, QStringLiteral("en")));
}

} // namespace QML
