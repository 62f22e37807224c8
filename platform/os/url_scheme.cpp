/*
 * Registers, removes and checks a scheme's handler through two files that must agree: a desktop
 * entry holding the command line, and the mimeapps.list line that names the entry's id.
 * desktopFileId() checks and lower-cases the scheme, and its empty result makes the callers give
 * up, so an invalid scheme touches no file. registerScheme() writes the entry first and the list
 * second; isRegistered() compares both with the same execLine() and mimeType() text that
 * registration stores.
 */
#include "os/url_scheme.h"

#include "os/desktop_exec.h"
#include "os/key_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace Os {

namespace {

const QString kEntryGroup = QStringLiteral("Desktop Entry");
const QString kDefaultsGroup = QStringLiteral("Default Applications");

QString mimeType(const QString& scheme)
{
    return QStringLiteral("x-scheme-handler/") + scheme.toLower();
}

// Splits one default-application line into ids in file order, without blanks or repeats:
// "a.desktop; ;b.desktop;a.desktop;" gives a.desktop, b.desktop. An empty value splits into one
// empty part, which is skipped, so the result is an empty list.
QStringList handlerIds(const KeyFile& list, const QString& key)
{
    QStringList ids;
    const QStringList parts = list.value(kDefaultsGroup, key).split(QLatin1Char(';'));
    for (const QString& part : parts) {
        const QString id = part.trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QString execLine(const QString& executablePath)
{
    // "--%u" glues the link to the dashes: the program receives one argument "--<link>".
    return quoteExecArgument(executablePath) + QStringLiteral(" --%u");
}

bool writeEntry(const QString& path, const QString& scheme, const QString& displayName, const QString& executablePath)
{
    // Starts blank instead of loading the file at path, so keys of an earlier entry are not
    // carried over.
    KeyFile entry;
    entry.setValue(kEntryGroup, QStringLiteral("Type"), QStringLiteral("Application"));
    entry.setValue(kEntryGroup, QStringLiteral("Name"), displayName.isEmpty() ? scheme : displayName);
    entry.setValue(kEntryGroup, QStringLiteral("Exec"), execLine(executablePath));
    entry.setValue(kEntryGroup, QStringLiteral("Terminal"), QStringLiteral("false"));
    entry.setValue(kEntryGroup, QStringLiteral("NoDisplay"), QStringLiteral("true"));
    entry.setValue(kEntryGroup, QStringLiteral("MimeType"), mimeType(scheme) + QLatin1Char(';'));
    return entry.save(path);
}

} // namespace

bool UrlScheme::registerScheme(const QString& scheme, const QString& displayName, const QString& executablePath)
{
    const QString id = desktopFileId(scheme);
    const QString listPath = mimeAppsListPath();
    if (id.isEmpty() || listPath.isEmpty() || executablePath.isEmpty())
        return false;
    // The entry comes before the list, so a failed write here leaves the user's current default
    // untouched.
    if (!writeEntry(desktopFilePath(scheme), scheme.toLower(), displayName, executablePath))
        return false;

    KeyFile list;
    if (!list.load(listPath))
        return false;
    const QString key = mimeType(scheme);
    QStringList ids = handlerIds(list, key);
    // Moves our id to the front without listing it twice: for "foo",
    // "a.desktop;zarn-url-foo.desktop" becomes "zarn-url-foo.desktop;a.desktop".
    ids.removeAll(id);
    ids.prepend(id);
    list.setValue(kDefaultsGroup, key, ids.join(QLatin1Char(';')));
    return list.save(listPath);
}

bool UrlScheme::unregisterScheme(const QString& scheme)
{
    const QString id = desktopFileId(scheme);
    const QString listPath = mimeAppsListPath();
    if (id.isEmpty() || listPath.isEmpty())
        return false;

    // A failed removal of the entry is remembered, not returned at once, so the list is still
    // cleaned up.
    bool ok = true;
    QFile entry(desktopFilePath(scheme));
    if (entry.exists() && !entry.remove())
        ok = false;

    KeyFile list;
    if (!list.load(listPath))
        return false;
    const QString key = mimeType(scheme);
    QStringList ids = handlerIds(list, key);
    // removeAll() returns how many it removed; at zero the list needs no rewrite, and the result
    // rests on the entry alone.
    if (!ids.removeAll(id))
        return ok;
    if (ids.isEmpty()) {
        list.remove(kDefaultsGroup, key);
        list.removeGroupIfEmpty(kDefaultsGroup);
    } else
        list.setValue(kDefaultsGroup, key, ids.join(QLatin1Char(';')));
    // save() stands before ok so that it runs even when the entry could not be removed.
    return list.save(listPath) && ok;
}

bool UrlScheme::isRegistered(const QString& scheme, const QString& executablePath)
{
    const QString id = desktopFileId(scheme);
    const QString entryPath = desktopFilePath(scheme);
    const QString listPath = mimeAppsListPath();
    if (id.isEmpty() || entryPath.isEmpty() || listPath.isEmpty() || executablePath.isEmpty()
        || !QFile::exists(entryPath))
        return false;
    KeyFile entry;
    // The whole Exec text must match, so a registration for another path of the program does not
    // count.
    if (!entry.load(entryPath) || entry.value(kEntryGroup, QStringLiteral("Exec")) != execLine(executablePath))
        return false;
    KeyFile list;
    if (!list.load(listPath))
        return false;
    const QStringList ids = handlerIds(list, mimeType(scheme));
    return !ids.isEmpty() && ids.first() == id;
}

bool UrlScheme::isValidScheme(const QString& scheme)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
    return pattern.match(scheme).hasMatch();
}

QString UrlScheme::desktopFileId(const QString& scheme)
{
    if (!isValidScheme(scheme))
        return QString();
    return QStringLiteral("zarn-url-") + scheme.toLower() + QStringLiteral(".desktop");
}

QString UrlScheme::desktopFilePath(const QString& scheme)
{
    const QString id = desktopFileId(scheme);
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (id.isEmpty() || directory.isEmpty())
        return QString();
    return QDir(directory).filePath(id);
}

QString UrlScheme::mimeAppsListPath()
{
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (directory.isEmpty())
        return QString();
    return QDir(directory).filePath(QStringLiteral("mimeapps.list"));
}

} // namespace Os
