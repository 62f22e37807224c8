/*
 * Keeps the address; the phase starts as Connecting and the user empty.
 */
#include "vorn/backend/connection.h"

namespace Vorn {
namespace Backend {

Connection::Connection(const QString& address, QObject* parent)
    : QObject(parent)
    , m_Address(address)
{
}

} // namespace Backend
} // namespace Vorn
