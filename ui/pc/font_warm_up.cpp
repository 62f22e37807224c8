/*
 * Starts FcInit on its own thread at construction; wait joins it once.
 */
#include "font_warm_up.h"

#include <fontconfig/fontconfig.h>

FontWarmUp::FontWarmUp()
    : m_Thread([] { FcInit(); })
{
}

FontWarmUp::~FontWarmUp()
{
    wait();
}

void FontWarmUp::wait()
{
    if (m_Thread.joinable())
        m_Thread.join();
}
