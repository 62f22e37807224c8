/*
 * Binds the two logging check boxes to their stored settings. The constructor loads the settings
 * into the boxes and links this object's signals to the application; changed() keeps the pair
 * consistent while the user edits; saveSettings() writes both and signals only a value that
 * differs from the one last loaded or saved. The two buttons bypass saving: their clicks go
 * straight to linked signals.
 */
#include "Preferences/logging_handler.h"

#include "Preferences/application_link.h"
#include "Preferences/connect_save.h"
#include "Preferences/ui_preferences_form.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

namespace Preferences {

using Vorn::SettingsCatalogue;

LoggingHandler::LoggingHandler(Ui_preferencesForm* form, QObject* parent)
    : QObject(parent)
    , m_Form(form)
    , m_BasicLogging(Vorn::readSetting(SettingsCatalogue::LoggingEnabled)
          || Vorn::readSetting(SettingsCatalogue::XmppLoggingEnabled))
    , m_AdvancedLogging(Vorn::readSetting(SettingsCatalogue::AdvancedLoggingEnabled))
{
    connectSave(this, parent);

    ApplicationLink::connect(this, SIGNAL(enableBasicLogging(bool)), SLOT(enableBasicLogging(bool)));
    ApplicationLink::connect(this, SIGNAL(enableAdvancedLogging(bool)), SLOT(enableAdvancedLogging(bool)));
    ApplicationLink::connect(this, SIGNAL(clearLogs()), SLOT(deleteLogFiles()));
    ApplicationLink::connect(this, SIGNAL(openLogFolder()), SLOT(openLogFolder()));

    // Set before the connections below, so loading the stored values does not run changed() and
    // enable saving.
    m_Form->enableBasicLogging->setChecked(m_BasicLogging);
    m_Form->enableAdvancedLogging->setChecked(m_AdvancedLogging);
    ZU_CONNECT(m_Form->enableBasicLogging, &QCheckBox::stateChanged, this, &LoggingHandler::changed);
    ZU_CONNECT(m_Form->enableAdvancedLogging, &QCheckBox::stateChanged, this, &LoggingHandler::changed);
    ZU_CONNECT(m_Form->clearLogs, &QPushButton::clicked, this, &LoggingHandler::clearLogs);
    ZU_CONNECT(m_Form->openLogFolder, &QPushButton::clicked, this, &LoggingHandler::openLogFolder);
}

// Setting the other box emits its stateChanged and so enters changed() a second time, with that
// box as sender(); by then the pair agrees and the inner call only emits enableSave. With both on,
// clearing basic clears advanced; with both off, ticking advanced ticks basic.
void LoggingHandler::changed()
{
    QCheckBox* basic = m_Form->enableBasicLogging;
    QCheckBox* advanced = m_Form->enableAdvancedLogging;
    // Advanced logging writes into the basic log: the two boxes follow each other.
    if (!basic->isChecked() && advanced->isChecked()) {
        if (sender() == basic)
            advanced->setChecked(false);
        else if (sender() == advanced)
            basic->setChecked(true);
    }
    emit enableSave(true);
}

void LoggingHandler::saveSettings()
{
    const bool basic = m_Form->enableBasicLogging->isChecked();
    Vorn::writeSetting(SettingsCatalogue::LoggingEnabled, basic);
    Vorn::writeSetting(SettingsCatalogue::XmppLoggingEnabled, basic);
    if (basic != m_BasicLogging) {
        m_BasicLogging = basic;
        emit enableBasicLogging(basic);
    }

    const bool advanced = m_Form->enableAdvancedLogging->isChecked();
    Vorn::writeSetting(SettingsCatalogue::AdvancedLoggingEnabled, advanced);
    if (advanced != m_AdvancedLogging) {
        m_AdvancedLogging = advanced;
        emit enableAdvancedLogging(advanced);
    }
}

} // namespace Preferences
