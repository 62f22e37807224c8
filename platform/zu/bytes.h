#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace Zu {

// The platform's byte string. Either owns a copy of its bytes (Copy) or is a view of bytes that
// belong to someone else and must outlive it (Use). Copies of a Bytes share the owned bytes.
class Bytes
{
public:
    Bytes() = default;
    // No move: a moved-from byte string would keep pointing at bytes it no longer holds.
    Bytes(const Bytes&) = default;
    Bytes& operator=(const Bytes&) = default;

    // Owned bytes, followed by a terminating zero that size() does not count.
    static Bytes Copy(const void* data, size_t size);
    // A view on the caller's bytes, nothing copied.
    static Bytes Use(const void* data, size_t size);

    // Never null: an empty byte string points at an empty text.
    const char* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    bool isEmpty() const { return m_Size == 0; }

    bool operator==(const Bytes& other) const;
    bool operator!=(const Bytes& other) const { return !(*this == other); }

private:
    QByteArray m_Owned;
    const char* m_Data = "";
    size_t m_Size = 0;
};

} // namespace Zu

// UTF-8 bytes to text.
QString BTQS(const Zu::Bytes& bytes);
// Text to owned UTF-8 bytes.
Zu::Bytes QSTB(const QString& text);
