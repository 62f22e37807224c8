#pragma once

#include <QMetaType>

namespace Utils {

// The page the call-settings window opens at.
enum CallSettingsPage {
    NoCallSettingsPage = 0, // the window's first page
    HalcyraAnywherePage = 1,
    RemoteOfficePage = 2,
    SimultaneousRingPage = 3,
    CallForwardingPage = 4,
    DoNotDisturbPage = 5,
    HideNumberPage = 6,
};

} // namespace Utils

Q_DECLARE_METATYPE(Utils::CallSettingsPage)
