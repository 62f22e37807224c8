#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace Os {

// Keeps local-time conversions cheap. Without TZ the C library checks the system's zone file again
// at every conversion, and Qt converts at almost every operation on a local date-time: a chat
// history of thousands of messages spent most of its time in those checks. Naming the file in TZ
// makes the library read it once; an instance of this class reads it again when the file changes,
// so that the program still follows the system's zone.
class LocalTimeZone : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* SystemZoneFile = "/etc/localtime";

    // Names zoneFile in TZ, unless TZ is set already or the file does not exist. Call it before any
    // other thread starts: other threads read the environment without a lock. False when nothing
    // was changed.
    static bool pin(const QString& zoneFile = QString::fromLatin1(SystemZoneFile));

    // Follows the pinned file; does nothing when pin() did not pin.
    explicit LocalTimeZone(QObject* parent = nullptr);

private:
    void watch();
    void onZoneChanged();

    QFileSystemWatcher m_Watcher;
    QByteArray m_Zone;
};

} // namespace Os
