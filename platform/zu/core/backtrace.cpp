#include "zu/core/backtrace.h"

#include "zu/core/logging/logging.h"

#include <execinfo.h>

#include <cstdlib>

namespace Zu {
namespace Core {

void do_backtrace()
{
    void* frames[32];
    const int count = ::backtrace(frames, 32);
    char** symbols = ::backtrace_symbols(frames, count);
    QString text = QStringLiteral("Backtrace:");
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i) {
        text += QLatin1String("\n  ");
        text += symbols ? QString::fromLocal8Bit(symbols[i]) : QString::number(quintptr(frames[i]), 16);
    }
    std::free(symbols);
    ::Zu::Core::Logging::ApacheLogger::write(__FILE__, __LINE__, Q_FUNC_INFO, Logging::Debug, "AppLogger", text);
}

} // namespace Core
} // namespace Zu
