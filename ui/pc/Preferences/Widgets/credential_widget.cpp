/*
 * Shows one credential's fields and decides when Save can be pressed. setUsername() and
 * setPassword() fill the fields and remember the values; typing then recomputes the Save button
 * and emits changed() when the text differs from the remembered value. A click turns Save off and
 * sends both fields out with saveCredentials(); restoreSave() brings the button back when that
 * save failed.
 */
#include "Preferences/Widgets/credential_widget.h"

#include "Utils/text/string_helper.h"
#include "zu/core/logging/logging.h"

#include "Preferences/Widgets/ui_credential_widget.h"

#include <QEvent>

namespace Preferences {
namespace Widgets {

using Vorn::Utils::Credentials::Type;

CredentialWidget::CredentialWidget(Type type, QWidget* parent)
    : QWidget(parent)
    , m_Type(type)
    , m_Form(std::make_unique<Ui::credentialWidget>())
{
    m_Form->setupUi(this);
    applyTitle();
    if (!isEditable(type)) {
        // Downloaded from the network: nothing to change here, and the password stays out of sight.
        m_Form->username->setReadOnly(true);
        m_Form->password->hide();
        m_Form->buttonSavePassword->hide();
    }
    m_Form->buttonSavePassword->setEnabled(false);
    // textEdited comes from the user's typing only, not from setText(), so filling the fields from
    // code neither emits changed() nor enables Save.
    ZU_CONNECT(m_Form->username, &QLineEdit::textEdited, this, &CredentialWidget::usernameEdited);
    ZU_CONNECT(m_Form->password, &QLineEdit::textEdited, this, &CredentialWidget::passwordEdited);
    ZU_CONNECT(m_Form->buttonSavePassword, &QPushButton::clicked, this, &CredentialWidget::onClickedsaveCredentials);
}

// Defined here, where the form class is complete: the unique_ptr has to delete it, and the header
// only declares it.
CredentialWidget::~CredentialWidget() = default;

bool CredentialWidget::isEditable(Type type)
{
    return type == Vorn::Utils::Credentials::LDAP || type == Vorn::Utils::Credentials::WebCollab;
}

void CredentialWidget::setUsername(const QString& username)
{
    m_Username = username;
    m_Form->username->setText(username);
    // setText() leaves the cursor at the end, which would show the tail of a name too long for the
    // field.
    m_Form->username->setCursorPosition(0);
}

void CredentialWidget::setPassword(const QString& password)
{
    m_Password = password;
    m_Form->password->setText(password);
}

void CredentialWidget::fixButtons()
{
    m_Form->buttonSavePassword->setVisible(isEditable(m_Type));
    m_Form->buttonRemoveAccount->hide();
}

void CredentialWidget::restoreSave()
{
    updateSaveButton();
}

QPushButton* CredentialWidget::saveButton() const
{
    return m_Form->buttonSavePassword;
}

void CredentialWidget::usernameEdited(const QString& username)
{
    updateSaveButton();
    if (username != m_Username)
        emit changed();
}

void CredentialWidget::passwordEdited(const QString& password)
{
    updateSaveButton();
    if (password != m_Password)
        emit changed();
}

void CredentialWidget::updateSaveButton()
{
    const bool hasUsername = !m_Form->username->text().isEmpty();
    const bool hasPassword = !m_Form->password->text().isEmpty();
    // Web collaboration's credentials may also be cleared.
    const bool cleared = m_Type == Vorn::Utils::Credentials::WebCollab && !hasUsername && !hasPassword;
    // For the directory a user name without a password keeps Save off. For web collaboration both
    // fields filled or both empty turn it on, one alone does not.
    m_Form->buttonSavePassword->setEnabled((hasUsername && hasPassword) || cleared);
}

void CredentialWidget::onClickedsaveCredentials()
{
    Vorn::Utils::Credentials::CredentialsData data;
    data.setUsername(m_Form->username->text());
    data.setPassword(m_Form->password->text());
    // Off before the signal goes out, so that a receiver calling restoreSave() while it handles
    // the signal has the last word.
    m_Form->buttonSavePassword->setEnabled(false);
    emit saveCredentials(data);
}

void CredentialWidget::applyTitle()
{
    m_Form->title->setText(Utils::StringHelper::credentialsTypeName(m_Type));
    m_Form->title->setVisible(!isEditable(m_Type));
}

void CredentialWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_Form->retranslateUi(this);
        // The title depends on the type, which the form does not know, so it is set after
        // retranslateUi().
        applyTitle();
    }
    QWidget::changeEvent(event);
}

} // namespace Widgets
} // namespace Preferences
