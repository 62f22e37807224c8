/*
 * Watches message boxes as they appear, notes how each looks and pairs it with the next queued
 * answer. The answer runs from a zero timer, once control is back in an event loop, and its result
 * goes into the box's entry in m_Shown. Construction replaces the current watcher and destruction
 * puts it back, so nested objects must go in reverse order of creation.
 */
#include "support/message_window_test_answer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace Dialogs {

MessageWindowTestAnswer::MessageWindowTestAnswer()
    : m_Pending(std::make_unique<QObject>())
    , m_Previous(MessageWindow::setWatcher(this))
{
}

MessageWindowTestAnswer::~MessageWindowTestAnswer()
{
    MessageWindow::setWatcher(m_Previous);
}

MessageWindowTestAnswer& MessageWindowTestAnswer::press(
    QDialogButtonBox::StandardButton button, bool checkNeverAskAgain)
{
    return run([button, checkNeverAskAgain](MessageWindow* box) {
        // The check box comes first, as the button may end the box. If it cannot be ticked, the
        // button is left alone and the answer counts as not given.
        if (checkNeverAskAgain && !clickNeverAskAgain(box))
            return false;
        return pressButton(box, button);
    });
}

MessageWindowTestAnswer& MessageWindowTestAnswer::closeFromTitleBar()
{
    return run([](MessageWindow* box) {
        titleBarClose(box);
        return true;
    });
}

MessageWindowTestAnswer& MessageWindowTestAnswer::run(Action action)
{
    m_Answers.append(std::move(action));
    return *this;
}

bool MessageWindowTestAnswer::pressButton(MessageWindow* box, QDialogButtonBox::StandardButton button)
{
    // Null when the box has no such standard button.
    QPushButton* pushButton = box->m_ButtonBox->button(button);
    if (!pushButton)
        return false;
    pushButton->click();
    return true;
}

bool MessageWindowTestAnswer::clickNeverAskAgain(MessageWindow* box)
{
    // Nobody can tick a check box that is not there.
    if (box->m_NeverAskAgain->isHidden())
        return false;
    box->m_NeverAskAgain->click();
    return true;
}

void MessageWindowTestAnswer::titleBarClose(MessageWindow* box)
{
    QWindow* window = box->windowHandle();
    // A widget has no window handle until its native window is made; closing the widget directly
    // serves then.
    if (!window) {
        box->close();
        return;
    }
    QCloseEvent event;
    QCoreApplication::sendEvent(window, &event);
}

void MessageWindowTestAnswer::messageWindowShown(MessageWindow* box)
{
    Shown shown;
    shown.title = box->windowTitle();
    shown.text = box->m_MessageText->text();
    shown.textFormat = box->m_MessageText->textFormat();
    shown.buttons = box->m_ButtonBox->standardButtons();
    shown.icon = box->m_Icon;
    shown.neverAskAgainShown = !box->m_NeverAskAgain->isHidden();
    shown.modality = box->windowModality();
    shown.staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // The entry is remembered by position, since an entry's address may change when the list
    // grows.
    const int index = m_Shown.size();
    m_Shown.append(shown);
    if (m_Answers.isEmpty())
        return;

    QPointer<MessageWindow> guard(box);
    // The answer leaves the queue now, not when the timer fires, so a second box appearing in
    // between gets the second answer. With m_Pending as context, the call is dropped once this
    // object is gone.
    QTimer::singleShot(0, m_Pending.get(), [this, guard, index, action = m_Answers.takeFirst()] {
        if (!guard)
            return;
        // The focus may be on no button at all, or on one outside the button box such as the check
        // box; both give NoButton.
        auto* focused = qobject_cast<QAbstractButton*>(guard->focusWidget());
        m_Shown[index].focusButton = focused ? guard->m_ButtonBox->standardButton(focused) : QDialogButtonBox::NoButton;
        // The answer may show further boxes, which grow m_Shown: index it again afterwards.
        const bool answered = action(guard);
        m_Shown[index].answered = answered;
        // The guard is checked again because the answer may have destroyed the box.
        if (!answered && guard)
            titleBarClose(guard);
    });
}

} // namespace Dialogs
