#pragma once

#include "vorn/utils/destruction_observer.h"

#include <type_traits>

namespace Vorn {
namespace Utils {
namespace Const {

// Guarded pointer to a platform QObject: reads as null once the object is destroyed. It counts no
// references and owns nothing. Access goes through const operations, so a const SharedPointer
// still hands out T* (T may itself be const, e.g. SharedPointer<const QObject>).
template <typename T> class SharedPointer : public DestructionObserver
{
public:
    SharedPointer()
        : m_T(nullptr)
    {
    }
    SharedPointer(T* pointee)
        : DestructionObserver(toObject(pointee))
        , m_T(pointee)
    {
    }
    SharedPointer(const SharedPointer& other)
        : DestructionObserver(other)
        , m_T(other.m_T)
    {
    }

    SharedPointer& operator=(const SharedPointer& other)
    {
        if (m_T != other.m_T) {
            detach();
            attach(other.observed());
            m_T = other.m_T;
        }
        return *this;
    }

    T* data() const { return m_T; }
    T* operator->() const { return m_T; }
    T& operator*() const { return *m_T; }
    bool isNull() const { return !m_T; }
    explicit operator bool() const { return m_T; }

    bool operator==(const SharedPointer& other) const { return m_T == other.m_T; }
    bool operator!=(const SharedPointer& other) const { return m_T != other.m_T; }
    bool operator==(const T* pointee) const { return m_T == pointee; }
    bool operator!=(const T* pointee) const { return m_T != pointee; }

protected:
    void observedDestroyed() override { m_T = nullptr; }

private:
    // Interfaces that are not QObjects themselves reach their object through the dynamic type.
    static const QObject* toObject(T* pointee)
    {
        if constexpr (std::is_base_of_v<QObject, std::remove_cv_t<T>>)
            return pointee;
        else
            return dynamic_cast<const QObject*>(pointee);
    }

    T* m_T;
};

} // namespace Const

// The pointer the platform hands out; the same operations as its base.
template <typename T> class SharedPointer : public Const::SharedPointer<T>
{
public:
    SharedPointer() = default;
    SharedPointer(T* pointee)
        : Const::SharedPointer<T>(pointee)
    {
    }
    SharedPointer(const SharedPointer& other) = default;
    SharedPointer& operator=(const SharedPointer& other)
    {
        Const::SharedPointer<T>::operator=(other);
        return *this;
    }
};

template <typename T> bool operator==(const T* pointee, const Const::SharedPointer<T>& pointer)
{
    return pointer == pointee;
}
template <typename T> bool operator!=(const T* pointee, const Const::SharedPointer<T>& pointer)
{
    return pointer != pointee;
}

} // namespace Utils
} // namespace Vorn
