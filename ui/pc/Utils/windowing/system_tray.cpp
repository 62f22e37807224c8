/*
 * Answers from the replaceable query when one is set, else asks Qt each time.
 */
#include "Utils/windowing/system_tray.h"

#include <QSystemTrayIcon>

namespace Utils {

bool SystemTray::isAvailable()
{
    return query() ? query()() : QSystemTrayIcon::isSystemTrayAvailable();
}

SystemTray::Query& SystemTray::query()
{
    static Query current;
    return current;
}

} // namespace Utils
