#pragma once

#include <QByteArray>

// The web engine's sandbox refuses to start for root: the first page (a chat window, a file offer)
// would end the program. Run as root, the program starts the engine without it, as its tests do.
class WebEngineSandbox
{
public:
    enum Choice {
        Kept,
        // The environment already runs the engine without it.
        OffByEnvironment,
        OffForRoot,
    };

    static const char* const DisableVariable;
    static const char* const FlagsVariable;

    // disableVariableSet: whether DisableVariable is set at all, which is what the engine reads.
    static Choice choose(unsigned effectiveUserId, bool disableVariableSet, const QByteArray& chromiumFlags);
    // Chooses for this process and, for root, sets DisableVariable before the engine first starts.
    static Choice apply();
};
