/*
 * Carries the agent's choices from fetch to save. The handler's signals drive the dialog once the
 * fetch has started: the answer fills the state combo, selects the current state, builds the queue
 * rows and shows the window, while an error reduces the window to a message. An In/Out choice is
 * written into its queue object at once, whereas the state is read from the combo only on Save.
 * The handler can go while the dialog lives, so its guarded pointer is tested before use. A
 * language change rebuilds combo and rows from the handler and the model.
 */
#include "libqml/components/call_center_agent_dialog.h"

#include "Widgets/cutting_label.h"
#include "Widgets/key_focus_style.h"
#include "libqml/components/ui_call_center_agent_dialog.h"
#include "vorn/models/call_center_agent_model.h"
#include "vorn/services/call_center_agent_handler.h"
#include "vorn/services/call_center_agent_queue.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace Dialogs {

namespace {

using Vorn::Services::CallCenterAgentHandler;
using Vorn::Services::CallCenterAgentQueue;

// What an item of the state combo stands for, so that publishing never reads it back from the
// text (a state's name or a code's text may hold ": ", and two codes may share a text).
constexpr int StateNameRole = Qt::UserRole + 1;
// Left unset on plain states, where reading it gives an empty string; that is how they differ from
// items with a code.
constexpr int CodeRole = Qt::UserRole + 2;

const QString GreenStyle = QStringLiteral("QLabel { color : green; }");
const QString RedStyle = QStringLiteral("QLabel { color : red; }");

// Only logs: after a failed connection the dialog runs on without that signal.
void checkConnection(bool connected, const char* check)
{
    if (!connected)
        ZU_LOG_ERROR << check << " failed";
}

// The service's codes are numbers sent as text: "2" before "10"; one that is not a number follows
// them in text order.
QStringList inNumericOrder(QStringList codes)
{
    // Of 10, 7b and 2 the order becomes 2, 10, 7b, since 7b fails the conversion. Codes of equal
    // value, such as 1 and 01, compare equal and keep their incoming order, which the stable sort
    // preserves.
    std::stable_sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) {
        bool aNumber = false;
        bool bNumber = false;
        const qlonglong aValue = a.toLongLong(&aNumber);
        const qlonglong bValue = b.toLongLong(&bNumber);
        if (aNumber && bNumber)
            return aValue < bValue;
        // Exactly one of the two is a number, and that one goes first. Mixing the two comparisons
        // without this rule would not give the consistent order that the sort requires.
        if (aNumber != bNumber)
            return aNumber;
        return a < b;
    });
    return codes;
}

} // namespace

// A null session is accepted and leaves the handler null; initWidget() then takes the
// loading-failed path. Nothing is fetched or shown from here.
CallCenterAgentDialog::CallCenterAgentDialog(
    Vorn::Sessions::SessionManagerBase* session, bool alwaysOnTop, QWidget* parent)
    : Widgets::Window(parent, alwaysOnTop, true)
    , m_Form(std::make_unique<Ui::CallCenterAgentDialog>())
    , m_Handler(session ? session->getCallCenterAgentHandler() : nullptr)
{
    setCanMaximize(false);
    // Has to come before the lines below, as it creates the buttons and labels they use.
    m_Form->setupUi(this);
    retranslateTexts();
    // The status starts as NoMessage and setStatusMessage() ignores an unchanged value, so the
    // label has to be hidden here.
    m_Form->publishStatus->hide();
    // Save is the default button, which looks focused whether it has the keys or not.
    Widgets::KeyFocusStyle::applyToButtons(this);
    checkConnection(bool(connect(m_Form->buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
                        &QWidget::close)),
        "___connect3_check___");
    checkConnection(bool(connect(m_Form->buttonBox->button(QDialogButtonBox::Save), &QPushButton::clicked, this,
                        &CallCenterAgentDialog::publishCallCenterAgentDetails)),
        "___connect3_check___");
    // A change of the selected state, by the user or by code, updates the description through this
    // connection.
    checkConnection(bool(connect(m_Form->acdStatusComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                        &CallCenterAgentDialog::setCurrentACDStatusText)),
        "___connect3_check___");
}

