/*
 * Ties each check box of the group to its boolean setting through one table, switches(). The
 * constructor walks it to fill the boxes from the store and saveSettings() walks it to write them
 * back, so a further switch needs only a row there.
 */
#include "Preferences/blf_handler.h"

#include "Preferences/ui_preferences_form.h"
#include "vorn/settings/settings_catalogue.h"

namespace Preferences {

using Vorn::SettingsCatalogue;

BlfHandler::BlfHandler(Ui_preferencesForm* form, QObject* parent)
    : QObject(parent)
    , m_Form(form)
{
    for (const Switch& each : switches())
        each.box->setChecked(Vorn::readSetting(*each.key));
}

QList<BlfHandler::Switch> BlfHandler::switches() const
{
    return {
        {&SettingsCatalogue::ShowTeamTelephonyWindow, m_Form->showTeamTelephonyWindow},
        {&SettingsCatalogue::TeamTelephonyAlwaysOnTop, m_Form->teamTelephonyWindowAlwaysOnTop},
        {&SettingsCatalogue::OpenTeamTelephonyWhenRings, m_Form->openTeamTelephonyWindowWhenLineRings},
        {&SettingsCatalogue::BringTeamTelephonyToFront, m_Form->bringTeamTelephonyWindowToFrontWhenRings},
        {&SettingsCatalogue::ConfirmCloseTeamTelephony, m_Form->closeTeamTelephonyWindow},
        {&SettingsCatalogue::PlayTeamTelephonyAlert, m_Form->playTeamTelephonyAlert},
    };
}

// Writes every switch, changed or not, straight from its box; no copy is held in between.
void BlfHandler::saveSettings()
{
    for (const Switch& each : switches())
        Vorn::writeSetting(*each.key, each.box->isChecked());
}

} // namespace Preferences
