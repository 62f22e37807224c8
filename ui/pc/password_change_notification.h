#pragma once

#include "Widgets/popup_window.h"
#include "vorn/ivq/ivq_error_info.h"
#include "vorn/utils/credentials/user_credentials.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace Dialogs {

// Tells the user that the service-interface password expires soon or has expired, takes the old
// password and the new one twice, and reports the server's answer. It only asks: the change goes
// out through sendCredentials(), the answer comes back through passwordChangeResult(), and on
// success saveCredentials() hands back the credentials with the new password.
class PasswordChangeNotification : public PopupWindow
{
    Q_OBJECT
public:
    enum State {
        Notice = 0,
        Input = 1,
        Sending = 2,
        Result = 3,
    };

    PasswordChangeNotification(
        const Vorn::Utils::Credentials::UserCredentials& credentials, int credentialType, bool alwaysOnTop);
    ~PasswordChangeNotification() override;

    // The text, then the notice (one OK leads to the input form); shown forward, without taking
    // the keyboard from the window the user types in.
    void showNotice(const QString& text);
    // The text and the input form at once; shown as the notice.
    void showInput(const QString& text);

    int state() const { return m_State; }

signals:
    void saveCredentials(Vorn::Utils::Credentials::UserCredentials credentials);
    void sendCredentials(QString oldp, QString newp);

public slots:
    void passwordChangeResult(bool succeeded, Vorn::Ivq::IvqErrorInfo error);
    void okClicked();

private:
    void buildForm();
    void setState(State state);
    // 333 wide (or the frame's least width) and height high.
    void resizeTo(int height);
    void showWithText(const QString& text, State state);
    // Marks the field the user must correct: its warning label shows and its border turns red.
    void markWrong(QLabel* warning, QLineEdit* field, QLabel* otherWarning, QLineEdit* otherField);

    Vorn::Utils::Credentials::UserCredentials m_Credentials;
    Vorn::Utils::Credentials::Type m_Type;
    State m_State = Notice;
    QWidget* m_Content = nullptr;
    QVBoxLayout* m_Layout = nullptr;
    QLabel* m_TextLabel = nullptr;
    QWidget* m_InputWidget = nullptr;
    QLabel* m_WarningLabel1 = nullptr;
    QLabel* m_WarningLabel2 = nullptr;
    QLineEdit* m_OldPassEdit = nullptr;
    QLineEdit* m_NewPassEdit = nullptr;
    QLineEdit* m_NewPassEdit2 = nullptr;
    QDialogButtonBox* m_Buttons = nullptr;
};

} // namespace Dialogs
