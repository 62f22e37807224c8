#pragma once

#include <QDialogButtonBox>
#include <QList>
#include <QString>

#include <functional>

class QPushButton;

namespace Dialogs {
class MessageWindow;
}
namespace Vorn {
namespace MediaEngine {
class CallBasePtr;
}
} // namespace Vorn

namespace Utils {

// The question a drop between lists asks: a non-modal box, not on top and without a parent, with
// Cancel, that goes away by itself when a call it is about ends. Build it, add the choices, then
// show it.
class DropQuestion
{
public:
    static Dialogs::MessageWindow* create(
        const QString& title, const QString& text, const QList<Vorn::MediaEngine::CallBasePtr*>& closingCalls);
    // A choice that runs action, then closes the box.
    static QPushButton* addChoice(Dialogs::MessageWindow* box, const QString& text, QDialogButtonBox::ButtonRole role,
        const std::function<void()>& action);
    // Shows the box with the keyboard focus on Cancel.
    static void show(Dialogs::MessageWindow* box);
};

} // namespace Utils
