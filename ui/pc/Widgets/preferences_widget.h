#pragma once

#include "Preferences/ui_preferences_form.h"
#include "Utils/help_interface.h"

#include <QMap>
#include <QPointer>
#include <QTranslator>

class QAbstractItemModel;

namespace Vorn {
namespace Sessions {
class SessionManagerBase;
} // namespace Sessions
} // namespace Vorn

namespace Widgets {

// The preferences window's pages: owns the form and one handler per group of options.
class PreferencesWidget : public Utils::HelpInterface
{
    Q_OBJECT
public:
    using Translators = QMap<int, QPointer<QTranslator>>;

    // session is null when nobody is signed in.
    PreferencesWidget(Vorn::Sessions::SessionManagerBase* session, const Translators& translators, int tab,
        QAbstractItemModel* addinsModel, QWidget* parent = nullptr);
    ~PreferencesWidget() override;

    const Ui_preferencesForm& form() const { return m_Form; }

signals:
    void enableSave(bool enable);
    void saveSettings();
    void cancelSettings();
    void qualityDetectionEnabled();
    void languageChanged();

private:
    Ui_preferencesForm m_Form;
    QAbstractItemModel* m_AddinsModel;
};

} // namespace Widgets
