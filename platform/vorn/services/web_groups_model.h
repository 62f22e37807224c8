#pragma once

#include <QAbstractListModel>
#include <QList>

namespace Vorn {
namespace Services {

class WebGroup;
class WebLink;

// The web-link pane's rows: each group, followed by its links while it is expanded.
// Roles: "itemType" (Type), "group" and "link" (the row's objects; link is null on a group row).
class WebGroupsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Type { TypeGroup = 0, TypeLink = 1 };
    Q_ENUM(Type)
    enum Role { ItemTypeRole = Qt::UserRole + 1, GroupRole, LinkRole };

    explicit WebGroupsModel(QObject* parent = nullptr);

    // Takes the groups as children.
    void setGroups(const QList<WebGroup*>& groups);
    const QList<WebGroup*>& groups() const { return m_Groups; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row
    {
        WebGroup* group;
        WebLink* link;
    };
    void rebuild();

    QList<WebGroup*> m_Groups;
    QList<Row> m_Rows;
};

} // namespace Services
} // namespace Vorn
