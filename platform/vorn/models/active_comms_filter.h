#pragma once

#include <QSortFilterProxyModel>

namespace Vorn {
namespace Models {

// The active-communications list as the main window shows it: every row of the source while the
// list is open; while it is closed only the communication whose call the user is in. Sorted, the
// rows keep the source's order.
class ActiveCommsFilter : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool open READ getOpen WRITE setOpen NOTIFY openChanged)
    // The communication whose call is connected (what the dial pad's tones go to); null, also while
    // the only call is held: the dial pad then dials.
    Q_PROPERTY(QObject* activeCallCommsSession READ activeCallCommsSession NOTIFY activeCallCommsSessionChanged)

public:
    explicit ActiveCommsFilter(QObject* parent = nullptr);

    bool getOpen() const { return m_Open; }
    void setOpen(bool open);
    QObject* activeCallCommsSession() const;
    void setSourceModel(QAbstractItemModel* source) override;

signals:
    void openChanged();
    void activeCallCommsSessionChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool m_Open = true;
};

} // namespace Models
} // namespace Vorn
