#pragma once

#include "vorn/models/contact_group_sort_proxy.h"

namespace Vorn {
namespace Models {

// The participants of a conference or room in the order their list shows them. Each row's
// participant (role "participant") and contact (role "contact") decide:
// - with the second share back end, where the user is a row of the list, the user's own row
//   ("isMe" of the participant) comes first;
// - with moderators first, participants whose "isModerator" holds come before the others;
// - then by the contact's first or last name as the primary sort field says (0 first name, else last),
//   then by name and id; rows without a contact go first among their equals.
class CommsSessionParticipantsSort : public ContactGroupSortProxy
{
    Q_OBJECT
public:
    CommsSessionParticipantsSort(int primarySortField, bool moderatorsFirst, bool ownRowFirst, QObject* parent);

    // 0 first name, anything else last name.
    void changePrimarySortField(int field);

    bool moderatorsFirst() const { return m_ModeratorsFirst; }
    bool ownRowFirst() const { return m_OwnRowFirst; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // 0 leads; larger ranks follow.
    int rank(const QModelIndex& sourceIndex) const;

    bool m_ModeratorsFirst;
    bool m_OwnRowFirst;
};

} // namespace Models
} // namespace Vorn
