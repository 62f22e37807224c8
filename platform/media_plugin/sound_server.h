#pragma once

#include <functional>

namespace Media {

// Whether a sound server takes the sounds. Qt's sound effects try to reach the server again at every
// sound they make; on a machine without one that is a failed attempt, and a log record, for each
// ring or alert. The server is looked for once, and again only after the devices have changed.
class SoundServer
{
public:
    using Probe = std::function<bool()>;

    // probe: true when a server answers now; it may block briefly.
    explicit SoundServer(Probe probe = reachable);

    // Looks for the server on the first question after construction or a device change.
    bool isAvailable();
    // The devices were read again: the next question looks for the server anew.
    void devicesChanged();

    // Connects to the PulseAudio server the desktop names, without starting one.
    static bool reachable();

private:
    Probe m_Probe;
    bool m_Known = false;
    bool m_Available = false;
};

} // namespace Media
