#pragma once

#include "support/ui_test_tuning.h"

// Whether the desktop has a tray, as a test decides it, for as long as this lives.
class TrayAvailability
{
public:
    explicit TrayAvailability(bool available)
    {
        Utils::TestTuning::setTrayQuery([available] { return available; });
    }
    ~TrayAvailability() { Utils::TestTuning::setTrayQuery(nullptr); }
    TrayAvailability(const TrayAvailability&) = delete;
    TrayAvailability& operator=(const TrayAvailability&) = delete;
};
