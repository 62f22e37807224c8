#include "vorn/utils/path.h"

#include <QStandardPaths>

namespace Vorn {
namespace Utils {

QString Path::writableDataPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace Utils
} // namespace Vorn
