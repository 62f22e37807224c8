/*
 * Builds the program's message boxes and turns the end of the inner dialog into signals or a
 * return value. A press passes from the button box to the inner dialog, which finishes; its
 * signals make the popup emit the answer and then close, and closing deletes the popup. The
 * non-blocking functions hand back the open box, while the blocking ones run the inner dialog's
 * event loop through execBox. Boxes share two pieces of state: the current watcher, and a table of
 * clicked buttons whose entries can outlive their boxes.
 */
#include "message_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace Dialogs {

namespace {

// These must stay an unbroken run of QStyle::StandardPixmap values, information first and question
// last: showIcon checks only the two ends and casts whatever lies between.
constexpr int InformationIcon = 9;
constexpr int WarningIcon = 10;
constexpr int CriticalIcon = 11;
constexpr int QuestionIcon = 12;

MessageWindowWatcher*& currentWatcher()
{
    static MessageWindowWatcher* watcher = nullptr;
    return watcher;
}

const QSize DialogMinimumSize(350, 0);
const QSize DialogMaximumSize(500, QWIDGETSIZE_MAX);

struct ButtonText
{
    QDialogButtonBox::StandardButton button;
    const char* text;
};

// QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves it in English here;
// retranslate looks it up with tr(). The context must stay the class's full name, as tr() searches
// under that one.
const ButtonText ButtonTexts[] = {
    {QDialogButtonBox::Ok, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "OK")},
    {QDialogButtonBox::Open, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Open")},
    {QDialogButtonBox::Save, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Save")},
    {QDialogButtonBox::Cancel, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Cancel")},
    {QDialogButtonBox::Close, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Close")},
    {QDialogButtonBox::Discard, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Discard")},
    {QDialogButtonBox::Apply, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Apply")},
    {QDialogButtonBox::Reset, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Reset")},
    {QDialogButtonBox::RestoreDefaults, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Restore Defaults")},
    {QDialogButtonBox::Help, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Help")},
    {QDialogButtonBox::SaveAll, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Save All")},
    {QDialogButtonBox::Yes, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Yes")},
    {QDialogButtonBox::YesToAll, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Yes to All")},
    {QDialogButtonBox::No, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "No")},
    {QDialogButtonBox::NoToAll, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "No to All")},
    {QDialogButtonBox::Abort, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Abort")},
    {QDialogButtonBox::Retry, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Retry")},
    {QDialogButtonBox::Ignore, QT_TRANSLATE_NOOP("Dialogs::MessageWindow", "Ignore")},
};

// The button last clicked in each box built with reportClicked; the blocking functions take it.
QHash<const MessageWindow*, QDialogButtonBox::StandardButton>& clickedButtons()
{
    // The key is an address to compare, never to follow, so an entry can be taken after its box is
    // deleted. Taking an absent key gives a default value, zero, which is NoButton.
    static QHash<const MessageWindow*, QDialogButtonBox::StandardButton> buttons;
    return buttons;
}

QSpacerItem* expandingSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// The caller gets the previous watcher back and can restore it later. Watchers are not owned here:
// one must be replaced before it is destroyed, or the next box shown would call through a dangling
// pointer.
MessageWindowWatcher* MessageWindow::setWatcher(MessageWindowWatcher* watcher)
{
    return std::exchange(currentWatcher(), watcher);
}

MessageWindow::MessageWindow(QWidget* parent, const QString& title, const QString& text, bool reportClicked, int icon,
    QDialogButtonBox::StandardButtons buttons, bool alwaysOnTop, bool showNeverAskAgain, bool appModal)
    : PopupWindow(alwaysOnTop, parent)
    , m_Icon(icon)
{
    // A new box may reuse the address of a reporting box that no blocking function read.
    clickedButtons().remove(this);

    setCanMinimize(!appModal);
    setCanMaximize(false);
    if (appModal)
        setWindowModality(Qt::ApplicationModal);

    // No parent: the popup's layout takes it in, and the destructor deletes it.
    m_Dialog = new QDialog();
    buildForm(text, buttons, showNeverAskAgain);
    m_Dialog->setMinimumSize(DialogMinimumSize);

    // close() therefore ends the box's life. A caller that keeps the returned pointer must drop it
    // then, for instance by holding a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);

    // Style-sheet hooks.
    if (QPushButton* no = m_ButtonBox->button(QDialogButtonBox::No))
        no->setObjectName(QStringLiteral("noButton"));
    if (QPushButton* cancel = m_ButtonBox->button(QDialogButtonBox::Cancel))
        cancel->setObjectName(QStringLiteral("cancelButton"));

    setTitle(title);
    setContent(m_Dialog, 0);
    setResizable(false);

    // Slots run in the order they were connected: the answer signals leave first, and only then
    // does close() bring closed(). Swapping the pairs below would report the closing before the
    // answer.
    connect(m_ButtonBox, &QDialogButtonBox::accepted, m_Dialog, &QDialog::accept);
    connect(m_ButtonBox, &QDialogButtonBox::rejected, m_Dialog, &QDialog::reject);
    connect(m_Dialog, &QDialog::accepted, this, &MessageWindow::dialogAccepted);
    connect(m_Dialog, &QDialog::rejected, this, &MessageWindow::dialogRejected);
    connect(m_Dialog, &QDialog::accepted, this, &QWidget::close);
    connect(m_Dialog, &QDialog::rejected, this, &QWidget::close);
    // The button box emits clicked before accepted or rejected, so the button is on record before
    // the dialog finishes and execBox looks it up.
    if (reportClicked)
        connect(m_ButtonBox, &QDialogButtonBox::clicked, this, &MessageWindow::clicked);
    connect(m_NeverAskAgain, &QCheckBox::stateChanged, this, &MessageWindow::newerAskAgainStateChanged);

    adjustSize();
    resizeUpdate();
    retranslate();
}

MessageWindow::~MessageWindow()
{
    delete m_Dialog;
}

void MessageWindow::buildForm(const QString& text, QDialogButtonBox::StandardButtons buttons, bool showNeverAskAgain)
{
    m_Dialog->setObjectName(QStringLiteral("messageWindowDialog"));
    m_Dialog->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_Dialog->setMaximumSize(DialogMaximumSize);

    auto* verticalLayout = new QVBoxLayout(m_Dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(12);
    verticalLayout->setContentsMargins(9, 9, 9, 9);

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(2);
    m_IconLabel = new QLabel(m_Dialog);
    m_IconLabel->setObjectName(QStringLiteral("icon"));
    m_IconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_IconLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    horizontalLayout->addWidget(m_IconLabel);

    auto* verticalLayout2 = new QVBoxLayout();
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(3);
    verticalLayout2->setContentsMargins(0, -1, -1, -1);
    // Messages carry other people's words and server texts: never interpreted as markup.
    m_MessageText = new QLabel(m_Dialog);
    m_MessageText->setObjectName(QStringLiteral("messageText"));
    m_MessageText->setTextFormat(Qt::PlainText);
    m_MessageText->setWordWrap(true);
    m_MessageText->setIndent(9);
    m_MessageText->setScaledContents(false);
    m_MessageText->setTextInteractionFlags(Qt::NoTextInteraction);
    m_MessageText->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_MessageText->setText(text);
    verticalLayout2->addWidget(m_MessageText);

    auto* horizontalLayout3 = new QHBoxLayout();
    horizontalLayout3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout3->setSpacing(0);
    horizontalLayout3->setContentsMargins(9, 9, -1, -1);
    m_NeverAskAgain = new QCheckBox(m_Dialog);
    m_NeverAskAgain->setObjectName(QStringLiteral("newerAskAgain"));
    m_NeverAskAgain->setChecked(false);
    // The check box exists even when it is not offered, so retranslate and the constructor's
    // connection need no null test, and m_DontAskAgain simply stays false.
    m_NeverAskAgain->setVisible(showNeverAskAgain);
    horizontalLayout3->addWidget(m_NeverAskAgain);
    verticalLayout2->addLayout(horizontalLayout3);

    horizontalLayout->addLayout(verticalLayout2);
    horizontalLayout->addItem(expandingSpacer());
    verticalLayout->addLayout(horizontalLayout, 1);

    auto* horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout2->addItem(expandingSpacer());
    m_ButtonBox = new QDialogButtonBox(m_Dialog);
    m_ButtonBox->setObjectName(QStringLiteral("buttonBox"));
    m_ButtonBox->setCenterButtons(true);
    m_ButtonBox->setStandardButtons(buttons);
    horizontalLayout2->addWidget(m_ButtonBox);
    horizontalLayout2->addItem(expandingSpacer());
    verticalLayout->addLayout(horizontalLayout2);

    showIcon();
}

void MessageWindow::showIcon()
{
    // A number outside 9 to 12 leaves the label without a picture: 0, for example, returns here,
    // while 12 is cast to the question pixmap.
    if (m_Icon < InformationIcon || m_Icon > QuestionIcon)
        return;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_IconLabel->setPixmap(style()->standardIcon(QStyle::StandardPixmap(m_Icon), nullptr, this).pixmap(size));
}

void MessageWindow::retranslate()
{
    m_NeverAskAgain->setText(tr("Never ask again"));
    // button() gives null for a standard button the box lacks, so a box with Ok and Cancel has
    // those two renamed and the other entries skipped. Buttons from addButton are not matched here
    // and keep the caller's text in any language.
    for (const ButtonText& entry : ButtonTexts) {
        if (QPushButton* button = m_ButtonBox->button(entry.button))
            button->setText(tr(entry.text));
    }
}

// The role decides what a press does: an accepting or rejecting role finishes the dialog as the
// standard buttons do, while a role such as ApplyRole leaves the box open. The button box owns the
// returned button.
QPushButton* MessageWindow::addButton(const QString& text, QDialogButtonBox::ButtonRole role, bool isDefault)
{
    QPushButton* button = m_ButtonBox->addButton(text, role);
    if (isDefault)
        button->setDefault(true);
    return button;
}

void MessageWindow::setData(const QVariant& data)
{
    m_Data = data;
}

QVariant MessageWindow::data() const
{
    return m_Data;
}

bool MessageWindow::setFocusButton(QDialogButtonBox::StandardButton which)
{
    QPushButton* button = m_ButtonBox->button(which);
    if (!button)
        return false;
    button->setFocus(Qt::OtherFocusReason);
    return true;
}

// Goes round the inner dialog: accepted(bool, bool) is not emitted here, and the check box is
// passed over in favour of false.
void MessageWindow::acceptAndClose()
{
    emit messageAccepted(false);
    close();
}

void MessageWindow::setVisible(bool visible)
{
    // Read before the base call, which changes it. A second show() of a visible box thus neither
    // pins its place again nor tells the watcher twice.
    const bool wasVisible = isVisible();
    PopupWindow::setVisible(visible);
    if (visible && !wasVisible) {
        // The place now counts as chosen, so later layout changes do not move the box.
        move(pos());
        // Comes last because the watcher may answer the box at once; nothing added after this
        // should rely on the box still being open.
        if (MessageWindowWatcher* watcher = currentWatcher())
            watcher->messageWindowShown(this);
    }
}

// Connected only for boxes built with reportClicked. insert replaces an earlier entry, so after
// Apply and then Cancel the table holds Cancel.
void MessageWindow::clicked(QAbstractButton* button)
{
    clickedButtons().insert(this, m_ButtonBox->standardButton(button));
}

void MessageWindow::closeMessage()
{
    close();
}

void MessageWindow::newerAskAgainStateChanged(int state)
{
    m_DontAskAgain = state == Qt::Checked;
}

// Each answer goes out in two forms, so a receiver should connect to one of them, or it handles
// the same answer twice. A ticked check box is reported with a rejection too.
void MessageWindow::dialogRejected()
{
    emit messageRejected(m_DontAskAgain);
    emit accepted(false, m_DontAskAgain);
}

void MessageWindow::dialogAccepted()
{
    emit messageAccepted(m_DontAskAgain);
    emit accepted(true, m_DontAskAgain);
}

void MessageWindow::closeEvent(QCloseEvent* event)
{
    // Sent before the base class handles the event, whether or not an answer went before it.
    emit closed();
    PopupWindow::closeEvent(event);
}

bool MessageWindow::event(QEvent* event)
{
    const bool handled = PopupWindow::event(event);
    // Only after the children had the event: the button box resets its standard buttons to Qt's
    // own texts when it gets it, which would undo a retranslation done in changeEvent.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return handled;
}

// reportClicked is false in the show functions, since none of them takes the entry out of the
// table again.
MessageWindow* MessageWindow::showCritical(const QString& title, const QString& text, bool alwaysOnTop,
    QDialogButtonBox::StandardButtons buttons, QWidget* parent)
{
    auto* box = new MessageWindow(parent, title, text, false, CriticalIcon, buttons, alwaysOnTop, false, false);
    box->show();
    return box;
}

MessageWindow* MessageWindow::showWarning(const QString& title, const QString& text, bool alwaysOnTop,
    QDialogButtonBox::StandardButtons buttons, QWidget* parent)
{
    auto* box = new MessageWindow(parent, title, text, false, WarningIcon, buttons, alwaysOnTop, false, false);
    box->show();
    return box;
}

MessageWindow* MessageWindow::showInformation(const QString& title, const QString& text, bool alwaysOnTop, int delayMs,
    QDialogButtonBox::StandardButtons buttons, bool showNeverAskAgain, QWidget* parent)
{
    auto* box = new MessageWindow(
        parent, title, text, false, InformationIcon, buttons, alwaysOnTop, showNeverAskAgain, false);
    // The box's own timer: it goes with the box when the box is closed before the delay ends.
    auto* delay = new QTimer(box);
    delay->setObjectName(QStringLiteral("showDelayTimer"));
    delay->setSingleShot(true);
    // A coarse timer may fire early, and the box must not be seen before the delay.
    delay->setTimerType(Qt::PreciseTimer);
    connect(delay, &QTimer::timeout, box, &Widgets::Window::showAndActivate);
    // A negative delay counts as none: -5 becomes 0.
    delay->start(qMax(0, delayMs));
    return box;
}

MessageWindow* MessageWindow::showQuestion(const QString& title, const QString& text, bool alwaysOnTop,
    QDialogButtonBox::StandardButtons buttons, bool showNeverAskAgain, bool appModal, QWidget* parent)
{
    auto* box = new MessageWindow(
        parent, title, text, false, QuestionIcon, buttons, alwaysOnTop, showNeverAskAgain, appModal);
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}

int MessageWindow::execCritical(const QString& title, const QString& text, bool alwaysOnTop,
    QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton* clicked, QWidget* parent)
{
    auto* box = new MessageWindow(parent, title, text, true, CriticalIcon, buttons, alwaysOnTop, false, false);
    // exec() shows only the inner dialog, which sits inside the popup, so the popup itself has to
    // be shown first.
    box->show();
    return execBox(box, clicked);
}

int MessageWindow::execWarning(const QString& title, const QString& text, bool alwaysOnTop,
    QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton* clicked, QWidget* parent)
{
    auto* box = new MessageWindow(parent, title, text, true, WarningIcon, buttons, alwaysOnTop, false, false);
    box->show();
    return execBox(box, clicked);
}

int MessageWindow::execInformation(const QString& title, const QString& text, bool alwaysOnTop,
    QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton* clicked, bool showNeverAskAgain,
    bool appModal, QWidget* parent)
{
    auto* box = new MessageWindow(
        parent, title, text, true, InformationIcon, buttons, alwaysOnTop, showNeverAskAgain, appModal);
    box->show();
    return execBox(box, clicked);
}

int MessageWindow::execQuestion(const QString& title, const QString& text, bool appModal, bool alwaysOnTop,
    QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton* clicked,
    QDialogButtonBox::StandardButton focusButton, QWidget* parent)
{
    auto* box = new MessageWindow(parent, title, text, true, QuestionIcon, buttons, alwaysOnTop, false, appModal);
    box->show();
    box->raise();
    box->activateWindow();
    // The result is ignored: if the box lacks this button, the focus stays where it was.
    box->setFocusButton(focusButton);
    return execBox(box, clicked);
}

int MessageWindow::execBox(MessageWindow* box, QDialogButtonBox::StandardButton* clicked)
{
    // The box closes, and may already be deleted, before exec() returns; a deleted dialog makes
    // exec() answer 0 even after an accepting button. The result is taken as the dialog finishes.
    int result = QDialog::Rejected;
    // The lambda writes to a local variable by reference, so the connection must not outlive this
    // call; disconnect() below ends it, and so does the death of either object.
    const QMetaObject::Connection finished
        = connect(box->m_Dialog, &QDialog::finished, box, [&result](int code) { result = code; });
    // Other events run inside this call and can delete the box. Afterwards box serves only as a
    // key for the table and must not be dereferenced.
    box->m_Dialog->exec();
    disconnect(finished);
    const QDialogButtonBox::StandardButton button = clickedButtons().take(box);
    if (clicked)
        *clicked = button;
    return result;
}

} // namespace Dialogs
