#pragma once

#include <QObject>

class Ui_preferencesForm;

namespace Preferences {

// The "Add-in Settings" group: whether third-party applications may connect, whether their
// requests are answered without asking and then accepted or rejected. The values live in members
// until OK; the connector list beside them acts at once.
class AddinsHandler : public QObject
{
    Q_OBJECT
public:
    static const char* const AllowAllConnectors; // "all"
    static const char* const FirstPartyConnectors; // "first-party"

    AddinsHandler(Ui_preferencesForm* form, QObject* parent);

signals:
    void enableSave(bool save);

public slots:
    void changed();
    void saveSettings();
    // Reloads the members from the store; the widgets stay as they are.
    void cancelSettings();
    void allowThirdPartyChanged(bool state);
    void automaticallyAcceptIncomingChanged(bool state);
    void acceptIncomingByDefaultChanged(bool state);
    void setWidgetStates();

private:
    Ui_preferencesForm* m_Form;
    bool m_AllowThirdParty = false;
    bool m_NoConfirmation = false;
    bool m_AcceptByDefault = false;
};

} // namespace Preferences
