#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>

#include <functional>

namespace Vorn {
namespace Models {

// A list of platform objects that QML and menus read through one role. Each row is an object
// the model owns, known by the id of the record it was made from; sync() brings the rows in step
// with a new list of records, so that an object that stays keeps its identity.
class ObjectListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Makes the object of a new record (the model becomes its parent).
    using Create = std::function<QObject*(const QVariantMap& record)>;
    // Brings an existing object up to date with its record.
    using Update = std::function<void(QObject* object, const QVariantMap& record)>;

    ObjectListModel(int objectRole, const QByteArray& roleName, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QObject* objectAt(int row) const;
    QList<QObject*> objects() const;

    // Records are maps with an "id" (int). Rows whose id is gone are removed, the others updated,
    // and new ones appended in the records' order.
    void sync(const QVariantList& records, const Create& create, const Update& update);

private:
    struct Row
    {
        int id = 0;
        QObject* object = nullptr;
    };

    int m_Role;
    QByteArray m_RoleName;
    QList<Row> m_Rows;
};

} // namespace Models
} // namespace Vorn
