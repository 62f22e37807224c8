#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace Models {

// The ring signals a user can pick from: "Select other..." and "Use default ring signal" (both
// without a file), then the theme's ring-signal list in its order, descriptions as written. Read
// once; it never changes.
class RingerModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        FileRole = Qt::UserRole,
    };

    explicit RingerModel(QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QStringList m_Files;
    QStringList m_Texts;
};

} // namespace Models
