#pragma once

namespace Zu {
namespace Core {

// Writes the current call stack as one debug record under "AppLogger".
void do_backtrace();

} // namespace Core
} // namespace Zu
