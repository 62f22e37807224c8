#pragma once

#include "vorn/settings/settings_catalogue.h"

#include <QList>
#include <QObject>

class QCheckBox;

class Ui_preferencesForm;

namespace Preferences {

// The "Team Telephony" group's six independent switches. The container connects its save to
// saveSettings() itself; there is nothing to undo.
class BlfHandler : public QObject
{
    Q_OBJECT
public:
    BlfHandler(Ui_preferencesForm* form, QObject* parent);

public slots:
    void saveSettings();

private:
    struct Switch
    {
        const Vorn::BoolSetting* key;
        QCheckBox* box;
    };
    QList<Switch> switches() const;

    Ui_preferencesForm* m_Form;
};

} // namespace Preferences
