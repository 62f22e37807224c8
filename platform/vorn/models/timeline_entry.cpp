#include "vorn/models/timeline_entry.h"

#include "vorn/actions/action.h"

namespace Vorn {
namespace Models {

TimelineEntry::TimelineEntry(const History::Record& record, Contacts::IContact* contact, QObject* parent)
    : Actions::Source(parent)
    , m_Record(record)
    , m_Contact(contact)
    , m_New(record.unread)
{
}

void TimelineEntry::setNewComms(bool isNew)
{
    if (isNew == m_New)
        return;
    m_New = isNew;
    emit hasNewCommsChanged();
}

void TimelineEntry::resetMissedCalls()
{
    if (isCallEntry() && m_New)
        emit newCommsChangeRequested(false);
}

void TimelineEntry::dismissUnreadMessages()
{
    if (m_Record.type == History::Record::Chat && m_New)
        emit newCommsChangeRequested(false);
}

QList<Actions::ActionData> TimelineEntry::getActions() const
{
    if (m_Contact)
        return m_Contact->getActions();
    QList<Actions::ActionData> actions;
    if (m_Record.address.isEmpty())
        return actions;
    if (m_Record.address.contains(QLatin1Char('@')))
        actions.append(Actions::ActionData(Actions::Action::Chat));
    actions.append(Actions::ActionData(Actions::Action::Call));
    actions.append(Actions::ActionData(Actions::Action::CallFromPhone));
    if (!m_Record.address.contains(QLatin1Char('@')))
        actions.append(Actions::ActionData(Actions::Action::CopyPhoneNumber));
    // Someone not in the list can be added to it.
    actions.append(Actions::ActionData(Actions::Action::AddContact));
    return actions;
}

} // namespace Models
} // namespace Vorn
