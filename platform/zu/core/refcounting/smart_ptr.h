#pragma once

#include "zu/core/logging/logging.h"
#include "zu/core/ref_countable.h"

#include <QObject>

#include <type_traits>

namespace Zu {
namespace Core {
namespace Refcounting {

// Intrusive reference-counting pointer: every non-null SmartPtr holds one reference of its pointee.
// T derives from RefCountable (as a second base when T is a QObject). The pointee is deleted by the
// pointer that drops its last reference, and only when its delete-on-zero flag is set.
template <typename T> class SmartPtr
{
public:
    SmartPtr(T* pointee = nullptr)
        : m_T(pointee)
    {
        if (m_T) {
            if (counted()->traceEnabled() || counted()->ReferenceCount() > REFCOUNT_MAX)
                traceCall(" calling Reference() for ");
            counted()->Reference();
        }
    }

    SmartPtr(const SmartPtr& other)
        : m_T(other.m_T)
    {
        if (m_T) {
            if (countSuspicious())
                traceCall(" calling Reference() for ");
            counted()->Reference();
        }
    }

    virtual ~SmartPtr()
    {
        if (m_T) {
            if (countSuspicious())
                traceCall(" calling Unreference() for ");
            if (counted()->Unreference()) {
                T* pointee = m_T;
                m_T = nullptr;
                delete pointee;
            }
        }
    }

    // The old pointee is released before the new one gains its reference.
    SmartPtr& operator=(T* pointee)
    {
        checkCount();
        if (pointee == m_T)
            return *this;
        if (m_T) {
            if (countSuspicious())
                traceCall(" calling Unreference() for ");
            if (counted()->Unreference())
                delete m_T;
        }
        m_T = pointee;
        if (m_T) {
            if (countSuspicious())
                traceCall(" calling Reference() for ");
            counted()->Reference();
        }
        return *this;
    }

    SmartPtr& operator=(const SmartPtr& other) { return *this = other.m_T; }

    // Logs on an empty pointer and returns null anyway: callers test the pointer first.
    T* operator->()
    {
        checkCount();
        ZU_ASSERT(m_T, "NULL pointer dereference");
        return m_T;
    }
    const T* operator->() const
    {
        checkCount();
        ZU_ASSERT(m_T, "NULL pointer dereference");
        return m_T;
    }

    T* Raw() const
    {
        checkCount();
        return m_T;
    }

private:
    static constexpr quint32 REFCOUNT_MAX = RefCountable::REFCOUNT_MAX;

    const RefCountable* counted() const { return m_T; }
    RefCountable* counted() { return m_T; }

    // Copying or releasing at 0 means the count is already wrong; constructing from a new pointee at 0 is normal.
    bool countSuspicious() const
    {
        return counted()->traceEnabled() || counted()->ReferenceCount() == 0
            || counted()->ReferenceCount() > REFCOUNT_MAX;
    }

    void checkCount() const { ZU_ASSERT(!m_T || m_T->ReferenceCount() < REFCOUNT_MAX, "Refcount error!"); }

    void traceCall(const char* text) const
    {
        if constexpr (std::is_base_of_v<QObject, T>)
            ZU_LOG_TRACE << "SmartPtr " << static_cast<const void*>(this) << text << static_cast<const QObject*>(m_T);
        else
            ZU_LOG_TRACE << "SmartPtr " << static_cast<const void*>(this) << text << static_cast<const void*>(m_T);
    }

    T* m_T;
};

} // namespace Refcounting
} // namespace Core
} // namespace Zu
