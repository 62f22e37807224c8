/*
 * Hands the parent to QObject; a non-null parent deletes the helper with it.
 */
#include "Utils/window_manager_call_helper.h"

namespace Utils {

WindowManagerCallHelper::WindowManagerCallHelper(QObject* parent)
    : QObject(parent)
{
}

} // namespace Utils
