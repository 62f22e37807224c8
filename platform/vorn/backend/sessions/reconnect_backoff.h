#pragma once

namespace Vorn {
namespace Sessions {

// The waits between a session's reconnection tries: the first wait, then twice the one before up to
// the longest, each shortened at random by up to the jitter's share of it, so that the clients a
// server restart dropped do not all come back at the same moment. A wait is never longer than the
// longest and never shorter than (1 - jitter) of its undisturbed length.
class ReconnectBackoff
{
public:
    struct Figures
    {
        int firstDelay = 1000; // milliseconds
        int longestDelay = 60000; // milliseconds
        double jitter = 0.25; // share of a wait, 0 to 1
    };

    explicit ReconnectBackoff(const Figures& figures);

    // The wait before the next try; each call is one more try.
    int nextDelay();
    // The undisturbed wait before try number `tries` (0 the first).
    int baseDelay(int tries) const;
    // Back to the first wait, after a success.
    void reset() { m_Tries = 0; }
    int tries() const { return m_Tries; }

private:
    Figures m_Figures;
    int m_Tries = 0;
};

} // namespace Sessions
} // namespace Vorn
