/*
 * Stores the two service codes handed over at construction; there is no setter, so they stay
 * fixed.
 */
#include "vorn/actions/call_services_enabler.h"

namespace Vorn {
namespace Actions {

CallServicesEnabler::CallServicesEnabler(
    const QString& retrieveCallParkCode, const QString& callPullCode, QObject* parent)
    : Enabler(parent)
    , m_RetrieveCallParkCode(retrieveCallParkCode)
    , m_CallPullCode(callPullCode)
{
}

} // namespace Actions
} // namespace Vorn
