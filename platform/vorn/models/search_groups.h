#pragma once

#include "vorn/contacts/igroup.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace Vorn {
namespace Configuration {
class Config;
}

namespace Models {

// Result groups one after the other: for each group a header row, then, while the group is open,
// the rows of its model (the roles of ContactRows; "group" and "groupOrder" name the result
// group). A group's contactCount is its model's row count. Groups belong to this model.
class SearchGroups : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit SearchGroups(const Vorn::Configuration::Config* config, QObject* parent = nullptr);
    ~SearchGroups() override;

    // A new group, last, showing the model.
    Vorn::Contacts::GroupPtr addSearchModel(QAbstractItemModel* model);
    // Puts a group made here and taken out with removeGroup back, last.
    void addGroup(const Vorn::Contacts::GroupPtr& group);
    // Takes the group out; it keeps its model for a later addGroup.
    void removeGroup(const Vorn::Contacts::GroupPtr& group);
    QList<Vorn::Contacts::IGroup*> groups() const;

    int count() const { return rowCount(); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Section
    {
        Vorn::Contacts::IGroup* group;
        QPointer<QAbstractItemModel> model;
    };

    int sectionOf(const QObject* model) const;
    // The row of the section's header.
    int offsetOf(int section) const;
    int rowsOf(const Section& section) const;
    void connectModel(QAbstractItemModel* model);
    void beginReset();
    void endReset();
    void updateCounts();

    QList<Section> m_Sections; // the groups shown, in order
    QList<Section> m_Removed; // taken out, kept for addGroup
    int m_ResetDepth = 0;
    int m_LastCount = 0;
};

} // namespace Models
} // namespace Vorn
