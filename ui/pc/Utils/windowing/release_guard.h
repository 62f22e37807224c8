#pragma once

namespace Utils {

// Calls a release function when it goes. Gives the end of a process-wide service (the shared QML
// engine, the language-change relay) a place among its owner's members, so that the declaration
// order fixes when it ends.
class ReleaseGuard
{
public:
    explicit ReleaseGuard(void (*release)())
        : m_Release(release)
    {
    }
    ~ReleaseGuard()
    {
        if (m_Release)
            m_Release();
    }
    ReleaseGuard(const ReleaseGuard&) = delete;
    ReleaseGuard& operator=(const ReleaseGuard&) = delete;

private:
    void (*m_Release)();
};

} // namespace Utils
