#pragma once

#include "Widgets/input_widget.h"

namespace Widgets {

// The "Add Group" / "Edit Group" dialog of the contact list. A null name asks for a new group; any
// other name, even an empty one, is edited.
class GroupNameInput : public InputWidget
{
    Q_OBJECT
public:
    static constexpr int MaxNameLength = 256;

    GroupNameInput(const QString& name, bool alwaysOnTop, QWidget* parent = nullptr);
    ~GroupNameInput() override;

    bool addMode() const { return m_AddMode; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    bool m_AddMode;
};

} // namespace Widgets
