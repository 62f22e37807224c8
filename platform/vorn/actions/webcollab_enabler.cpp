/*
 * Keeps the two failure flags and emits enable(this) once for a call that changes either or both,
 * after both are stored, so that a directly connected slot reads the new pair.
 */
#include "vorn/actions/webcollab_enabler.h"

namespace Vorn {
namespace Actions {

WebcollabEnabler::WebcollabEnabler(QObject* parent)
    : Enabler(parent)
{
}

void WebcollabEnabler::setFailures(bool authorizationFailed, bool connectionFailed)
{
    if (authorizationFailed == m_AuthorizationFailed && connectionFailed == m_ConnectionFailed)
        return;
    m_AuthorizationFailed = authorizationFailed;
    m_ConnectionFailed = connectionFailed;
    emit enable(this);
}

} // namespace Actions
} // namespace Vorn
