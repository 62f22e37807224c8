#include "Widgets/preferences_widget.h"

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
}

PreferencesWidget::~PreferencesWidget() = default;

} // namespace Widgets
