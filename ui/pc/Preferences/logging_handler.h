#pragma once

#include <QObject>

class Ui_preferencesForm;

namespace Preferences {

// The "Logging" group: basic and advanced logging (advanced never without basic), saved on OK and
// then announced; "Clear All Logs" and "Open Folder" act at once.
class LoggingHandler : public QObject
{
    Q_OBJECT
public:
    // Connects the signals below to the application's slots when it is the program's.
    LoggingHandler(Ui_preferencesForm* form, QObject* parent);

signals:
    void enableSave(bool enable);
    void enableBasicLogging(bool enable);
    void enableAdvancedLogging(bool enable);
    void clearLogs();
    void openLogFolder();

public slots:
    void saveSettings();
    void changed();

private:
    Ui_preferencesForm* m_Form;
    bool m_BasicLogging;
    bool m_AdvancedLogging;
};

} // namespace Preferences
