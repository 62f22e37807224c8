#pragma once

#include "zu/core/backtrace.h"
#include "zu/core/logging/logging.h"

#include <QtGlobal>

#include <functional>

namespace Zu {
namespace Core {

// Intrusive reference count for objects handed around by Refcounting::SmartPtr.
//
// The owner of a counted object chooses, at construction or through the setters:
// - deleteOnZero: the pointer that drops the last reference deletes the object (default on);
// - trace: every change of the count is logged (default off);
// - typeName: names the object in those records; it must outlive the object (a literal).
// Counting is plain arithmetic: GUI thread only.
class RefCountable
{
public:
    // A count at or above this value is taken for a corrupt one.
    static constexpr quint32 REFCOUNT_MAX = 10000;

    explicit RefCountable(const char* typeName = "RefCountable", bool deleteOnZero = true, bool trace = false)
        : m_TypeName(typeName)
        , m_DeleteOnZero(deleteOnZero)
        , m_Trace(trace)
    {
    }
    // A copy is a new object: it starts without references.
    RefCountable(const RefCountable& other)
        : m_TypeName(other.m_TypeName)
        , m_DeleteOnZero(other.m_DeleteOnZero)
        , m_Trace(other.m_Trace)
    {
    }
    // The count belongs to the object, never to the value assigned to it.
    RefCountable& operator=(const RefCountable&) { return *this; }

    // Orders counted objects by address.
    virtual bool operator<(const RefCountable& other) const { return std::less<const RefCountable*>()(this, &other); }
    virtual ~RefCountable() = default;

    void Reference()
    {
        if (m_Trace || m_RefCount >= REFCOUNT_MAX) {
            ZU_LOG_TRACE << static_cast<const void*>(this) << " Refcount upping to " << quint32(m_RefCount + 1)
                         << " for " << m_TypeName;
            do_backtrace();
        }
        ++m_RefCount;
        ZU_ASSERT(m_RefCount > 0, "Refcount error!");
    }

    // True when the caller dropped the last reference and must delete the object. A count that is
    // already 0 is reported and left at 0.
    bool Unreference()
    {
        if (m_Trace || m_RefCount == 0 || m_RefCount >= REFCOUNT_MAX) {
            ZU_LOG_TRACE << static_cast<const void*>(this) << " Refcount lowering to " << quint32(m_RefCount - 1)
                         << " for " << m_TypeName;
            do_backtrace();
        }
        ZU_ASSERT(m_RefCount > 0, "Refcount error!");
        ZU_ASSERT(m_RefCount < REFCOUNT_MAX, "Refcount error!");
        if (m_RefCount == 0)
            return false;
        --m_RefCount;
        return m_RefCount == 0 && m_DeleteOnZero;
    }

    quint32 ReferenceCount() const { return m_RefCount; }

    bool deleteOnZero() const { return m_DeleteOnZero; }
    void setDeleteOnZero(bool enabled) { m_DeleteOnZero = enabled; }
    bool traceEnabled() const { return m_Trace; }
    void setTraceEnabled(bool enabled) { m_Trace = enabled; }
    const char* typeName() const { return m_TypeName; }
    void setTypeName(const char* typeName) { m_TypeName = typeName; }

protected:
    // For objects that restore a saved state, and for tests that need a count near its limits.
    void setReferenceCount(quint32 count) { m_RefCount = count; }

private:
    quint32 m_RefCount = 0;
    const char* m_TypeName;
    bool m_DeleteOnZero;
    bool m_Trace;
};

} // namespace Core
} // namespace Zu
