/*
 * Joins several source models into one flat list by computing row offsets on demand; no row is
 * copied. A section's header sits at offsetOf() and its model's row r at offsetOf() + 1 + r, and
 * both the reads in data() and the forwarded row signals rest on this. Single insertions, removals
 * and data changes are passed on with shifted rows, while moves, layout changes and opening or
 * closing a group become a reset. Sections taken out wait in a second list with their connections
 * intact, and updateCounts() brings the counts up to date after each change of rows.
 */
#include "vorn/models/search_groups.h"

#include "vorn/models/roles.h"

namespace Vorn {
namespace Models {

namespace {

// Ids of result groups, apart from those of the user's groups and the special ones.
int nextGroupId()
{
    // Static, so the numbering runs on across all instances: 0x1000000, then 0x1000001 and so on.
    static int id = 0x1000000;
    return id++;
}

} // namespace

SearchGroups::SearchGroups(const Configuration::Config* /*config*/, QObject* parent)
    : QAbstractListModel(parent)
{
}

SearchGroups::~SearchGroups()
{
    // Groups taken out are still owned here, so both lists are cleared.
    for (const Section& section : m_Sections + m_Removed)
        delete section.group;
}

Contacts::GroupPtr SearchGroups::addSearchModel(QAbstractItemModel* model)
{
    auto* group = new Contacts::IGroup(nextGroupId(), QString());
    // Opening or closing resets the whole list instead of inserting or removing the group's rows.
    connect(group, &Contacts::IGroup::openChanged, this, [this] {
        beginReset();
        endReset();
    });
    connectModel(model);
    const int row = rowCount();
    const int rows = model ? model->rowCount() : 0;
    // The last row is inclusive and the header counts as one. With 4 rows before and an open group
    // of 3, rows 4 to 7 are announced; a closed group or a null model announces the header alone.
    beginInsertRows(QModelIndex(), row, row + (group->isOpen() ? rows : 0));
    m_Sections.append({group, model});
    endInsertRows();
    updateCounts();
    return Contacts::GroupPtr(group);
}

void SearchGroups::addGroup(const Contacts::GroupPtr& group)
{
    // Only a group found among those taken out is put back; one that is already shown or comes
    // from elsewhere changes nothing.
    for (int i = 0; i < m_Removed.size(); ++i) {
        if (m_Removed.at(i).group != group.data())
            continue;
        const Section section = m_Removed.takeAt(i);
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row + rowsOf(section));
        m_Sections.append(section);
        endInsertRows();
        updateCounts();
        return;
    }
}

void SearchGroups::removeGroup(const Contacts::GroupPtr& group)
{
    for (int i = 0; i < m_Sections.size(); ++i) {
        if (m_Sections.at(i).group != group.data())
            continue;
        // Offset and size are read while the section is still in the list, since both are computed
        // from it.
        const int row = offsetOf(i);
        beginRemoveRows(QModelIndex(), row, row + rowsOf(m_Sections.at(i)));
        m_Removed.append(m_Sections.takeAt(i));
        endRemoveRows();
        updateCounts();
        return;
    }
}

QList<Contacts::IGroup*> SearchGroups::groups() const
{
    QList<Contacts::IGroup*> result;
    for (const Section& section : m_Sections)
        result.append(section.group);
    return result;
}

int SearchGroups::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    int rows = 0;
    for (const Section& section : m_Sections)
        rows += 1 + rowsOf(section);
    return rows;
}

QVariant SearchGroups::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    int row = index.row();
    for (int s = 0; s < m_Sections.size(); ++s) {
        const Section& section = m_Sections.at(s);
        const int rows = rowsOf(section);
        // Each section takes up rows + 1 rows, header included, and what remains of row is the
        // place within the section. With open sections of 2 and 3 contacts, row 4 is past the
        // first (4 > 2), becomes 4 - 3 = 1, and so reads row 0 of the second model.
        if (row > rows) {
            row -= rows + 1;
            continue;
        }
        // Answered here for contact rows as well, so that they name the result group and not the
        // group their own model would give.
        if (role == GroupObjectRole)
            return QVariant::fromValue<QObject*>(section.group);
        if (role == GroupOrderRole)
            return s;
        if (row > 0)
            return section.model->index(row - 1, 0).data(role);
        switch (role) {
        case Qt::DisplayRole:
            return section.group->getName();
        case ItemKindRole:
            return HeaderItem;
        default:
            return QVariant();
        }
    }
    return QVariant();
}

