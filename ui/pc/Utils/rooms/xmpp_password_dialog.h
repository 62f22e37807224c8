#pragma once

#include "Widgets/popup_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace Utils {

// Asks for the password of a chat room whose join failed for want of one (error 1) or because
// the one given was wrong (error 2). It answers once: the password after OK, a cancellation
// when it goes any other way (Cancel, the close button, Escape, the end of the session).
// Deletes itself when closed.
class XmppPasswordDialog : public PopupWindow
{
    Q_OBJECT
public:
    XmppPasswordDialog(const QString& roomJid, int error, bool alwaysOnTop);
    ~XmppPasswordDialog() override;

    QString roomJid() const { return m_RoomJid; }
    // The text shown for a join error; empty for any other value.
    static QString errorText(int error);
    bool canClose() override;

signals:
    void passwordEnterCanceled(const QString& roomJid);
    void passwordEntered(const QString& roomJid, const QString& password);

public slots:
    void okClicked();
    void cancelClicked();
    void passwordEdited(const QString& pw);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildForm();
    void retranslate();
    // The one answer; later calls do nothing.
    void answer(bool entered);

    QString m_RoomJid;
    int m_Error;
    QLabel* m_ErrorLabel = nullptr;
    QLabel* m_PasswordLabel = nullptr;
    QLineEdit* m_PasswordEdit = nullptr;
    QPushButton* m_OkButton = nullptr;
    QPushButton* m_CancelButton = nullptr;
    bool m_Answered = false;
};

} // namespace Utils