// Defined here, where the Ui class is complete: the header only declares it, and the unique_ptr
// needs the full type to delete the form.
CallCenterAgentDialog::~CallCenterAgentDialog() = default;

// Sets only the texts that stay in place; the combo's items and the queue rows are rebuilt by
// changeEvent() instead.
void CallCenterAgentDialog::retranslateTexts()
{
    setTitle(tr("Queues"));
    m_Form->buttonBox->button(QDialogButtonBox::Save)->setText(tr("Save"));
    m_Form->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
}

void CallCenterAgentDialog::initWidget()
{
    // From here on m_Model is set, which changeEvent() takes as a sign that there may be something
    // to rebuild.
    m_Model = new Vorn::Models::CallCenterAgentModel(this);
    if (!m_Handler) {
        // Nothing will answer: say so rather than never show.
        onErrorReceivingCallCenterAgentData();
        return;
    }
    using Vorn::Models::CallCenterAgentModel;
    CallCenterAgentHandler* handler = m_Handler;
    // The model listens to the handler directly; the dialog reads the finished rows from it once
    // allQueueNamesReceived arrives.
    checkConnection(bool(connect(handler, &CallCenterAgentHandler::callCenterQueuesParsed, m_Model,
                        &CallCenterAgentModel::callCenterDetailsReceived)),
        "___connect4_check___");
    checkConnection(bool(connect(handler, &CallCenterAgentHandler::callCenterAgentQueueNameReceived, m_Model,
                        &CallCenterAgentModel::onCallCenterAgentQueueNameReceived)),
        "___connect4_check___");
    checkConnection(bool(connect(handler, &CallCenterAgentHandler::errorReceivingCallCenterAgentData, this,
                        &CallCenterAgentDialog::onErrorReceivingCallCenterAgentData)),
        "___connect4_check___");
    checkConnection(bool(connect(handler, &CallCenterAgentHandler::allQueueNamesReceived, this,
                        &CallCenterAgentDialog::onAllQueueNamesReceived)),
        "___connect4_check___");
    checkConnection(bool(connect(handler, &CallCenterAgentHandler::callCenterAgentDataPublished, this,
                        &CallCenterAgentDialog::onCallCenterAgentDataPublished)),
        "___connect4_check___");
    fillACDStatusCombo();
    // Asked for last: the connections above have to stand before an answer or an error can arrive.
    handler->fetchCallCenterAgentDetails();
}

// Rebuilds the state list from the handler: plain states in the order of their map keys, then a
// separator and one item per unavailable code. It runs before the data, when the data arrives and
// on a language change. Setting the new model also moves the selection to its first enabled item,
// so a caller that wants another has to select it afterwards.
void CallCenterAgentDialog::fillACDStatusCombo()
{
    if (!m_Handler)
        return;
    // With the area hidden, publishCallCenterAgentDetails() sends an empty state for a basic
    // agent.
    if (m_Handler->getIsOnlyBasicAgent()) {
        m_Form->acdArea->hide();
        setMaximumSize(minimumSize());
        adjustSize();
        return;
    }
    m_Form->acdArea->show();
    const QMap<int, QString> states = m_Handler->getACDStatusMap();
    const bool codesRequired = m_Handler->getAgentUnavailableCodesRequired();
    const QString unavailableName = states.value(CallCenterAgentHandler::Unavailable);
    // Matched by the state's numeric key: key 1 gives the second text. Keys 0 to 4 are covered; a
    // state with another key is still listed but has no description.
    const QString descriptions[] = {
        tr("You have signed in, but are not yet ready to receive calls."),
        tr("You are ready to receive calls."),
        tr("You are not available to receive calls."),
        tr("You are wrapping up and not available to receive calls."),
        tr("You are signed out and will not receive calls."),
    };
    auto* items = new QStandardItemModel(0, 1, m_Form->acdStatusComboBox);
    m_StateDescriptions.clear();
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        // Recorded before the skip below: items with a code look up their description by the same
        // state name, even when the plain Unavailable item is left out.
        if (it.key() >= 0 && it.key() < int(std::size(descriptions)))
            m_StateDescriptions.insert(it.value(), descriptions[it.key()]);
        // With codes required, a plain Unavailable cannot be chosen; only the items with a code
        // offer that state.
        if (it.key() == CallCenterAgentHandler::Unavailable && codesRequired)
            continue;
        auto* item = new QStandardItem(it.value());
        item->setData(it.value(), StateNameRole);
        items->appendRow(item);
    }
    int separator = -1;
    const QMap<QString, QString> codes = m_Handler->getACDUnavailableCodes();
    if (!codes.isEmpty()) {
        // The row the first code takes for now. With four plain states this is 4; once the
        // separator is inserted there, the codes stand from 5 onwards.
        separator = items->rowCount();
        for (const QString& code : inNumericOrder(codes.keys())) {
            // Both values go into one arg() call, so a %1 or %2 inside the state's name is not
            // replaced in turn.
            auto* item = new QStandardItem(tr("%1: %2").arg(unavailableName, codes.value(code)));
            item->setData(unavailableName, StateNameRole);
            item->setData(code, CodeRole);
            items->appendRow(item);
        }
    }
    // The combo deletes the model it had, a child of its own. Its width follows what it lists: the
    // codes come with the service's answer, after the dialog was first laid out.
    m_Form->acdStatusComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_Form->acdStatusComboBox->setModel(items);
    // Goes into the new model, hence after setModel(). The separator has neither role set, which
    // is how selectCurrentACDStatus() recognises it.
    if (separator >= 0)
        m_Form->acdStatusComboBox->insertSeparator(separator);
}

