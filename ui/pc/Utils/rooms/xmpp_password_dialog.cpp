/*
 * Prompts for a chat room's password and turns the outcome into one signal, either the password or
 * a cancellation. The constructor has buildForm create the widgets, lets retranslate fill in their
 * texts and then connects them. OK, Cancel, canClose and the destructor all go through answer(),
 * where m_Answered lets the first call emit and silences the rest. That is why OK answers before
 * it closes the window.
 */
#include "Utils/rooms/xmpp_password_dialog.h"

#include "vorn/services/xmpp/xmpp_jid_validator.h"
#include "zu/core/logging/logging.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Utils {

namespace {

// The form's texts belong to the translation context "ChatroomPassword", not to that of this
// class, so tr() would not find their translations.
QString formText(const char* text)
{
    return QCoreApplication::translate("ChatroomPassword", text);
}

} // namespace

XmppPasswordDialog::XmppPasswordDialog(const QString& roomJid, int error, bool alwaysOnTop)
    : PopupWindow(alwaysOnTop, nullptr)
    , m_RoomJid(roomJid)
    , m_Error(error)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setCanMinimize(false);
    setCanMaximize(false);
    // buildForm creates the labels, the field and the buttons that the next lines use, so it has
    // to run before them.
    setContent(buildForm(), 0);
    retranslate();
    // Matches the empty field at the start; passwordEdited enables the button with the first
    // character.
    m_OkButton->setEnabled(false);
    m_PasswordEdit->setFocus();
    using Vorn::Services::Xmpp::XmppJidValidator;
    // A private group chat's address is a generated token: the user knows it by its kind.
    setTitle(
        XmppJidValidator::getRoomType(roomJid.section(QLatin1Char('@'), 0, 0)) == XmppJidValidator::PrivateGroupChat
            ? tr("Group Chat")
            : roomJid);
    setMinimumWidth(250);

    ZU_CONNECT(m_OkButton, &QPushButton::clicked, this, &XmppPasswordDialog::okClicked);
    ZU_CONNECT(m_CancelButton, &QPushButton::clicked, this, &XmppPasswordDialog::cancelClicked);
    ZU_CONNECT(m_PasswordEdit, &QLineEdit::returnPressed, this, &XmppPasswordDialog::okClicked);
    // textEdited reports edits by the user. Text set through setText would not switch the OK
    // button.
    ZU_CONNECT(m_PasswordEdit, &QLineEdit::textEdited, this, &XmppPasswordDialog::passwordEdited);
    adjustSize();
}

XmppPasswordDialog::~XmppPasswordDialog()
{
    // Deleted without being closed (the registry ending the session): the join is not left waiting.
    answer(false);
}

// Creates and names the widgets but leaves them without text; retranslate does that, at the start
// and after a language change.
QWidget* XmppPasswordDialog::buildForm()
{
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("ChatroomPassword"));
    form->resize(294, 147);
    auto* vertical = new QVBoxLayout(form);

    m_ErrorLabel = new QLabel(form);
    m_ErrorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_ErrorLabel->setTextFormat(Qt::PlainText);
    vertical->addWidget(m_ErrorLabel);
    vertical->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto* passwordLayout = new QFormLayout();
    passwordLayout->setObjectName(QStringLiteral("passwordLayout"));
    m_PasswordLabel = new QLabel(form);
    m_PasswordLabel->setObjectName(QStringLiteral("label"));
    m_PasswordEdit = new QLineEdit(form);
    m_PasswordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_PasswordEdit->setEchoMode(QLineEdit::Password);
    passwordLayout->addRow(m_PasswordLabel, m_PasswordEdit);
    vertical->addLayout(passwordLayout);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    // The expanding spacer takes up the free width and pushes the buttons to the end of the row.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_OkButton = new QPushButton(form);
    m_OkButton->setObjectName(QStringLiteral("okButton"));
    m_CancelButton = new QPushButton(form);
    m_CancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Return belongs to the password field, which refuses an empty password.
    for (QPushButton* button : {m_OkButton, m_CancelButton}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    vertical->addLayout(buttons);
    return form;
}

QString XmppPasswordDialog::errorText(int error)
{
    switch (error) {
    case 1:
        return tr("A password is required to enter this room");
    case 2:
        return tr("Incorrect password");
    default:
        return QString();
    }
}

void XmppPasswordDialog::retranslate()
{
    m_PasswordLabel->setText(formText("Password"));
    m_OkButton->setText(formText("OK"));
    m_CancelButton->setText(formText("Cancel"));
    // m_Error is kept for this line: the message is built anew from the number in the current
    // language.
    m_ErrorLabel->setText(errorText(m_Error));
}

void XmppPasswordDialog::changeEvent(QEvent* event)
{
    // The label is null until buildForm has run, and an event that comes earlier must not reach
    // retranslate, which uses the widgets unchecked.
    if (event->type() == QEvent::LanguageChange && m_ErrorLabel)
        retranslate();
    PopupWindow::changeEvent(event);
}

void XmppPasswordDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape is one more way of not answering.
    if (event->key() == Qt::Key_Escape) {
        close();
        // Keeps the base class from handling the same key again.
        return;
    }
    PopupWindow::keyPressEvent(event);
}

void XmppPasswordDialog::passwordEdited(const QString& pw)
{
    // Blanks count as a password; just an empty field disables the button.
    m_OkButton->setEnabled(!pw.isEmpty());
}

void XmppPasswordDialog::okClicked()
{
    // Return in the field leads here even while the OK button is disabled, so the empty password
    // has to be refused here as well.
    if (m_PasswordEdit->text().isEmpty())
        return;
    // Has to come before close(): a cancellation sent by canClose or the destructor would
    // otherwise be the one answer, and the password would be lost.
    answer(true);
    close();
}

void XmppPasswordDialog::cancelClicked()
{
    answer(false);
    close();
}

// More than a question: asking it sends the cancellation if no answer has gone out yet, and
// closing is then agreed to in each case.
bool XmppPasswordDialog::canClose()
{
    answer(false);
    return true;
}

void XmppPasswordDialog::answer(bool entered)
{
    if (m_Answered)
        return;
    // Set before the signal, because a receiver that closes the window comes back into this
    // method.
    m_Answered = true;
    if (entered)
        emit passwordEntered(m_RoomJid, m_PasswordEdit->text());
    else
        emit passwordEnterCanceled(m_RoomJid);
}

} // namespace Utils
