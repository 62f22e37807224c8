/*
 * Walks the user through a password change in one window with four states: notice, input, sending
 * and result. setState arranges the window for a state and okClicked moves it on; in the input
 * state it checks the fields and hands the old and new passwords out by sendCredentials. The
 * answer comes in through passwordChangeResult, which on success puts the new password into
 * m_Credentials and emits saveCredentials, and in either case shows the outcome. The fields keep
 * their text while hidden, and that last step reads the new password from there.
 */
#include "password_change_notification.h"

#include "Utils/windowing/quiet_show.h"
#include "Widgets/key_focus_style.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Dialogs {

namespace {

const char* const FormContext = "passwordChange";
const QString WrongBorder = QStringLiteral("QLineEdit {border: 2px solid red}");

// Uses a translation context of its own, while tr uses the class's; a text moved from one to the
// other would no longer find its translation.
QString formText(const char* text)
{
    return QCoreApplication::translate(FormContext, text);
}

QLabel* warningLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(formText("(Check Password)"), parent);
    label->setObjectName(name);
    QPalette palette = label->palette();
    // Both groups are set so that the label stays red when the window is not the active one.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, QColor(255, 0, 0));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    label->setPalette(palette);
    label->hide();
    return label;
}

QLineEdit* passwordEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

PasswordChangeNotification::PasswordChangeNotification(
    const Vorn::Utils::Credentials::UserCredentials& credentials, int credentialType, bool alwaysOnTop)
    : PopupWindow(alwaysOnTop, nullptr)
    , m_Credentials(credentials)
    , m_Type(Vorn::Utils::Credentials::Type(credentialType))
{
    setObjectName(QStringLiteral("passwordChangeNotification"));
    setWindowFlag(Qt::Window, true);
    // Not modal: it comes by itself, and would take every key from the window the user types in.
    setCanMinimize(false);
    setCanMaximize(false);
    setResizable(false);
    setTitle(tr("Password change notification"));
    // The order counts: buildForm needs m_Content as parent and creates the buttons and fields
    // connected below.
    m_Content = new QWidget(this);
    buildForm();
    setContent(m_Content, 0);

    connect(
        m_Buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &PasswordChangeNotification::okClicked);
    // Cancel emits neither sendCredentials nor saveCredentials, so the stored password stays as it
    // is.
    connect(m_Buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QWidget::close);
    // Return walks through the fields from the top and submits only in the last one.
    connect(m_OldPassEdit, &QLineEdit::returnPressed, m_NewPassEdit, [this] { m_NewPassEdit->setFocus(); });
    connect(m_NewPassEdit, &QLineEdit::returnPressed, m_NewPassEdit2, [this] { m_NewPassEdit2->setFocus(); });
    connect(m_NewPassEdit2, &QLineEdit::returnPressed, this, &PasswordChangeNotification::okClicked);
}

PasswordChangeNotification::~PasswordChangeNotification() = default;

// Fills the layout in the order spacer 0, text 1, input fields 2, buttons 3. setState counts on
// these positions when it puts the fields back at index 2, so a new row above them has to change
// that number too.
void PasswordChangeNotification::buildForm()
{
    m_Content->setObjectName(QStringLiteral("passwordChange"));
    m_Content->resize(333, 220);
    m_Content->setMinimumSize(333, 100);
    m_Content->setMaximumSize(400, 250);

    m_Layout = new QVBoxLayout(m_Content);
    m_Layout->setObjectName(QStringLiteral("verticalLayout"));
    m_Layout->setSpacing(5);
    m_Layout->setContentsMargins(10, 0, 10, 10);
    m_Layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_TextLabel = new QLabel(m_Content);
    m_TextLabel->setObjectName(QStringLiteral("textLabel"));
    m_TextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_TextLabel->setWordWrap(true);
    // The server's error text is shown as it came, never as markup.
    m_TextLabel->setTextFormat(Qt::PlainText);
    m_Layout->addWidget(m_TextLabel, 1);

    m_InputWidget = new QWidget(m_Content);
    m_InputWidget->setObjectName(QStringLiteral("inputWidget"));
    auto* inputLayout = new QVBoxLayout(m_InputWidget);
    inputLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    inputLayout->setSpacing(6);
    inputLayout->setContentsMargins(0, 0, 0, 0);

    auto* oldRow = new QHBoxLayout();
    oldRow->setObjectName(QStringLiteral("horizontalLayout1"));
    oldRow->addWidget(namedLabel(QStringLiteral("oldPassLabel"), formText("Old Password"), m_InputWidget));
    m_WarningLabel1 = warningLabel(QStringLiteral("warningLabel1"), m_InputWidget);
    oldRow->addWidget(m_WarningLabel1);
    inputLayout->addLayout(oldRow);
    m_OldPassEdit = passwordEdit(QStringLiteral("oldPassEdit"), m_InputWidget);
    inputLayout->addWidget(m_OldPassEdit);
    inputLayout->addWidget(namedLabel(QStringLiteral("newPassLabel"), formText("New Password"), m_InputWidget));
    m_NewPassEdit = passwordEdit(QStringLiteral("newPassEdit"), m_InputWidget);
    inputLayout->addWidget(m_NewPassEdit);
    auto* retypeRow = new QHBoxLayout();
    retypeRow->setObjectName(QStringLiteral("horizontalLayout2"));
    retypeRow->addWidget(namedLabel(QStringLiteral("newPassLabel2"), formText("Retype New Password"), m_InputWidget));
    m_WarningLabel2 = warningLabel(QStringLiteral("warningLabel2"), m_InputWidget);
    retypeRow->addWidget(m_WarningLabel2);
    inputLayout->addLayout(retypeRow);
    m_NewPassEdit2 = passwordEdit(QStringLiteral("newPassEdit2"), m_InputWidget);
    inputLayout->addWidget(m_NewPassEdit2);
    m_Layout->addWidget(m_InputWidget);

    m_Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, m_Content);
    m_Buttons->setObjectName(QStringLiteral("buttons"));
    // Named for what finds them: tests, and accessibility tools where the text changes by state.
    m_Buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    m_Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    // OK is the default button, which looks focused whether it has the keys or not.
    Widgets::KeyFocusStyle::applyToButtons(m_Content);
    m_Layout->addWidget(m_Buttons);
}

