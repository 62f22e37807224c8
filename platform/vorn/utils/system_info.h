#pragma once

#include <QString>

namespace Vorn {
namespace Utils {

class SystemInfo
{
public:
    // One info record under "AppLogger": OS, kernel, CPU architecture, Qt version, screens and
    // locale. No host, user or path names go into it.
    static void logSystemData();

    // The text of that record.
    static QString systemData();
};

} // namespace Utils
} // namespace Vorn
