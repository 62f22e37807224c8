#pragma once

#include "Utils/windowing/system_tray.h"

// Whether the desktop has a tray, as a test decides it, for as long as this lives.
class TrayAvailability
{
public:
    explicit TrayAvailability(bool available)
    {
        Utils::SystemTray::setAvailabilityQuery([available] { return available; });
    }
    ~TrayAvailability() { Utils::SystemTray::setAvailabilityQuery(nullptr); }
    TrayAvailability(const TrayAvailability&) = delete;
    TrayAvailability& operator=(const TrayAvailability&) = delete;
};
