/*
 * Builds a small form over the hidden QML view and guards acceptance twice. Each edit refreshes
 * the OK button, and the accepted() slot tests the same two conditions again, because Enter in the
 * edit reaches it without going through the button. Accepting emits the trimmed text and then
 * closes; Cancel just closes.
 */
#include "Widgets/input_widget.h"

#include "Utils/text/constants.h"
#include "zu/core/logging/logging.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Widgets {

InputWidget::InputWidget(const QString& text, bool alwaysOnTop, QWidget* parent)
    : QML::Window(alwaysOnTop, parent)
{
    // Comes first because everything below, and the setters, use the widgets created here.
    buildForm();
    // Qt filled in minimise and maximise as defaults; the dialog only has a close button.
    setWindowFlags(
        (windowFlags() & ~Qt::WindowMinMaxButtonsHint) | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);

    m_NameEdit->setFocus();
    m_NameEdit->setText(text);
    m_NameEdit->selectAll();
    // setText() does not emit textEdited, so the button's first state has to be set here.
    updateOkButton(text);

    ZU_CONNECT(m_NameEdit, &QLineEdit::textEdited, this, &InputWidget::textEdited);
    // QOverload<> picks the slot without arguments; the signal that carries the text is also
    // called accepted.
    ZU_CONNECT(m_NameEdit, &QLineEdit::returnPressed, this, QOverload<>::of(&InputWidget::accepted));
    ZU_CONNECT(m_ButtonBox, &QDialogButtonBox::accepted, this, QOverload<>::of(&InputWidget::accepted));
    ZU_CONNECT(m_ButtonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
}

InputWidget::~InputWidget() = default;

QString InputWidget::helpContext() const
{
    return Constants::HelpAddGroup;
}

void InputWidget::setAcceptEnabled(bool enabled)
{
    if (enabled == m_AcceptEnabled)
        return;
    m_AcceptEnabled = enabled;
    updateOkButton(m_NameEdit->text());
}

void InputWidget::setMaxLength(int length)
{
    // setMaxLength drops the selection; the whole name stays selected for overtyping.
    const int start = m_NameEdit->selectionStart();
    const int selected = m_NameEdit->selectedText().length();
    m_NameEdit->setMaxLength(length);
    // selectionStart() is -1 when nothing was selected. A longer selection than the text left is
    // cut to fit: 300 selected characters limited to 256 end as 256 selected.
    if (start >= 0)
        m_NameEdit->setSelection(start, selected);
}

void InputWidget::setLabelText(const QString& text)
{
    m_NameLabel->setText(text);
}

void InputWidget::textEdited(const QString& text)
{
    updateOkButton(text);
}

void InputWidget::accepted()
{
    // "  Team  " goes out as "Team"; three spaces become empty, so nothing is emitted and the
    // dialog stays open.
    const QString name = m_NameEdit->text().trimmed();
    if (!m_AcceptEnabled || name.isEmpty())
        return;
    // Emitted before closing, so directly connected receivers run while the dialog is still open.
    emit accepted(name);
    close();
}

void InputWidget::buildForm()
{
    setObjectName(QStringLiteral("inputWidget"));
    resize(230, 94);
    // No scene is ever loaded; the form takes the window.
    view()->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(10);
    layout->setContentsMargins(15, 8, 15, 4);

    m_NameLabel = new QLabel(this);
    m_NameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_NameLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_NameLabel);

    m_NameEdit = new QLineEdit(this);
    m_NameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_NameEdit->setEchoMode(QLineEdit::Normal);
    layout->addWidget(m_NameEdit);

    m_ButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ButtonBox->setObjectName(QStringLiteral("buttonBox"));
    m_ButtonBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_ButtonBox);
}

void InputWidget::updateOkButton(const QString& text)
{
    m_ButtonBox->button(QDialogButtonBox::Ok)->setEnabled(m_AcceptEnabled && !text.trimmed().isEmpty());
}

} // namespace Widgets
