#include "Utils/history/timeline_ui_helper.h"

#include "Dialogs/message_window.h"

namespace Utils {

namespace {
// The failure is reported after the list settled, not in the middle of the user's click.
constexpr int ShowDelayMs = 1000;
} // namespace

TimelineUiHelper::TimelineUiHelper(QObject* parent)
    : QObject(parent)
{
}

TimelineUiHelper::~TimelineUiHelper()
{
    // The boxes have no parent: they go with the helper's window.
    for (Dialogs::MessageWindow* box : {m_DeleteFailed.data(), m_ReadStateFailed.data()}) {
        if (box)
            box->close();
    }
}

void TimelineUiHelper::showDeleteFailed(bool alwaysOnTop)
{
    show(m_DeleteFailed,
        tr("Unable to delete selected message(s). Please try again later or contact your administrator."), alwaysOnTop);
}

void TimelineUiHelper::showReadStateFailed(bool alwaysOnTop)
{
    show(m_ReadStateFailed,
        tr("Unable to set selected state for message(s). Please try again later or contact your administrator."),
        alwaysOnTop);
}

void TimelineUiHelper::show(QPointer<Dialogs::MessageWindow>& box, const QString& text, bool alwaysOnTop)
{
    if (box) {
        // A box still waiting for its delay stays as it is.
        if (box->isVisible())
            box->showAndActivate();
        return;
    }
    box = Dialogs::MessageWindow::showInformation(
        tr("Action failed"), text, alwaysOnTop, ShowDelayMs, QDialogButtonBox::Ok, false);
}

} // namespace Utils
