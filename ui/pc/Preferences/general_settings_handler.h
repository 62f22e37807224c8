#pragma once

#include <QObject>

class Ui_preferencesForm;

namespace Preferences {

// The "Log In" group: automatic sign-in and starting the program with the desktop session.
class GeneralSettingsHandler : public QObject
{
    Q_OBJECT
public:
    GeneralSettingsHandler(Ui_preferencesForm* form, QObject* parent);

    // The name of the program's autostart entry.
    static QString autostartName();

signals:
    void enableSave(bool enable);

public slots:
    void saveSettings();
    void changed();

private:
    Ui_preferencesForm* m_Form;
};

} // namespace Preferences
