#pragma once

#include <QSortFilterProxyModel>

namespace Vorn {
namespace Models {

// The active-communications list as the main window shows it: every row of the source while the
// list is open, none while it is closed; sorted, the rows keep the source's order.
class ActiveCommsFilter : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool open READ getOpen WRITE setOpen NOTIFY openChanged)

public:
    explicit ActiveCommsFilter(QObject* parent = nullptr);

    bool getOpen() const { return m_Open; }
    void setOpen(bool open);

signals:
    void openChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool m_Open = true;
};

} // namespace Models
} // namespace Vorn
