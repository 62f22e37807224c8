#pragma once

#include <QSettings>

namespace Vorn {

// The platform's settings store. Construct one on the stack for each access; the store type
// chooses the file, and one key always uses one store type.
class Settings : public QSettings
{
    Q_OBJECT
public:
    enum StoreType {
        User = 0, // the signed-in user's directory under the data directory
        Data = 1, // the data directory, shared by every user of it
        Installation = 2, // the installation's read-only "settings" directory
        Theme = 3, // the active theme's resources (":/")
        Proxy = 4, // the data directory, proxy credentials
    };
    Q_ENUM(StoreType)

    explicit Settings(int storeType, QObject* parent = nullptr);

    // The directory of a store; its file is fileName() inside it.
    static void setPath(int storeType, const QString& directory);
    static QString path(int storeType);
    static QString fileName();
    static QString filePath(int storeType);

    int storeType() const { return m_StoreType; }

private:
    int m_StoreType;
};

} // namespace Vorn
