#include "vorn/settings/settings.h"

#include "vorn/utils/path.h"

#include <QDir>
#include <QHash>

namespace Vorn {

namespace {

QHash<int, QString>& storePaths()
{
    static QHash<int, QString> paths {{Settings::Theme, QStringLiteral(":/")}};
    return paths;
}

} // namespace

Settings::Settings(int storeType, QObject* parent)
    : QSettings(filePath(storeType), QSettings::IniFormat, parent)
    , m_StoreType(storeType)
{
}

void Settings::setPath(int storeType, const QString& directory)
{
    storePaths().insert(storeType, directory);
}

QString Settings::path(int storeType)
{
    const QString path = storePaths().value(storeType);
    // The data directory's stores are usable before start-up binds them explicitly.
    if (path.isEmpty() && (storeType == Data || storeType == Proxy))
        return Utils::Path::writableDataPath();
    return path;
}

QString Settings::fileName()
{
    return QStringLiteral("application_setting.ini");
}

QString Settings::filePath(int storeType)
{
    const QString directory = path(storeType);
    // A store without a directory yet must not write beside the process: keep it in memory.
    if (directory.isEmpty())
        return QString();
    return directory.endsWith(QLatin1Char('/')) ? directory + fileName() : directory + QLatin1Char('/') + fileName();
}

} // namespace Vorn
