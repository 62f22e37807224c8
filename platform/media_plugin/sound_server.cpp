/*
 * Remembers whether a sound server answers, so that the possibly blocking probe runs only on the
 * first isAvailable() and on the first one after devicesChanged(). The default probe, reachable(),
 * makes a short-lived PulseAudio connection on a main loop of its own.
 */
#include "sound_server.h"

#include <QtGlobal>

#include <pulse/context.h>
#include <pulse/mainloop.h>

namespace Media {

SoundServer::SoundServer(Probe probe)
    : m_Probe(std::move(probe))
{
}

bool SoundServer::isAvailable()
{
    if (!m_Known) {
        // An empty probe counts as no server.
        m_Available = m_Probe && m_Probe();
        m_Known = true;
        if (!m_Available)
            qInfo("No sound server answers: sounds stay silent until the devices change");
    }
    return m_Available;
}

void SoundServer::devicesChanged()
{
    m_Known = false;
}

bool SoundServer::reachable()
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "zarn");
    bool ready = false;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            // Each iteration blocks until something happens; a failed or terminated context ends
            // the wait.
            if (!PA_CONTEXT_IS_GOOD(state) || pa_mainloop_iterate(loop, 1, nullptr) < 0)
                break;
        }
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    // The context uses the loop's API, so it is released before the loop.
    pa_mainloop_free(loop);
    return ready;
}

} // namespace Media
