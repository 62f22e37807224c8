/*
 * Gives the group box an empty vertical layout, ready for rows added from outside.
 */
#include "Preferences/Widgets/protocols_widget.h"

#include <QVBoxLayout>

namespace Preferences {
namespace Widgets {

ProtocolsWidget::ProtocolsWidget(QWidget* parent)
    : QGroupBox(parent)
{
    new QVBoxLayout(this);
}

ProtocolsWidget::~ProtocolsWidget() = default;

} // namespace Widgets
} // namespace Preferences