void PasswordChangeNotification::showNotice(const QString& text)
{
    showWithText(text, Notice);
}

void PasswordChangeNotification::showInput(const QString& text)
{
    showWithText(text, Input);
}

void PasswordChangeNotification::showWithText(const QString& text, State state)
{
    // Set before setState, which leaves the text alone for Notice and Input, the two states passed
    // here; Sending would replace it and Result would clear it.
    m_TextLabel->setText(text);
    setState(state);
    // The service tells of the expiry while the user may be typing elsewhere: the notice comes
    // forward, the keys stay where they go.
    Utils::showWithoutKeyboard(this);
}

void PasswordChangeNotification::setState(State state)
{
    QPushButton* ok = m_Buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = m_Buttons->button(QDialogButtonBox::Cancel);
    // Every state starts from the same base: both buttons enabled, Cancel visible, fields out,
    // height 200. A case then lists only its differences, and a button disabled by Sending or
    // hidden by Result does not stay so in the next state.
    ok->setEnabled(true);
    cancel->setEnabled(true);
    cancel->show();
    m_InputWidget->hide();
    m_Layout->removeWidget(m_InputWidget);
    resizeTo(200);
    m_State = state;
    switch (state) {
    case Notice:
        ok->setText(tr("Change Password"));
        break;
    case Input:
        ok->setText(tr("OK"));
        // With the fields removed the buttons have moved up to index 2, so inserting there puts
        // the fields back between the text and the buttons.
        m_Layout->insertWidget(2, m_InputWidget);
        m_InputWidget->show();
        resizeTo(230);
        break;
    case Sending:
        ok->setEnabled(false);
        cancel->setEnabled(false);
        m_TextLabel->setText(tr("Sending request, please wait..."));
        break;
    case Result:
        ok->setText(tr("Close"));
        cancel->hide();
        // The caller writes the outcome after setState returns; text set earlier would be lost
        // here.
        m_TextLabel->clear();
        break;
    }
}

// Takes the larger of two widths: a hint of 320 gives 333, a hint of 351 gives 351. It has to run
// again after a change in what is shown, since the hint depends on it: Input sizes the window
// twice, to 200 without the fields and to 230 with them.
void PasswordChangeNotification::resizeTo(int height)
{
    // The layouts' limits follow the fields shown or hidden just now, not those of the last showing.
    m_Layout->activate();
    if (layout())
        layout()->activate();
    // The popup's frame adds its margins to the form's minimum width of 333. The user cannot
    // resize the window; each state sets its size.
    setFixedSize(qMax(333, minimumSizeHint().width()), height);
}

// Marks one mistake at a time: marking one pair clears the other, so a corrected old password
// loses its red border when the retyped one turns out to differ.
void PasswordChangeNotification::markWrong(
    QLabel* warning, QLineEdit* field, QLabel* otherWarning, QLineEdit* otherField)
{
    warning->show();
    otherWarning->hide();
    field->setStyleSheet(WrongBorder);
    otherField->setStyleSheet(QString());
}

void PasswordChangeNotification::okClicked()
{
    switch (m_State) {
    case Notice:
        setState(Input);
        m_TextLabel->setText(tr("Please input your new password"));
        return;
    case Input:
        // The old password is compared with the stored one here, so a typing mistake costs no
        // request. This check comes first: when both fail, only the old password is marked.
        if (m_OldPassEdit->text() != m_Credentials.getCredentials(m_Type).getPassword()) {
            markWrong(m_WarningLabel1, m_OldPassEdit, m_WarningLabel2, m_NewPassEdit2);
        } else if (m_NewPassEdit2->text() != m_NewPassEdit->text()) {
            markWrong(m_WarningLabel2, m_NewPassEdit2, m_WarningLabel1, m_OldPassEdit);
        } else {
            // Done before the signal, since a directly connected slot may answer within the emit;
            // entering Sending afterwards would cover its result.
            setState(Sending);
            emit sendCredentials(m_OldPassEdit->text(), m_NewPassEdit2->text());
        }
        return;
    case Sending:
    case Result:
        close();
        return;
    }
}

void PasswordChangeNotification::passwordChangeResult(bool succeeded, Vorn::Ivq::IvqErrorInfo error)
{
    if (succeeded) {
        // Only the password changes: the login address, display name and domain flag stay.
        Vorn::Utils::Credentials::CredentialsData data = m_Credentials.getCredentials(m_Type);
        data.setPassword(m_NewPassEdit2->text());
        m_Credentials.setCredentials(m_Type, data);
        emit saveCredentials(m_Credentials);
        setState(Result);
        m_TextLabel->setText(tr("The password has been changed successfully"));
        return;
    }
    // m_Credentials is left alone, so the old password remains the one on record. An error text of
    // "Locked" with code 12 shows as three lines: "Cannot change password:", "Locked" and "Error
    // Code:12".
    setState(Result);
    m_TextLabel->setText(tr("Cannot change password:") + QLatin1Char('\n') + error.getText() + QLatin1Char('\n')
        + tr("Error Code:") + QString::number(error.getCode()));
}

} // namespace Dialogs
