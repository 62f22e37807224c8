/*
 * Orders participant rows by rank first (the user's own row, then moderators), then by names, and
 * last by source position. The role numbers for participant and contact are looked up by name when
 * a source is set, and each later read of a source row goes through them. lessThan works out both
 * sort keys afresh on each comparison, so there is no stored key to drop when a name or a
 * moderator changes.
 */
#include "vorn/models/comms_session_participants_sort.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/icontact.h"
#include "vorn/models/roles.h"

namespace Vorn {
namespace Models {

namespace {

// The source's role of that name; the fallback where it names none.
int roleNamed(const QAbstractItemModel* model, const QByteArray& name, int fallback)
{
    // Taking the source away passes a null model through here as well.
    if (!model)
        return fallback;
    const QHash<int, QByteArray> names = model->roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return fallback;
}

} // namespace

CommsSessionParticipantsSort::CommsSessionParticipantsSort(
    int primarySortField, bool moderatorsFirst, bool ownRowFirst, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_PrimarySortField(primarySortField == 0 ? 0 : 1)
    , m_ModeratorsFirst(moderatorsFirst)
    , m_OwnRowFirst(ownRowFirst)
    , m_ParticipantRole(ParticipantObjectRole)
    , m_ContactRole(ContactObjectRole)
{
    // Keeps the order up to date as the source changes, but only once sort() has been called with
    // a column, which this class leaves to its user.
    setDynamicSortFilter(true);
}

void CommsSessionParticipantsSort::changePrimarySortField(int field)
{
    // Folded to 0 or 1 as in the constructor, so a step from 1 to 5 is no change and costs no new
    // sort.
    const int primary = field == 0 ? 0 : 1;
    if (primary == m_PrimarySortField)
        return;
    m_PrimarySortField = primary;
    invalidate();
}

void CommsSessionParticipantsSort::setSourceModel(QAbstractItemModel* model)
{
    // Both roles are looked up before the base class takes the model, because it may sort at once
    // and lessThan already reads through them.
    m_ParticipantRole = roleNamed(model, "participant", ParticipantObjectRole);
    m_ContactRole = roleNamed(model, "contact", ContactObjectRole);
    QSortFilterProxyModel::setSourceModel(model);
}

QVariant CommsSessionParticipantsSort::data(const QModelIndex& index, int role) const
{
    // The two object roles are translated to the source's own numbers: if the source has "contact"
    // at 300, asking for ContactObjectRole reads 300.
    switch (role) {
    case ParticipantObjectRole:
        return QSortFilterProxyModel::data(index, m_ParticipantRole);
    case ContactObjectRole:
        return QSortFilterProxyModel::data(index, m_ContactRole);
    case ItemKindRole:
        return index.isValid() ? QVariant(int(ParticipantItem)) : QVariant();
    default:
        return QSortFilterProxyModel::data(index, role);
    }
}

QObject* CommsSessionParticipantsSort::participantOf(const QModelIndex& sourceIndex) const
{
    // The index must belong to the source, as those given to lessThan do.
    return sourceIndex.data(m_ParticipantRole).value<QObject*>();
}

Contacts::IContact* CommsSessionParticipantsSort::contactOf(const QModelIndex& sourceIndex) const
{
    return qobject_cast<Contacts::IContact*>(sourceIndex.data(m_ContactRole).value<QObject*>());
}

CommsSessionParticipantsSort::SortKey CommsSessionParticipantsSort::sortKey(const QModelIndex& sourceIndex) const
{
    SortKey key;
    const QObject* participant = participantOf(sourceIndex);
    // The own row is tested first, so a user who is also a moderator gets rank 0 and not 1.
    if (participant && m_OwnRowFirst && participant->property("isMe").toBool())
        key.rank = 0;
    else if (participant && m_ModeratorsFirst && participant->property("isModerator").toBool())
        key.rank = 1;
    const Contacts::IContact* contact = contactOf(sourceIndex);
    if (!contact) {
        key.shown = participant ? participant->property("name").toString() : QString();
        key.primary = key.shown;
        return key;
    }
    key.shown = contact->getUiName();
    const QString first = contact->getPropertyValue(Contacts::Properties::FirstName).toString();
    const QString last = contact->getPropertyValue(Contacts::Properties::LastName).toString();
    // Only when both are empty does the shown name step in. With last name first, "Anna" without a
    // last name has an empty primary part and sorts before those who have one.
    if (first.isEmpty() && last.isEmpty()) {
        key.primary = key.shown;
    } else {
        key.primary = m_PrimarySortField == 0 ? first : last;
        key.secondary = m_PrimarySortField == 0 ? last : first;
    }
    return key;
}

bool CommsSessionParticipantsSort::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const SortKey leftKey = sortKey(left);
    const SortKey rightKey = sortKey(right);
    if (leftKey.rank != rightKey.rank)
        return leftKey.rank < rightKey.rank;
    for (const auto& part : {std::make_pair(leftKey.primary, rightKey.primary),
             std::make_pair(leftKey.secondary, rightKey.secondary), std::make_pair(leftKey.shown, rightKey.shown)}) {
        const int order = part.first.compare(part.second, Qt::CaseInsensitive);
        if (order != 0)
            return order < 0;
    }
    // Rows alike in every part keep their source order, and a row is never less than itself.
    return left.row() < right.row();
}

} // namespace Models
} // namespace Vorn
