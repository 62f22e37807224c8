#pragma once

#include <QString>

namespace Vorn {
namespace Utils {

class Path
{
public:
    // The per-user writable data directory (QStandardPaths::AppDataLocation): it follows the
    // organisation and application names, so set those first. Not created here.
    static QString writableDataPath();
};

} // namespace Utils
} // namespace Vorn
