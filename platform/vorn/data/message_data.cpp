/*
 * Builds a chat message from its parts and compares two messages; the sender's name and the run
 * flag are not constructor arguments and keep their defaults until set.
 */
#include "vorn/data/message_data.h"

namespace Vorn {
namespace Data {
namespace Message {

Data::Data(const QString& id, Direction direction, const QDateTime& timeStamp, const QString& senderId,
    const QString& text, int status)
    : m_Id(id)
    , m_Direction(direction)
    , m_TimeStamp(timeStamp)
    , m_SenderId(senderId)
    , m_Text(text)
    , m_Status(status)
{
}

// Copies with the same id but another status or run flag are unequal.
bool Data::operator==(const Data& other) const
{
    return m_Id == other.m_Id && m_Direction == other.m_Direction && m_TimeStamp == other.m_TimeStamp
        && m_SenderId == other.m_SenderId && m_SenderName == other.m_SenderName && m_Text == other.m_Text
        && m_Status == other.m_Status && m_First == other.m_First;
}

} // namespace Message
} // namespace Data
} // namespace Vorn
