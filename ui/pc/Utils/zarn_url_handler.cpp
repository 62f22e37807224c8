/*
 * Keeps the link text it is given; initialize changes no state, whatever session it receives.
 */
#include "Utils/zarn_url_handler.h"

#include "vorn/sessions/session_manager_base.h"

namespace Utils {

ZarnUrlHandler::ZarnUrlHandler(const QString& payload)
    : m_Payload(payload)
{
}

void ZarnUrlHandler::initialize(Vorn::Sessions::SessionManagerBase* session)
{
    if (!session)
        return;
}

} // namespace Utils
