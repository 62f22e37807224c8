#pragma once

#include <QString>

namespace Os {

// String values that the Windows build keeps in the registry, kept in an ini file instead, under
// the same key path and value name: key path "HKEY_CURRENT_USER\Software\Velmora\Velmora ZUM!"
// and value "Installer Language" become that group and key. '\' and '/' both separate the key
// path's parts. Unlike the registry, names are case-sensitive.
class RegistryStore
{
public:
    // An empty path means defaultFilePath().
    explicit RegistryStore(const QString& filePath = QString());

    // "registry.ini" in the organisation's directory under $XDG_CONFIG_HOME (the application
    // name when no organisation is set).
    static QString defaultFilePath();
    QString filePath() const { return m_FilePath; }

    bool contains(const QString& keyPath, const QString& name) const;
    QString value(const QString& keyPath, const QString& name, const QString& defaultValue = QString()) const;
    // False when the file cannot be written or the name is empty or contains '\' or '/'.
    bool setValue(const QString& keyPath, const QString& name, const QString& value);
    // Removes one value; the key's other values stay. Succeeds when there was none.
    bool remove(const QString& keyPath, const QString& name);

private:
    QString m_FilePath;
};

} // namespace Os
