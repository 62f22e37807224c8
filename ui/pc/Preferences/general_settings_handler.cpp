/*
 * Shows automatic sign-in and autostart as two check boxes and writes both back on save. Automatic
 * sign-in is kept in the settings, while autostart is read from and written to the desktop's own
 * entry.
 */
#include "Preferences/general_settings_handler.h"

#include "Preferences/connect_save.h"
#include "Preferences/ui_preferences_form.h"
#include "os/autostart.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QCoreApplication>

namespace Preferences {

GeneralSettingsHandler::GeneralSettingsHandler(Ui_preferencesForm* form, QObject* parent)
    : QObject(parent)
    , m_Form(form)
{
    connectSave(this, parent);

    // Set before the change signal is connected, so filling the box does not enable saving; the
    // autostart box below follows the same order.
    m_Form->autoSignin->setChecked(Vorn::readSetting(Vorn::SettingsCatalogue::AutoLogin));
    if (!connect(m_Form->autoSignin, &QCheckBox::stateChanged, this, &GeneralSettingsHandler::changed))
        ZU_LOG_ERROR << "___connect3_check___"
                     << " failed";

    // The entry's command is not compared with this executable: saving rewrites it.
    m_Form->autoStart->setChecked(Os::Autostart::isEnabled(autostartName()));
    if (!connect(m_Form->autoStart, &QCheckBox::stateChanged, this, &GeneralSettingsHandler::changed))
        ZU_LOG_ERROR << "___connect3_check___"
                     << " failed";
}

// Reading, writing and removing the entry all go through this name, so an entry made under another
// application name is not found.
QString GeneralSettingsHandler::autostartName()
{
    return QCoreApplication::applicationName();
}

void GeneralSettingsHandler::saveSettings()
{
    Vorn::writeSetting(Vorn::SettingsCatalogue::AutoLogin, m_Form->autoSignin->isChecked());

    const bool start = m_Form->autoStart->isChecked();
    const bool written = start ? Os::Autostart::enable(autostartName(), QCoreApplication::applicationFilePath())
                               : Os::Autostart::disable(autostartName());
    // A failure is only logged; the sign-in choice above has been written by then.
    if (!written)
        ZU_LOG_ERROR << "Could not " << (start ? "write" : "remove") << " the autostart entry "
                     << Os::Autostart::filePath(autostartName());
}

void GeneralSettingsHandler::changed()
{
    emit enableSave(true);
}

} // namespace Preferences
