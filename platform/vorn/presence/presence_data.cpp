#include "vorn/presence/presence_data.h"

namespace Vorn {
namespace Presence {

PresenceData::PresenceData(QObject* parent)
    : QObject(parent)
{
}

void PresenceData::update(int state, const QString& statusText, const QString& location, const QDateTime& date)
{
    if (state == m_State && statusText == m_StatusText && location == m_Location && date == m_Date)
        return;
    m_State = state;
    m_StatusText = statusText;
    m_Location = location;
    m_Date = date;
    emit presenceStateChanged();
}

void PresenceData::publishInternalPresence(int state, bool automatic)
{
    emit publishRequested(state, automatic);
}

} // namespace Presence
} // namespace Vorn
