#pragma once

#include <QString>

namespace Os {

// Environment variables published to the user's sessions through systemd's environment.d: the
// user scope is $XDG_CONFIG_HOME/environment.d, the machine scope /etc/environment.d. Each scope
// has a file of its own, the user's sorting after the machine's so that its values win, and the
// names differ so that neither file masks the other.
class EnvironmentStore
{
public:
    enum class Scope { User, Machine };

    // An empty directory means the scope's standard one; tests pass a temporary one.
    explicit EnvironmentStore(Scope scope, const QString& directory = QString());

    Scope scope() const { return m_Scope; }
    QString filePath() const;

    // Empty when the file or the variable is missing (see EnvironmentFile::value).
    QString value(const QString& name) const;
    // Keeps the file's other lines. False, without a message, when the file cannot be written
    // (for example the machine scope without the rights) or the name or value cannot be stored.
    bool setValue(const QString& name, const QString& value);

    static QString defaultDirectory(Scope scope);
    static QString fileName(Scope scope);

private:
    Scope m_Scope;
    QString m_Directory;
};

} // namespace Os
