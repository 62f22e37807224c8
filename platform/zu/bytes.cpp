#include "zu/bytes.h"

#include <cstring>
#include <limits>

namespace Zu {

Bytes Bytes::Copy(const void* data, size_t size)
{
    Bytes bytes;
    if (!data || size == 0)
        return bytes;
    Q_ASSERT(size <= size_t(std::numeric_limits<int>::max()));
    bytes.m_Owned = QByteArray(static_cast<const char*>(data), int(size));
    // Implicit sharing keeps this pointer valid in every copy: nobody writes to m_Owned.
    bytes.m_Data = bytes.m_Owned.constData();
    bytes.m_Size = size;
    return bytes;
}

Bytes Bytes::Use(const void* data, size_t size)
{
    Bytes bytes;
    if (!data || size == 0)
        return bytes;
    bytes.m_Data = static_cast<const char*>(data);
    bytes.m_Size = size;
    return bytes;
}

bool Bytes::operator==(const Bytes& other) const
{
    return m_Size == other.m_Size && std::memcmp(m_Data, other.m_Data, m_Size) == 0;
}

} // namespace Zu

QString BTQS(const Zu::Bytes& bytes)
{
    return QString::fromUtf8(bytes.data(), int(bytes.size()));
}

Zu::Bytes QSTB(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return Zu::Bytes::Copy(utf8.constData(), size_t(utf8.size()));
}