QHash<int, QByteArray> SearchGroups::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {ItemKindRole, "itemType"}, {ContactObjectRole, "contact"},
        {GroupObjectRole, "group"}, {GroupOrderRole, "groupOrder"}, {SearchHitRole, "searchHitString"}};
}

int SearchGroups::sectionOf(const QObject* model) const
{
    for (int s = 0; s < m_Sections.size(); ++s) {
        if (m_Sections.at(s).model == model)
            return s;
    }
    return -1;
}

int SearchGroups::offsetOf(int section) const
{
    int row = 0;
    for (int s = 0; s < section; ++s)
        row += 1 + rowsOf(m_Sections.at(s));
    return row;
}

int SearchGroups::rowsOf(const Section& section) const
{
    // A closed group or a model that is gone counts as no rows, which leaves just the header. This
    // also keeps data() from reaching a null model.
    return section.model && section.group->isOpen() ? section.model->rowCount() : 0;
}

// Row changes of a shown, open group are passed on as such; anything else starts afresh.
void SearchGroups::connectModel(QAbstractItemModel* model)
{
    if (!model)
        return;
    // Gives the section whose row changes must be forwarded, or -1 for child rows, a closed group
    // or a group taken out. The begin and end handlers both ask it, so that every begin call gets
    // its matching end.
    const auto openSection = [this](const QObject* sender, const QModelIndex& parent) {
        const int s = sectionOf(sender);
        return !parent.isValid() && s != -1 && m_Sections.at(s).group->isOpen() ? s : -1;
    };
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
        [this, model, openSection](const QModelIndex& parent, int first, int last) {
            const int s = openSection(model, parent);
            // The offset depends only on the sections before this one, so the model's own change
            // does not disturb it. With the header at row 3, inserted rows 0 to 1 become 4 to 5.
            if (s != -1)
                beginInsertRows(QModelIndex(), offsetOf(s) + 1 + first, offsetOf(s) + 1 + last);
        });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this, model, openSection](const QModelIndex& parent) {
        if (openSection(model, parent) != -1)
            endInsertRows();
        // Done for closed and removed groups too, as their contactCount follows the model even
        // while no row is shown.
        updateCounts();
    });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this, model, openSection](const QModelIndex& parent, int first, int last) {
            const int s = openSection(model, parent);
            if (s != -1)
                beginRemoveRows(QModelIndex(), offsetOf(s) + 1 + first, offsetOf(s) + 1 + last);
        });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this, model, openSection](const QModelIndex& parent) {
        if (openSection(model, parent) != -1)
            endRemoveRows();
        updateCounts();
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this, model, openSection](
            const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles) {
            const int s = openSection(model, topLeft.parent());
            if (s == -1)
                return;
            const int offset = offsetOf(s) + 1;
            emit dataChanged(index(offset + topLeft.row()), index(offset + bottomRight.row()), roles);
        });
    // These are connected without asking for the section, so a reset, move or layout change in any
    // connected model, shown or not, resets this list.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &SearchGroups::beginReset);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, &SearchGroups::beginReset);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &SearchGroups::beginReset);
    connect(model, &QAbstractItemModel::modelReset, this, &SearchGroups::endReset);
    connect(model, &QAbstractItemModel::rowsMoved, this, &SearchGroups::endReset);
    connect(model, &QAbstractItemModel::layoutChanged, this, &SearchGroups::endReset);
    // The QPointer is already null when destroyed() is emitted, so the section has shrunk to its
    // header by now. The reset makes the views read the list again.
    connect(model, &QObject::destroyed, this, [this] {
        beginReset();
        endReset();
    });
}

void SearchGroups::beginReset()
{
    // Resets can overlap when one model starts before another has finished. Only the step from 0
    // to 1 begins the reset and only the return to 0 ends it, so each beginReset() needs exactly
    // one endReset().
    if (m_ResetDepth++ == 0)
        beginResetModel();
}

void SearchGroups::endReset()
{
    if (--m_ResetDepth == 0) {
        endResetModel();
        updateCounts();
    }
}

void SearchGroups::updateCounts()
{
    // Must run after the row change has ended, since it emits signals whose receivers may read the
    // list. countChanged is emitted only if the total differs from the last one reported, so a
    // change within a closed group sends none.
    for (const Section& section : m_Sections + m_Removed)
        section.group->setContactCount(section.model ? section.model->rowCount() : 0);
    if (rowCount() != m_LastCount) {
        m_LastCount = rowCount();
        emit countChanged();
    }
}

} // namespace Models
} // namespace Vorn
