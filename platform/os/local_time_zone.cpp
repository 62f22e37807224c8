#include "os/local_time_zone.h"

#include <QFile>
#include <QFileInfo>

#include <ctime>

namespace Os {

namespace {

QString& pinned()
{
    static QString file;
    return file;
}

QByteArray readZone(const QString& file)
{
    QFile zone(file);
    return zone.open(QIODevice::ReadOnly) ? zone.readAll() : QByteArray();
}

// The C library reads the zone file again only when TZ reads differently from the last time, so a
// changed zone is named in the other of two spellings of the same path.
QByteArray spelling(const QString& file, bool other)
{
    const QFileInfo info(file);
    const QString path = other ? info.absolutePath() + QLatin1String("/./") + info.fileName() : file;
    return ':' + QFile::encodeName(path);
}

void setZone(const QByteArray& value)
{
    // Replacing a variable that exists keeps the old string alive, so threads reading it meanwhile
    // are safe.
    qputenv("TZ", value);
    tzset();
}

} // namespace

bool LocalTimeZone::pin(const QString& zoneFile)
{
#if defined(Q_OS_UNIX)
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(zoneFile))
        return false;
    setZone(spelling(zoneFile, false));
    pinned() = zoneFile;
    return true;
#else
    Q_UNUSED(zoneFile)
    return false;
#endif
}

LocalTimeZone::LocalTimeZone(QObject* parent)
    : QObject(parent)
{
    if (pinned().isEmpty())
        return;
    m_Zone = readZone(pinned());
    watch();
    // Setting the system's zone replaces the file (or the link to it) in its directory; an editor
    // may write it in place.
    connect(&m_Watcher, &QFileSystemWatcher::directoryChanged, this, &LocalTimeZone::onZoneChanged);
    connect(&m_Watcher, &QFileSystemWatcher::fileChanged, this, &LocalTimeZone::onZoneChanged);
}

void LocalTimeZone::watch()
{
    const QString directory = QFileInfo(pinned()).absolutePath();
    if (!m_Watcher.directories().contains(directory))
        m_Watcher.addPath(directory);
    // A replaced file is a new one to watch.
    if (!m_Watcher.files().contains(pinned()) && QFileInfo::exists(pinned()))
        m_Watcher.addPath(pinned());
}

void LocalTimeZone::onZoneChanged()
{
    watch();
    const QByteArray zone = readZone(pinned());
    if (zone.isEmpty() || zone == m_Zone)
        return;
    m_Zone = zone;
    const bool other = qgetenv("TZ") == spelling(pinned(), false);
    setZone(spelling(pinned(), other));
}

} // namespace Os
