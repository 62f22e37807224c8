#pragma once

#include <QSortFilterProxyModel>

namespace Models {

// The call buttons under the dial pad: of the main actions provider's rows (role 346, the
// Vorn::Actions::Action) only Call, Video Call and Call from Phone, ordered Video Call, Call, Call
// from Phone. One of them is the wide default button (isDefaultAction): the only one, else Call.
class DialpadButtonsModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    enum Roles {
        IsDefaultActionRole = 347,
    };

    explicit DialpadButtonsModel(QObject* parent);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // The action id of a row of the source; 0 without an action.
    static int actionId(const QModelIndex& sourceIndex);
};

} // namespace Models
