/*
 * Builds a yes-or-no question window in code and reports only the Yes answer. The constructor
 * creates and lays out the widgets, then retranslate gives them their texts, and changeEvent calls
 * it again when the language changes. Yes goes through dialogAccepted, which stores the check box
 * and emits accepted() before closing; No only closes, so a changed check box is then not stored.
 */
#include "libqml/components/team_telephony_close_dialog.h"

#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Dialogs {

namespace {

// Has to match the context the translations are filed under, else translate() returns the English
// source text. It is also the dialog's object name.
const char* const FormContext = "ConfirmTeamTelephonyWindowClose";

QString formText(const char* text)
{
    return QCoreApplication::translate(FormContext, text);
}

} // namespace

TeamTelephonyCloseDialog::TeamTelephonyCloseDialog(bool alwaysOnTop, QWidget* parent)
    : Widgets::Window(parent, alwaysOnTop, true)
    , m_Label(new QLabel(this))
    , m_AlwaysAsk(new QCheckBox(this))
    , m_Yes(new QPushButton(this))
    , m_No(new QPushButton(this))
{
    setObjectName(QLatin1String(FormContext));
    m_Label->setObjectName(QStringLiteral("label"));
    m_Label->setWordWrap(true);
    // Keeps the blank line in the message as it is and stops Qt from guessing that a text is rich
    // text.
    m_Label->setTextFormat(Qt::PlainText);
    m_AlwaysAsk->setObjectName(QStringLiteral("alwaysAskCheckBox"));
    // Starts ticked, so a plain Yes stores true.
    m_AlwaysAsk->setChecked(true);
    m_Yes->setObjectName(QStringLiteral("yesButton"));
    m_No->setObjectName(QStringLiteral("noButton"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Label);
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(m_AlwaysAsk);
    auto* buttons = new QHBoxLayout();
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_Yes);
    buttons->addWidget(m_No);
    layout->addLayout(buttons);

    resize(500, 150);
    setMaximumSize(500, 600);
    setCanMaximize(false);
    setResizable(false);
    retranslate();

    ZU_CONNECT(m_Yes, &QPushButton::clicked, this, &TeamTelephonyCloseDialog::dialogAccepted);
    ZU_CONNECT(m_No, &QPushButton::clicked, this, &QWidget::close);
}

void TeamTelephonyCloseDialog::dialogAccepted()
{
    // Stored before accepted() is emitted, so the choice is handed over before any receiver acts
    // on the answer.
    Vorn::writeSetting(Vorn::SettingsCatalogue::ConfirmCloseTeamTelephony, m_AlwaysAsk->isChecked());
    emit accepted();
    close();
}

void TeamTelephonyCloseDialog::retranslate()
{
    setTitle(formText("Warning"));
    // Uses tr(), so this text is looked up under the class's own context and not under FormContext
    // like the others.
    m_Label->setText(
        tr("By closing this window, you will no longer be able to receive team call status updates. To open the window "
           "again, go to Preferences > Team Telephony.\n\nAre you sure you want to close the window?"));
    m_AlwaysAsk->setText(formText("Always ask before closing the TeamTelephony window"));
    m_Yes->setText(formText("Yes"));
    m_No->setText(formText("No"));
}

void TeamTelephonyCloseDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Widgets::Window::changeEvent(event);
}

} // namespace Dialogs
