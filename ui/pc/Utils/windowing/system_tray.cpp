#include "Utils/windowing/system_tray.h"

#include <QSystemTrayIcon>

namespace Utils {

namespace {

SystemTray::Query& query()
{
    static SystemTray::Query current;
    return current;
}

} // namespace

bool SystemTray::isAvailable()
{
    return query() ? query()() : QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTray::setAvailabilityQuery(Query replacement)
{
    query() = std::move(replacement);
}

} // namespace Utils
