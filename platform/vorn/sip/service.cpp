/*
 * Makes connections that refer back to the service, and compares a sign-in failure with the last
 * one kept for the same address.
 */
#include "vorn/sip/service.h"

#include "vorn/sip/connection.h"

namespace Vorn::Sip {

Vorn::Backend::Connection* Service::connectTo(const QString& address, QObject* parent)
{
    return new Connection(*this, address, parent);
}

bool Service::isNewSignInFailure(const QString& address, const QString& failure)
{
    QString& latest = m_SignInFailures[address];
    if (latest == failure)
        return false;
    latest = failure;
    return true;
}

} // namespace Vorn::Sip