// Looks for the item whose name and code both equal the handler's current ones. A plain state
// matches only while the handler's code is empty too.
void CallCenterAgentDialog::selectCurrentACDStatus()
{
    QComboBox* combo = m_Form->acdStatusComboBox;
    if (!m_Handler || combo->count() == 0)
        return;
    const QString name = m_Handler->getCurrentACDStatus();
    const QString code = m_Handler->getCurrentACDUnavailableCode();
    // An unknown code or a state the combo leaves out matches no item: none is selected.
    int found = -1;
    for (int index = 0; index < combo->count() && found < 0; ++index) {
        if (!combo->itemData(index, StateNameRole).isValid())
            continue; // the separator
        if (combo->itemData(index, StateNameRole).toString() == name
            && combo->itemData(index, CodeRole).toString() == code)
            found = index;
    }
    combo->setCurrentIndex(found);
    // Setting the index emits nothing when it was -1 already, so the description is refreshed by
    // hand.
    if (found < 0)
        setCurrentACDStatusText(found);
}

void CallCenterAgentDialog::setCurrentACDStatusText(int currentAcdIndex)
{
    // An index of -1 yields an empty name, and a name missing from the map yields an empty text.
    const QString name = m_Form->acdStatusComboBox->itemData(currentAcdIndex, StateNameRole).toString();
    m_Form->acdStatus->setText(m_StateDescriptions.value(name));
}

// The order matters: a state can be selected only once the combo is filled, and the rows are built
// before the window is shown, so it appears with its contents in place.
void CallCenterAgentDialog::onAllQueueNamesReceived()
{
    // The answer also brings the states: a fill before it had none.
    fillACDStatusCombo();
    selectCurrentACDStatus();
    createQueueList();
    showAndActivate();
}

