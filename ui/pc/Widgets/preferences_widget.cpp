#include "Widgets/preferences_widget.h"

#include "Preferences/credentials_handler.h"

namespace Widgets {

PreferencesWidget::PreferencesWidget(Vorn::Sessions::SessionManagerBase* session, const Translators& translators,
    int tab, QAbstractItemModel* addinsModel, QWidget* parent)
    : Utils::HelpInterface(parent)
    , m_AddinsModel(addinsModel)
{
    Q_UNUSED(session)
    Q_UNUSED(translators)
    Q_UNUSED(tab)
    setObjectName(QStringLiteral("preferencesWidget"));
    m_Form.setupUi(this);
    // Signed in: the credentials page.
    if (session)
        new Preferences::CredentialsHandler(&m_Form, session, this);
}

PreferencesWidget::~PreferencesWidget() = default;

} // namespace Widgets
