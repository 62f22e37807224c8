#include "vorn/models/comms_session_participants_sort.h"

#include "vorn/models/roles.h"

namespace Vorn {
namespace Models {

CommsSessionParticipantsSort::CommsSessionParticipantsSort(
    int primarySortField, bool moderatorsFirst, bool ownRowFirst, QObject* parent)
    : ContactGroupSortProxy(parent)
    , m_ModeratorsFirst(moderatorsFirst)
    , m_OwnRowFirst(ownRowFirst)
{
    changePrimarySortField(primarySortField);
}

void CommsSessionParticipantsSort::changePrimarySortField(int field)
{
    setPrimarySortField(field == FirstName ? FirstName : LastName);
}

int CommsSessionParticipantsSort::rank(const QModelIndex& sourceIndex) const
{
    const QObject* participant = sourceIndex.data(ParticipantObjectRole).value<QObject*>();
    if (!participant)
        return 2;
    if (m_OwnRowFirst && participant->property("isMe").toBool())
        return 0;
    if (m_ModeratorsFirst && participant->property("isModerator").toBool())
        return 1;
    return 2;
}

bool CommsSessionParticipantsSort::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int leftRank = rank(left);
    const int rightRank = rank(right);
    if (leftRank != rightRank)
        return leftRank < rightRank;
    return ContactGroupSortProxy::lessThan(left, right);
}

} // namespace Models
} // namespace Vorn
