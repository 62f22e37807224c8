/*
 * Fits the one-line text dialog to naming a group. Whether the name passed in is null decides
 * between add and edit wording once, and every language change applies that same wording again.
 */
#include "Widgets/group_name_input.h"

#include <QEvent>

namespace Widgets {

GroupNameInput::GroupNameInput(const QString& name, bool alwaysOnTop, QWidget* parent)
    : InputWidget(name, alwaysOnTop, parent)
    , m_AddMode(name.isNull())
{
    setMaxLength(MaxNameLength);
    retranslate();
}

GroupNameInput::~GroupNameInput() = default;

void GroupNameInput::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    InputWidget::changeEvent(event);
}

void GroupNameInput::retranslate()
{
    if (m_AddMode) {
        setTitle(tr("Add Group"));
        setLabelText(tr("Enter a group name"));
    } else {
        setTitle(tr("Edit Group"));
        setLabelText(tr("Edit group name"));
    }
}

} // namespace Widgets
