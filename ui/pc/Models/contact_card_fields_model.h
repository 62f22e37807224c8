#pragma once

#include <QAbstractListModel>
#include <QList>

namespace Vorn {
namespace Configuration {
class Config;
}
} // namespace Vorn

namespace Models {

// The contact card's fields as the provider configuration chooses them: which show, in which
// order, under which (translated) name, in which group, and which may be edited.
class ContactCardFieldsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        FieldEditableRole = 2,
        FieldGroupRole = 315,
        FieldTypeRole = 360,
        FieldNameRole = 361,
    };

    // Without a configuration no field shows.
    ContactCardFieldsModel(const Vorn::Configuration::Config* config, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool event(QEvent* event) override;

    // The field types in row order.
    Q_INVOKABLE QList<int> fieldTypes() const;

private:
    struct Record
    {
        QString name;
        bool editable = false;
        int type = 0;
        int group = 0;
    };

    void append(int type, bool editable);

    QList<Record> m_Records;
};

} // namespace Models
