#pragma once

#include <QSortFilterProxyModel>

namespace Vorn {
namespace Models {

// The history of one kind (the history tab chosen), newest first.
class TimelineFilter : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int filterType READ filterType NOTIFY filterTypeChanged)

public:
    enum Type {
        Chat = 0,
        Call = 1,
        VoiceMail = 2,
    };
    Q_ENUM(Type)

    explicit TimelineFilter(QObject* parent = nullptr);

    int filterType() const { return m_Type; }
    // Shows the entries of that type (a Type).
    void resetFilter(int type);

signals:
    void filterTypeChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_Type = Chat;
};

} // namespace Models
} // namespace Vorn
