#pragma once

#include "zu/core/logging/logging.h"

#include <QtGlobal>

namespace Zu {
namespace Container {

// The nodes of a List, shared by every List copied from the same one.
template <typename T> struct ListData
{
    struct Node
    {
        T m_Value;
        Node* m_Next;
    };

    ListData() = default;
    ListData(const ListData&) = delete;
    ListData& operator=(const ListData&) = delete;

    // Whatever is left here was not released through Unreference.
    ~ListData()
    {
        ZU_ASSERT(m_Count == 0, "Count should be zero");
        ZU_ASSERT(m_First == 0, "First should be null");
        ZU_ASSERT(m_Last == 0, "Last should be null");
        ZU_ASSERT(m_Refcount == 0, "Refcount should be zero");
    }

    void Reference() { ++m_Refcount; }

    // The last list to let go frees the nodes and the data block itself (allocated with new).
    void Unreference()
    {
        if (--m_Refcount != 0)
            return;
        Node* node = m_First;
        while (node) {
            Node* next = node->m_Next;
            delete node;
            --m_Count;
            node = next;
        }
        m_Last = nullptr;
        m_First = nullptr;
        ZU_ASSERT(m_Count == 0, "Inconsistency");
        delete this;
    }

    void append(const T& value)
    {
        Node* node = new Node {value, nullptr};
        if (m_Last)
            m_Last->m_Next = node;
        else
            m_First = node;
        m_Last = node;
        ++m_Count;
    }

    Node* m_First = nullptr;
    Node* m_Last = nullptr;
    quint32 m_Count = 0;
    quint32 m_Refcount = 0;
};

// Implicitly shared, singly linked list. Copies share the nodes; append copies them first when
// they are shared, so a list never changes under another one.
template <typename T> class List
{
public:
    class const_iterator
    {
    public:
        const_iterator(const ListData<T>* data, const typename ListData<T>::Node* current)
            : m_Data(data)
            , m_Cur(current)
        {
        }

        // At the end: logs and yields a default element.
        const T& operator*() const
        {
            ZU_ASSERT(m_Cur, "Invalid usage!");
            if (!m_Cur) {
                static const T none {};
                return none;
            }
            return m_Cur->m_Value;
        }
        const T* operator->() const { return &**this; }

        // At the end: logs and stays there.
        const_iterator& operator++()
        {
            ZU_ASSERT(m_Cur, "Invalid usage!");
            if (m_Cur)
                m_Cur = m_Cur->m_Next;
            return *this;
        }

        bool operator==(const const_iterator& other) const { return m_Data == other.m_Data && m_Cur == other.m_Cur; }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    private:
        const ListData<T>* m_Data;
        const typename ListData<T>::Node* m_Cur;
    };

    List() = default;
    List(const List& other)
        : m_Data(other.m_Data)
    {
        if (m_Data)
            m_Data->Reference();
    }
    List& operator=(const List& other)
    {
        // Take the new reference first: other may share our data.
        if (other.m_Data)
            other.m_Data->Reference();
        if (m_Data)
            m_Data->Unreference();
        m_Data = other.m_Data;
        return *this;
    }
    virtual ~List()
    {
        if (m_Data)
            m_Data->Unreference();
    }

    const_iterator begin() const { return const_iterator(m_Data, m_Data ? m_Data->m_First : nullptr); }
    const_iterator end() const { return const_iterator(m_Data, nullptr); }

    int count() const { return m_Data ? int(m_Data->m_Count) : 0; }
    bool isEmpty() const { return count() == 0; }

    void append(const T& value)
    {
        detach();
        m_Data->append(value);
    }

private:
    // Gives this list data of its own, copying the nodes when another list shares them.
    void detach()
    {
        if (m_Data && m_Data->m_Refcount == 1)
            return;
        ListData<T>* own = new ListData<T>;
        own->Reference();
        if (m_Data) {
            for (auto node = m_Data->m_First; node; node = node->m_Next)
                own->append(node->m_Value);
            m_Data->Unreference();
        }
        m_Data = own;
    }

    ListData<T>* m_Data = nullptr;
};

} // namespace Container
} // namespace Zu
