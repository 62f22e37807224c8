/*
 * Reads and writes one environment.d file per scope: value() parses the file afresh, while
 * setValue() loads it, edits the text through EnvironmentFile and replaces the whole file. Nothing
 * is cached, so the next call sees what other programs have written. An empty filePath() means
 * that no directory is known; reads then give an empty string and writes fail.
 */
#include "os/environment_store.h"

#include "os/environment_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace Os {

EnvironmentStore::EnvironmentStore(Scope scope, const QString& directory)
    : m_Scope(scope)
    , m_Directory(directory.isEmpty() ? defaultDirectory(scope) : directory)
{
}

QString EnvironmentStore::filePath() const
{
    if (m_Directory.isEmpty())
        return QString();
    return QDir(m_Directory).filePath(fileName(m_Scope));
}

QString EnvironmentStore::value(const QString& name) const
{
    QFile file(filePath());
    // An unreadable file gives the same result as a missing variable.
    if (filePath().isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    return EnvironmentFile(QString::fromUtf8(file.readAll())).value(name);
}

bool EnvironmentStore::setValue(const QString& name, const QString& value)
{
    const QString path = filePath();
    if (path.isEmpty())
        return false;
    QFile existing(path);
    QString text;
    if (existing.exists()) {
        // Never replace a file that we could not read: its other lines would be lost.
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        text = QString::fromUtf8(existing.readAll());
        existing.close();
    }
    EnvironmentFile file(text);
    // The edit comes before mkpath(), so a refused name or value does not create the directory.
    if (!file.setValue(name, value) || !QDir().mkpath(m_Directory))
        return false;
    // The data goes to a temporary file that replaces the old one only in commit(); returning
    // early leaves the old file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = file.text().toUtf8();
    if (out.write(data) != data.size())
        return false;
    return out.commit();
}

QString EnvironmentStore::defaultDirectory(Scope scope)
{
    if (scope == Scope::Machine)
        return QStringLiteral("/etc/environment.d");
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : QDir(config).filePath(QStringLiteral("environment.d"));
}

QString EnvironmentStore::fileName(Scope scope)
{
    return scope == Scope::Machine ? QStringLiteral("50-zarn.conf") : QStringLiteral("60-zarn.conf");
}

} // namespace Os
