#pragma once

#include "Widgets/popup_window.h"

class QPushButton;

namespace Dialogs {

// A popup window with OK and Cancel under one content widget that edits settings. OK asks the
// content to save (saveSettings()) and closes; any other close asks it to undo what it started
// (cancelSettings()) and writes nothing. Escape closes it as Cancel does.
class SettingsEditor : public PopupWindow
{
    Q_OBJECT
public:
    explicit SettingsEditor(bool alwaysOnTop, QWidget* parent = nullptr);
    ~SettingsEditor() override;

    // Also wires the content's enableSave(bool), saveSettings(), cancelSettings() and
    // qualityDetectionEnabled() to the window, and puts the button row below it.
    void setContent(QWidget* content, int bottomSpacing = 0) override;

    QPushButton* okButton() const { return m_OkButton; }
    QPushButton* cancelButton() const { return m_CancelButton; }

signals:
    void qualityDetectionEnabled();
    void saveSettings();
    void cancelSettings();

public slots:
    void cbQualityDetectionEnabled();
    // OK stays enabled whatever the content says.
    void enableSave(bool enable);
    void okPressed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QWidget* m_Buttons;
    QPushButton* m_OkButton;
    QPushButton* m_CancelButton;
    bool m_Saved = false;
    bool m_Cancelled = false;
};

} // namespace Dialogs
