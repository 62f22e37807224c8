/*
 * Manages a desktop entry that starts a program with the user's session. enable() writes it,
 * disable() deletes it and isEnabled() reads it back; the three find the file through filePath(),
 * so they must be given the same name. An empty path, from an unusable name or a missing
 * configuration directory, makes each of them return false.
 */
#include "os/autostart.h"

#include "os/desktop_exec.h"
#include "os/key_file.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace Os {

namespace {

const QString kEntryGroup = QStringLiteral("Desktop Entry");

bool isFileNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
}

} // namespace

bool Autostart::enable(const QString& name, const QString& executablePath)
{
    const QString path = filePath(name);
    if (path.isEmpty() || executablePath.isEmpty())
        return false;
    KeyFile entry;
    entry.setValue(kEntryGroup, QStringLiteral("Type"), QStringLiteral("Application"));
    entry.setValue(kEntryGroup, QStringLiteral("Name"), name);
    entry.setValue(kEntryGroup, QStringLiteral("Exec"), quoteExecArgument(executablePath));
    entry.setValue(kEntryGroup, QStringLiteral("Terminal"), QStringLiteral("false"));
    return entry.save(path);
}

bool Autostart::disable(const QString& name)
{
    const QString path = filePath(name);
    if (path.isEmpty())
        return false;
    QFile file(path);
    return !file.exists() || file.remove();
}

bool Autostart::isEnabled(const QString& name)
{
    const QString path = filePath(name);
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    KeyFile entry;
    if (!entry.load(path))
        return false;
    // An entry can exist and still be switched off by Hidden=true.
    if (entry.value(kEntryGroup, QStringLiteral("Hidden")).trimmed() == QLatin1String("true"))
        return false;
    return !entry.value(kEntryGroup, QStringLiteral("Exec")).trimmed().isEmpty();
}

// "My App (beta)" first becomes "My-App-beta-", where the blank and the bracket share one dash,
// and then "My-App-beta.desktop". A slash turns into a dash too, so "../x" gives "..-x" and then
// "x.desktop", and the file stays in the autostart directory. Names that differ only in replaced
// characters, such as "My App" and "My-App", share one entry.
QString Autostart::fileName(const QString& name)
{
    QString base;
    for (const QChar c : name) {
        if (isFileNameChar(c))
            base += c;
        else if (!base.endsWith(QLatin1Char('-')))
            base += QLatin1Char('-');
    }
    // No hidden files, no "." or "..", no dangling dashes.
    while (!base.isEmpty() && (base.startsWith(QLatin1Char('-')) || base.startsWith(QLatin1Char('.'))))
        base.remove(0, 1);
    while (!base.isEmpty() && (base.endsWith(QLatin1Char('-')) || base.endsWith(QLatin1Char('.'))))
        base.chop(1);
    // A name such as "..." has nothing left after the trimming.
    if (base.isEmpty())
        return QString();
    return base + QStringLiteral(".desktop");
}

QString Autostart::filePath(const QString& name)
{
    const QString file = fileName(name);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (file.isEmpty() || config.isEmpty())
        return QString();
    return QDir(config).filePath(QStringLiteral("autostart/") + file);
}

} // namespace Os
