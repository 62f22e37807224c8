#include "Utils/drag_drop/drop_question.h"

#include "Dialogs/message_window.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "zu/core/logging/logging.h"

#include <QPushButton>

namespace Utils {

namespace {
constexpr int QuestionIcon = 12;
} // namespace

Dialogs::MessageWindow* DropQuestion::create(
    const QString& title, const QString& text, const QList<Vorn::MediaEngine::CallBasePtr*>& closingCalls)
{
    auto* box = new Dialogs::MessageWindow(
        nullptr, title, text, false, QuestionIcon, QDialogButtonBox::Cancel, false, false, false);
    for (Vorn::MediaEngine::CallBasePtr* call : closingCalls) {
        // A choice about a call that ended can no longer be carried out.
        if (call)
            ZU_CONNECT(call, &Vorn::MediaEngine::CallBasePtr::closed, box, &Dialogs::MessageWindow::closeMessage);
    }
    return box;
}

QPushButton* DropQuestion::addChoice(Dialogs::MessageWindow* box, const QString& text,
    QDialogButtonBox::ButtonRole role, const std::function<void()>& action)
{
    QPushButton* button = box->addButton(text, role, false);
    // The action first: closing deletes the box, and with it what waits for the box to go.
    QObject::connect(button, &QPushButton::clicked, box, action);
    QObject::connect(button, &QPushButton::clicked, box, &Dialogs::MessageWindow::closeMessage);
    return button;
}

void DropQuestion::show(Dialogs::MessageWindow* box)
{
    box->show();
    box->raise();
    box->activateWindow();
    box->setFocusButton(QDialogButtonBox::Cancel);
}

} // namespace Utils
