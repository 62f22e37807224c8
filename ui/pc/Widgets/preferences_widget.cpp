/*
 * Sets up the form once, in the constructor, and leaves the options to handlers that are each
 * given the form and this widget. The session decides which handlers exist: without one, those for
 * team telephony and add-ins are left out, while the confirmations handler is created either way
 * and receives the null session.
 */
#include "Widgets/preferences_widget.h"

#include "Preferences/addins_handler.h"
#include "Preferences/blf_handler.h"
#include "Preferences/confirmations_handler.h"
#include "Preferences/general_settings_handler.h"
#include "Preferences/language_handler.h"
#include "Preferences/logging_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

namespace Widgets {

PreferencesWidget::PreferencesWidget(Vorn::Sessions::SessionManagerBase* session, const Translators& translators,
    int tab, QAbstractItemModel* addinsModel, QWidget* parent)
    : Utils::HelpInterface(parent)
    , m_AddinsModel(addinsModel)
{
    Q_UNUSED(tab)
    setObjectName(QStringLiteral("preferencesWidget"));
    // The handlers take the form's address, so its widgets have to exist before the first of them
    // is created.
    m_Form.setupUi(this);

    // Signed in or not, in the order they save.
    new Preferences::GeneralSettingsHandler(&m_Form, this);
    new Preferences::LanguageHandler(translators, &m_Form, this);
    new Preferences::LoggingHandler(&m_Form, this);

    if (session) {
        // Team telephony, with a call controller and someone monitored.
        if (session->getCallController()) {
            if (Preferences::BlfHandler::isTeamTelephonyOn(session)) {
                auto* blf = new Preferences::BlfHandler(&m_Form, this);
                // Qt calls slots in the order they were connected, so the place of this line
                // decides when this handler saves.
                if (!connect(this, &PreferencesWidget::saveSettings, blf, &Preferences::BlfHandler::saveSettings))
                    ZU_LOG_ERROR << "___connect4_check___"
                                 << " failed";
            } else {
                m_Form.teamTelephonyOptionsBox->hide();
            }
        }
        new Preferences::AddinsHandler(&m_Form, this);
    }
    new Preferences::ConfirmationsHandler(&m_Form, session, this);
}

PreferencesWidget::~PreferencesWidget() = default;

} // namespace Widgets
