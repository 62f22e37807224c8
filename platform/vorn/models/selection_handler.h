#pragma once

#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QPointer>

namespace Vorn {
namespace Models {

// The list a QML view shows with a selection: the source's rows as they are, where only rows of
// the handler's item type ("itemType") are selectable, with the role "isSelected" read from the
// selection model given with setSelectionModel(). The source can be switched (setSourceModel).
class SelectionHandler : public QIdentityProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool hasItems READ hasItems NOTIFY hasItemsChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    SelectionHandler(QAbstractItemModel* source, int itemType, QObject* parent = nullptr);

    int itemType() const { return m_ItemType; }
    void setSelectionModel(QItemSelectionModel* selectionModel);
    QItemSelectionModel* selectionModel() const { return m_SelectionModel; }

    bool hasItems() const { return count() > 0; }
    int count() const { return rowCount(); }

    void setSourceModel(QAbstractItemModel* source) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void hasItemsChanged();
    void countChanged();

private:
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onRowsChanged();

    int m_ItemType;
    QPointer<QItemSelectionModel> m_SelectionModel;
    int m_LastCount = 0;
};

} // namespace Models
} // namespace Vorn
