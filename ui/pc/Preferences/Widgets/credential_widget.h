#pragma once

#include "vorn/utils/credentials/credentials_data.h"
#include "vorn/utils/credentials/type.h"

#include <QString>
#include <QWidget>

#include <memory>

class QPushButton;
namespace Ui {
class credentialWidget;
}

namespace Preferences {
namespace Widgets {

// One credential type's row of the Credentials page: a user name and a password. The corporate
// directory's and web collaboration's rows are edited and saved on their own (Save); every other
// type only shows its user name.
class CredentialWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CredentialWidget(Vorn::Utils::Credentials::Type type, QWidget* parent = nullptr);
    ~CredentialWidget() override;

    Vorn::Utils::Credentials::Type credentialType() const { return m_Type; }
    // Shown, and kept as the stored value that edits are compared with.
    void setUsername(const QString& username);
    void setPassword(const QString& password);
    // Readies a row for showing: Save only where the type can be edited, Remove account never.
    void fixButtons();
    // The save did not go through: Save is as the fields allow again.
    void restoreSave();
    QPushButton* saveButton() const;
    // Whether the type is edited here.
    static bool isEditable(Vorn::Utils::Credentials::Type type);

signals:
    void changed();
    void saveCredentials(const Vorn::Utils::Credentials::CredentialsData& data);

public slots:
    void usernameEdited(const QString& username);
    void passwordEdited(const QString& password);
    void onClickedsaveCredentials();

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateSaveButton();
    void applyTitle();

    Vorn::Utils::Credentials::Type m_Type;
    std::unique_ptr<Ui::credentialWidget> m_Form;
    QString m_Username;
    QString m_Password;
};

} // namespace Widgets
} // namespace Preferences