// Builds the rows in a widget without a parent and then hands it to the scroll area, which owns it
// from there and deletes the one it held before. That lets it run again at a language change.
void CallCenterAgentDialog::createQueueList()
{
    if (m_Model && m_Model->rowCount() > 0) {
        // The width is held at the minimum and the height may grow to 600 pixels; rows beyond that
        // are scrolled.
        setMaximumSize(minimumWidth(), 600);
        m_Form->noQueueLabel->hide();
        m_Form->scrollArea->show();
        auto* contents = new QWidget;
        contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
        auto* rows = new QVBoxLayout(contents);
        rows->setContentsMargins(5, 5, 5, 5);
        for (int row = 0; row < m_Model->rowCount(); ++row) {
            const QModelIndex index = m_Model->index(row);
            auto* queue = qobject_cast<CallCenterAgentQueue*>(
                index.data(Vorn::Models::CallCenterAgentModel::QueueObjectRole).value<QObject*>());
            // A row without a queue object is left out, so fewer rows may be shown than the model
            // counts.
            if (!queue)
                continue;
            auto* grid = new QGridLayout;
            grid->setHorizontalSpacing(10);
            auto* nameLabel = new Widgets::CuttingLabel(index.data(Qt::DisplayRole).toString(), contents);
            nameLabel->setObjectName(QStringLiteral("queueName"));
            auto* numberLabel = new Widgets::CuttingLabel(queue->getPhoneNumber(), contents);
            numberLabel->setObjectName(QStringLiteral("queueNumber"));
            auto* combo = new QComboBox(contents);
            combo->setObjectName(QStringLiteral("queueComboBox"));
            // Guarded: the handler deletes its queues with its next list or when it goes.
            const QVariant carried = QVariant::fromValue(QPointer<CallCenterAgentQueue>(queue));
            // Both items carry the queue, so the slot finds it at whichever index becomes current.
            // In has to stay index 0: the initial selection below and the slot's idx == 0 test
            // rely on it.
            combo->addItem(tr("In"), carried);
            combo->addItem(tr("Out"), carried);
            combo->setEnabled(queue->getIsLogOffAllowed());
            // Set before the signal is connected, so showing the stored choice does not write it
            // back to the queue.
            combo->setCurrentIndex(queue->getAvailable() ? 0 : 1);
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            checkConnection(bool(connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                                &CallCenterAgentDialog::onQueueComboboxCurrentIndexChanged)),
                "___connect3_check___");
            grid->addWidget(nameLabel, 0, 0);
            grid->addWidget(numberLabel, 1, 0);
            grid->addWidget(combo, 0, 1, Qt::AlignRight | Qt::AlignTop);
            rows->addLayout(grid);
        }
        // Takes up spare height, so that a few rows stay together at the top.
        rows->addStretch();
        m_Form->scrollArea->setWidget(contents);
        // Tab goes as the controls stand: the state, each queue's choice, Save, Cancel. The area is
        // no stop of its own; it scrolls to the choice that has the keys.
        m_Form->scrollArea->setFocusPolicy(Qt::NoFocus);
        // Comes after setWidget(), since tab order links only widgets of one window. The chain
        // grows pair by pair: with two queues, state to first, first to second, second to Save,
        // Save to Cancel.
        QWidget* previous = m_Form->acdStatusComboBox;
        for (QComboBox* combo : contents->findChildren<QComboBox*>()) {
            setTabOrder(previous, combo);
            previous = combo;
        }
        setTabOrder(previous, m_Form->buttonBox->button(QDialogButtonBox::Save));
        setTabOrder(
            m_Form->buttonBox->button(QDialogButtonBox::Save), m_Form->buttonBox->button(QDialogButtonBox::Cancel));
    } else {
        // Also taken when there is no model. The text is set on each pass, which keeps it in the
        // current language.
        m_Form->scrollArea->hide();
        m_Form->noQueueLabel->setText(tr("No queues assigned"));
        setMaximumSize(minimumSize());
    }
    adjustSize();
}

void CallCenterAgentDialog::onQueueComboboxCurrentIndexChanged(int idx)
{
    // Works only as a slot: a direct call has no sender and does nothing.
    auto* combo = qobject_cast<QComboBox*>(sender());
    if (!combo || idx < 0)
        return;
    // The guarded pointer is null once the queue has been deleted, and the choice is then dropped.
    if (CallCenterAgentQueue* queue = combo->itemData(idx).value<QPointer<CallCenterAgentQueue>>())
        queue->setAvailable(idx == 0);
}

