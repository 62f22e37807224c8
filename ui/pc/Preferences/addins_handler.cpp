/*
 * Carries the add-in settings from the store to the form and back by way of three members.
 * cancelSettings() reads the store into them and setWidgetStates() shows them, so undoing edits on
 * screen takes both calls in that order. The toggle slots copy the user's choice into the members
 * and ask for Save to be enabled; saveSettings() writes the members out.
 */
#include "Preferences/addins_handler.h"

#include "Preferences/connect_save.h"
#include "Preferences/ui_preferences_form.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

namespace Preferences {

using Vorn::SettingsCatalogue;

const char* const AddinsHandler::AllowAllConnectors = "all";
const char* const AddinsHandler::FirstPartyConnectors = "first-party";

AddinsHandler::AddinsHandler(Ui_preferencesForm* form, QObject* parent)
    : QObject(parent)
    , m_Form(form)
{
    // Members first, then widgets, and the signals only after both: filling the form must not
    // count as an edit.
    cancelSettings();
    setWidgetStates();

    connectSave(this, parent);
    ZU_CONNECT(m_Form->enableAPIProvider, &QCheckBox::toggled, this, &AddinsHandler::allowThirdPartyChanged);
    ZU_CONNECT(
        m_Form->apiAccessConfirmation, &QCheckBox::toggled, this, &AddinsHandler::automaticallyAcceptIncomingChanged);
    ZU_CONNECT(
        m_Form->apiAcceptByDefault, &QRadioButton::toggled, this, &AddinsHandler::acceptIncomingByDefaultChanged);
}

void AddinsHandler::changed()
{
    emit enableSave(true);
}

void AddinsHandler::cancelSettings()
{
    // Only the exact text "all" allows third parties; any other stored value reads as first-party,
    // and the next save writes it so.
    m_AllowThirdParty
        = Vorn::readSetting(SettingsCatalogue::ApiProviderAllowConnectors) == QLatin1String(AllowAllConnectors);
    m_NoConfirmation = Vorn::readSetting(SettingsCatalogue::ApiConnectionNoConfirmation);
    m_AcceptByDefault = Vorn::readSetting(SettingsCatalogue::ApiConnectionAcceptByDefault);
}

void AddinsHandler::setWidgetStates()
{
    m_Form->enableAPIProvider->setChecked(m_AllowThirdParty);
    m_Form->apiAccessConfirmation->setChecked(m_NoConfirmation);
    m_Form->apiAcceptByDefault->setChecked(m_AcceptByDefault);
    m_Form->apiRejectByDefault->setChecked(!m_AcceptByDefault);
    // The choice between accept and reject matters only when requests are answered without asking.
    m_Form->apiAcceptByDefault->setEnabled(m_NoConfirmation);
    m_Form->apiRejectByDefault->setEnabled(m_NoConfirmation);
}

void AddinsHandler::allowThirdPartyChanged(bool state)
{
    // An equal value means setWidgetStates() moved the box, not the user, so Save stays as it is.
    if (state == m_AllowThirdParty)
        return;
    m_AllowThirdParty = state;
    changed();
}

void AddinsHandler::automaticallyAcceptIncomingChanged(bool state)
{
    if (state == m_NoConfirmation)
        return;
    m_NoConfirmation = state;
    m_Form->apiAcceptByDefault->setEnabled(state);
    m_Form->apiRejectByDefault->setEnabled(state);
    changed();
}

void AddinsHandler::acceptIncomingByDefaultChanged(bool state)
{
    if (state == m_AcceptByDefault)
        return;
    m_AcceptByDefault = state;
    changed();
}

void AddinsHandler::saveSettings()
{
    Vorn::writeSetting(SettingsCatalogue::ApiProviderAllowConnectors,
        QString::fromLatin1(m_AllowThirdParty ? AllowAllConnectors : FirstPartyConnectors));
    Vorn::writeSetting(SettingsCatalogue::ApiConnectionNoConfirmation, m_NoConfirmation);
    Vorn::writeSetting(SettingsCatalogue::ApiConnectionAcceptByDefault, m_AcceptByDefault);
}

} // namespace Preferences
