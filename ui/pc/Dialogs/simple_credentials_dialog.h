#pragma once

#include "Widgets/popup_window.h"

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Dialogs {

// Asks for a user name and a password (a proxy's credentials): the caller chooses the title and the
// explanation and pre-fills the fields, shows it without waiting, and hears the answer once, when the
// window closes: the two texts after OK, two empty strings otherwise. Application-modal; deletes
// itself when closed.
class SimpleCredentialsDialog : public PopupWindow
{
    Q_OBJECT
public:
    SimpleCredentialsDialog(
        const QString& title, const QString& text, const QString& username, const QString& password, bool alwaysOnTop);
    ~SimpleCredentialsDialog() override;

    bool canClose() override;

signals:
    void credentialsProvided(const QString& username, const QString& password);

public slots:
    void onClicked();

private:
    void buildForm();
    void retranslate();

    // Owned by the window: the popup's layout takes it in as the content.
    QDialog* m_Dialog = nullptr;
    QLabel* m_TitleLabel = nullptr;
    QLabel* m_UsernameLabel = nullptr;
    QLineEdit* m_UsernameEdit = nullptr;
    QLabel* m_PasswordLabel = nullptr;
    QLineEdit* m_PasswordEdit = nullptr;
    QPushButton* m_OkButton = nullptr;
    QPushButton* m_CancelButton = nullptr;
    bool m_Confirmed = false;
    bool m_Answered = false;
};

} // namespace Dialogs
