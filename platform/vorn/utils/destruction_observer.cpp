/*
 * Keeps at most one destroyed() connection, which attach() replaces and detach() drops, so a null
 * argument to attach() simply ends the observation.
 */
#include "vorn/utils/destruction_observer.h"

namespace Vorn {
namespace Utils {

DestructionObserver::DestructionObserver(const QObject* object)
{
    attach(object);
}

DestructionObserver::DestructionObserver(const DestructionObserver& other)
    : QObject()
{
    attach(other.m_Observed);
}

DestructionObserver::~DestructionObserver()
{
    detach();
}

void DestructionObserver::attach(const QObject* object)
{
    detach();
    if (!object)
        return;
    m_Observed = object;
    m_Connection = connect(object, &QObject::destroyed, this, &DestructionObserver::onDestroyed);
}

void DestructionObserver::detach()
{
    if (m_Connection)
        disconnect(m_Connection);
    m_Connection = QMetaObject::Connection();
    m_Observed = nullptr;
}

void DestructionObserver::onDestroyed()
{
    // Detaching before the hook runs lets an override attach() to another object without this call
    // undoing it afterwards.
    detach();
    observedDestroyed();
}

} // namespace Utils
} // namespace Vorn
