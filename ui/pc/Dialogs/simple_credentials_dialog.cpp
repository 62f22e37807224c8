/*
 * Asks for a user name and password in an application-modal window and delivers them with one
 * credentialsProvided signal. The buttons finish the inner dialog and also reach onClicked, which
 * notes whether OK was pressed and closes the window. The signal leaves from canClose, so the
 * fields are read only at that point; without a press of OK, two empty strings are sent.
 */
#include "Dialogs/simple_credentials_dialog.h"

#include "zu/core/logging/logging.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Dialogs {

namespace {

// The field labels are looked up under the context "credentialsDialog", while the buttons use tr()
// and so the class's own context. Moving a text from one to the other loses its translation.
QString formText(const char* text)
{
    return QCoreApplication::translate("credentialsDialog", text);
}

} // namespace

SimpleCredentialsDialog::SimpleCredentialsDialog(
    const QString& title, const QString& text, const QString& username, const QString& password, bool alwaysOnTop)
    : PopupWindow(alwaysOnTop, nullptr)
{
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setCanMinimize(false);
    setCanMaximize(false);
    setResizable(false);

    // No parent: the popup's layout takes it in.
    m_Dialog = new QDialog();
    buildForm();
    retranslate();
    setTitle(title);
    m_TitleLabel->setText(text);
    m_UsernameEdit->setText(username);
    m_PasswordEdit->setText(password);
    setContent(m_Dialog);

    // Each button has two receivers, called in this order. Cancel rejects the inner dialog, which
    // already closes the window through the rejected connection below; onClicked then closes it
    // again, and m_Answered keeps the answer single. OK only finishes the inner dialog here, and
    // the window closes in onClicked, after m_Confirmed is set.
    ZU_CONNECT(m_OkButton, &QPushButton::clicked, m_Dialog, &QDialog::accept);
    ZU_CONNECT(m_CancelButton, &QPushButton::clicked, m_Dialog, &QDialog::reject);
    ZU_CONNECT(m_OkButton, &QPushButton::clicked, this, &SimpleCredentialsDialog::onClicked);
    ZU_CONNECT(m_CancelButton, &QPushButton::clicked, this, &SimpleCredentialsDialog::onClicked);
    // Escape rejects the inner dialog without a button: the window must not stay open empty.
    ZU_CONNECT(m_Dialog, &QDialog::rejected, this, &QWidget::close);
    ZU_CONNECT(m_UsernameEdit, &QLineEdit::returnPressed, m_PasswordEdit, [this] { m_PasswordEdit->setFocus(); });
    // Goes through click(), so Return runs the same two receivers as a press of OK with the mouse.
    ZU_CONNECT(m_PasswordEdit, &QLineEdit::returnPressed, m_OkButton, &QPushButton::click);

    adjustSize();
    resizeUpdate();
}

SimpleCredentialsDialog::~SimpleCredentialsDialog()
{
    // A deleted child takes itself off its parent, so the base destructor does not delete it
    // again. The labels, fields and buttons go with it.
    delete m_Dialog;
}

void SimpleCredentialsDialog::buildForm()
{
    m_Dialog->setObjectName(QStringLiteral("credentialsDialog"));
    m_Dialog->resize(333, 241);
    m_Dialog->setMinimumSize(333, 220);
    m_Dialog->setMaximumSize(400, 300);
    m_Dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* vertical = new QVBoxLayout(m_Dialog);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(5);
    vertical->setContentsMargins(10, 10, 10, 10);

    // The caller's explanation: its own text, never markup.
    m_TitleLabel = new QLabel(m_Dialog);
    m_TitleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_TitleLabel->setTextFormat(Qt::PlainText);
    m_TitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_TitleLabel->setWordWrap(true);
    vertical->addWidget(m_TitleLabel, 1);

    m_UsernameLabel = new QLabel(m_Dialog);
    m_UsernameLabel->setObjectName(QStringLiteral("usernameLabel"));
    vertical->addWidget(m_UsernameLabel);
    m_UsernameEdit = new QLineEdit(m_Dialog);
    m_UsernameEdit->setObjectName(QStringLiteral("usernameEdit"));
    vertical->addWidget(m_UsernameEdit);

    m_PasswordLabel = new QLabel(m_Dialog);
    m_PasswordLabel->setObjectName(QStringLiteral("passwordLabel"));
    vertical->addWidget(m_PasswordLabel);
    m_PasswordEdit = new QLineEdit(m_Dialog);
    m_PasswordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_PasswordEdit->setEchoMode(QLineEdit::Password);
    vertical->addWidget(m_PasswordEdit);

    auto* horizontal = new QHBoxLayout();
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    horizontal->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_OkButton = new QPushButton(m_Dialog);
    m_OkButton->setObjectName(QStringLiteral("okButton"));
    m_CancelButton = new QPushButton(m_Dialog);
    m_CancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Return belongs to the fields: in the user name it moves on, only in the password it confirms.
    for (QPushButton* button : {m_OkButton, m_CancelButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        horizontal->addWidget(button);
    }
    horizontal->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vertical->addLayout(horizontal);
}

void SimpleCredentialsDialog::retranslate()
{
    m_UsernameLabel->setText(formText("Username"));
    m_PasswordLabel->setText(formText("Password"));
    m_OkButton->setText(tr("OK"));
    m_CancelButton->setText(tr("Cancel"));
}

void SimpleCredentialsDialog::onClicked()
{
    // sender() is set only while a signal is calling this slot; a direct call would find null and
    // count as Cancel. The result must be stored before close(), because canClose reads it.
    m_Confirmed = sender() == m_OkButton;
    close();
}

bool SimpleCredentialsDialog::canClose()
{
    if (!m_Answered) {
        // Set before the signal, so a receiver that makes the window close again gets no second
        // answer.
        m_Answered = true;
        if (m_Confirmed)
            emit credentialsProvided(m_UsernameEdit->text(), m_PasswordEdit->text());
        else
            emit credentialsProvided(QString(), QString());
    }
    // Closing is never refused, whatever the fields hold; checking the input is left to the
    // receiver of the signal.
    return true;
}

} // namespace Dialogs
