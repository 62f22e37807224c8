#pragma once

#include <functional>

namespace Utils {

// Whether the desktop shows tray icons. A window that would hide into the tray minimises instead
// where there is none, so the user is never left without a way back. Tests replace the answer.
class SystemTray
{
public:
    using Query = std::function<bool()>;

    static bool isAvailable();

private:
    // Tests answer instead (tests/support/ui_test_tuning.h); empty: QSystemTrayIcon::isSystemTrayAvailable.
    friend struct TestTuning;
    static Query& query();
};

} // namespace Utils