void CallCenterAgentDialog::publishCallCenterAgentDetails()
{
    setStatusMessage(SavingMessage);
    QString status;
    QString reason;
    QComboBox* combo = m_Form->acdStatusComboBox;
    // isHidden() rather than isVisible(), which is also false while the window itself is not
    // shown. With the area hidden or nothing selected, state and reason go out empty.
    if (!m_Form->acdArea->isHidden() && combo->currentIndex() >= 0) {
        status = combo->currentData(StateNameRole).toString();
        reason = combo->currentData(CodeRole).toString();
    }
    if (!m_Handler) {
        // Nothing can save it any more: not "Saving..." for ever.
        setStatusMessage(SavingFailedMessage);
        return;
    }
    // A plain Unavailable carries no code, so the handler's default reason is filled in; other
    // plain states keep an empty reason.
    if (!status.isEmpty() && reason.isEmpty()
        && status == m_Handler->getACDStatusMap().value(CallCenterAgentHandler::Unavailable))
        reason = m_Handler->getDefaultUnavailableReason();
    // The queues already hold the In/Out choices, put there as they were made. This method does
    // not close the window: the outcome comes back through onCallCenterAgentDataPublished().
    m_Handler->putCallCenterAgentDetails(
        status, reason, m_Model ? m_Model->getCallCenterAgentQueues() : QList<CallCenterAgentQueue*>());
}

void CallCenterAgentDialog::onCallCenterAgentDataPublished(bool success)
{
    if (success)
        close();
    else
        setStatusMessage(SavingFailedMessage);
}

// Serves both a failed fetch and a missing handler. With Save hidden, nothing can be published
// from a window that has no data. It shows the window itself, as onAllQueueNamesReceived() may
// never run.
void CallCenterAgentDialog::onErrorReceivingCallCenterAgentData()
{
    setStatusMessage(LoadingFailedMessage);
    m_Form->acdArea->hide();
    m_Form->buttonBox->button(QDialogButtonBox::Save)->hide();
    m_Form->scrollArea->hide();
    setMaximumSize(minimumSize());
    adjustSize();
    showAndActivate();
}

void CallCenterAgentDialog::setStatusMessage(int message)
{
    // An unchanged message needs no new text; a language change, where it does, calls
    // showStatusMessageText() directly.
    if (message == m_StatusMessage)
        return;
    m_StatusMessage = message;
    showStatusMessageText();
}

// Makes the text from the stored number, so it can be translated again at any time. NoMessage
// leaves the text empty, which hides the label.
void CallCenterAgentDialog::showStatusMessageText()
{
    QString text;
    switch (m_StatusMessage) {
    case SavingMessage:
        text = tr("Saving...");
        m_Form->publishStatus->setStyleSheet(GreenStyle);
        break;
    case LoadingFailedMessage:
        text = tr("Error: There was an error getting the Call Center Agent content. Please try again later or "
                  "contact your system administrator");
        m_Form->publishStatus->setStyleSheet(RedStyle);
        break;
    case SavingFailedMessage:
        text = tr("Error: There was an error saving your changes. Please try again later or contact your system "
                  "administrator");
        m_Form->publishStatus->setStyleSheet(RedStyle);
        break;
    default:
        break;
    }
    m_Form->publishStatus->setText(text);
    m_Form->publishStatus->setVisible(!text.isEmpty());
}

void CallCenterAgentDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape is Cancel, as in any dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    Widgets::Window::keyPressEvent(event);
}

void CallCenterAgentDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_Form) {
        retranslateTexts();
        // The button box puts its standard texts back when the event reaches it, after this.
        QMetaObject::invokeMethod(this, &CallCenterAgentDialog::retranslateTexts, Qt::QueuedConnection);
        // Before the data, or after loading failed, there is nothing to rebuild.
        if (m_Model && m_StatusMessage != LoadingFailedMessage) {
            // The selection is kept by position, because the refill replaces the items. This holds
            // as long as the handler lists the same states and codes as before.
            const int index = m_Form->acdStatusComboBox->currentIndex();
            fillACDStatusCombo();
            if (index != -1) {
                m_Form->acdStatusComboBox->setCurrentIndex(index);
                // Needed when the refill has already selected this index, such as 0:
                // setCurrentIndex() then emits nothing.
                setCurrentACDStatusText(index);
            }
            // Reads each In/Out from its queue, where the slot has put the user's changes, not
            // from the combos it replaces.
            createQueueList();
        }
        showStatusMessageText();
    }
    Widgets::Window::changeEvent(event);
}

void CallCenterAgentDialog::resizeEvent(QResizeEvent* event)
{
    Widgets::Window::resizeEvent(event);
}

} // namespace Dialogs
