#pragma once

#include "Dialogs/message_window.h"

#include <QDialogButtonBox>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace Dialogs {

// Answers the program's message boxes in a test (it watches them, Dialogs::MessageWindowWatcher). While one lives, each
// message box that appears takes the next queued answer, which runs on the event-loop turn after
// the box appeared (inside a blocking function's loop too), so no test waits on a box. Boxes that
// appear when no answer is left stay open. It also records how every box looked. Answers that
// cannot be given (a button the box lacks) close the box from the title bar and are marked not
// answered, so a wrong expectation fails the test instead of hanging it.
//
//     Dialogs::MessageWindowTestAnswer answer;
//     answer.press(QDialogButtonBox::Yes, true); // ticks "Never ask again", then presses Yes
//     QCOMPARE(Dialogs::MessageWindow::execQuestion(...), 1);
//     QCOMPARE(answer.shown().at(0).icon, 12);
class MessageWindowTestAnswer final : private MessageWindowWatcher
{
public:
    // How one box looked when it appeared.
    struct Shown
    {
        QString title;
        QString text;
        Qt::TextFormat textFormat = Qt::AutoText;
        QDialogButtonBox::StandardButtons buttons;
        int icon = 0;
        bool neverAskAgainShown = false;
        Qt::WindowModality modality = Qt::NonModal;
        bool staysOnTop = false;
        // The standard button holding the box's focus when the answer ran; NoButton for none.
        QDialogButtonBox::StandardButton focusButton = QDialogButtonBox::NoButton;
        // False while the answer is pending, or when it could not be given.
        bool answered = false;
    };
    // A free answer; return false when it could not be given.
    using Action = std::function<bool(MessageWindow*)>;

    MessageWindowTestAnswer();
    ~MessageWindowTestAnswer();
    MessageWindowTestAnswer(const MessageWindowTestAnswer&) = delete;
    MessageWindowTestAnswer& operator=(const MessageWindowTestAnswer&) = delete;

    // Queues the answer for the next box that appears.
    MessageWindowTestAnswer& press(QDialogButtonBox::StandardButton button, bool checkNeverAskAgain = false);
    MessageWindowTestAnswer& closeFromTitleBar();
    MessageWindowTestAnswer& run(Action action);

    const QList<Shown>& shown() const { return m_Shown; }
    int pendingAnswers() const { return m_Answers.size(); }

    // Building blocks for free answers.
    static bool pressButton(MessageWindow* box, QDialogButtonBox::StandardButton button);
    static bool clickNeverAskAgain(MessageWindow* box);
    // Sends the close request that the window system sends for the title bar's close button.
    static void titleBarClose(MessageWindow* box);

private:
    void messageWindowShown(MessageWindow* box) override;

    QList<Action> m_Answers;
    QList<Shown> m_Shown;
    // Parent of the pending answer calls: they die with the seam.
    std::unique_ptr<QObject> m_Pending;
    MessageWindowWatcher* m_Previous;
};

} // namespace Dialogs
