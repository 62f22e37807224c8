#pragma once

#include <QSortFilterProxyModel>

namespace Vorn {
namespace Contacts {
class IContact;
}

namespace Models {

// The participants of a conference or room in the order their list shows them. Each row's
// participant (the source's role "participant") and contact (role "contact") decide:
// - with the second share back end, where the user is a row of the list, the user's own row
//   ("isMe" of the participant) comes first;
// - with moderators first, participants whose "isModerator" holds come before the others;
// - then by the contact's first or last name as the primary sort field says (0 first name, else
//   last), the other one and the name shown; a participant without a contact by its "name".
// Whatever numbers the source gives those roles, the rows also answer them at ParticipantObjectRole
// and ContactObjectRole, and ItemKindRole is ParticipantItem, as the selection handlers expect.
//
// Moderators come first while configuration id 422 is on and id 424 names who moderates.
class CommsSessionParticipantsSort : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    CommsSessionParticipantsSort(int primarySortField, bool moderatorsFirst, bool ownRowFirst, QObject* parent);

    // 0 first name, anything else last name.
    void changePrimarySortField(int field);
    int primarySortField() const { return m_PrimarySortField; }
    bool moderatorsFirst() const { return m_ModeratorsFirst; }
    bool ownRowFirst() const { return m_OwnRowFirst; }

    void setSourceModel(QAbstractItemModel* model) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    struct SortKey
    {
        int rank = 2; // 0 leads
        QString primary;
        QString secondary;
        QString shown;
    };
    SortKey sortKey(const QModelIndex& sourceIndex) const;
    QObject* participantOf(const QModelIndex& sourceIndex) const;
    Contacts::IContact* contactOf(const QModelIndex& sourceIndex) const;

    int m_PrimarySortField;
    bool m_ModeratorsFirst;
    bool m_OwnRowFirst;
    int m_ParticipantRole;
    int m_ContactRole;
};

} // namespace Models
} // namespace Vorn
