#include "vorn/sip/service.h"

#include "vorn/sip/connection.h"

namespace Vorn::Sip {

Vorn::Backend::Connection* Service::connectTo(const QString& address, QObject* parent)
{
    return new Connection(*this, address, parent);
}

} // namespace Vorn::Sip
