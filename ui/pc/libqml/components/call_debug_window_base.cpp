/*
 * Gives a call debug window its title and makes Qt delete it when it closes.
 */
#include "libqml/components/call_debug_window_base.h"

namespace QML {

CallDebugWindowBase::CallDebugWindowBase(QWidget* parent)
    : Window(false, parent)
{
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowTitle(tr("Call debug"));
}

CallDebugWindowBase::~CallDebugWindowBase() = default;

} // namespace QML
