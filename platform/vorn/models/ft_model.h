#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <functional>

namespace Vorn {
namespace Data {
class FTAdapter;
}
namespace Models {

// The file transfers with one party, oldest first: those of the history and those of this
// session. It owns the transfers of this session; the history's are made for each asking.
class FTModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        FileNameRole,
        SizeRole,
        StateRole,
        PercentRole,
        DirectionRole,
    };

    // The transfers of the history back to an age (days; -1 all), made as children of parent.
    using HistorySource = std::function<QList<Vorn::Data::FTAdapter*>(int age, QObject* parent)>;

    explicit FTModel(const QString& address, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString address() const { return m_Address; }
    // A transfer of this session by its id; null for another.
    Vorn::Data::FTAdapter* getFt(const QString& id) const;
    // The newest transfer of this session; null without one.
    Vorn::Data::FTAdapter* getLastFt() const;
    // The transfers of the history back to the age, then those of this session, by time.
    QList<Vorn::Data::FTAdapter*> getTransfersFrom(int age);
    const QList<Vorn::Data::FTAdapter*>& transfers() const { return m_Transfers; }
    // Forgets the history's transfers and the finished ones of this session.
    void deleteHistory();

    // Platform side.
    void setHistorySource(HistorySource source, std::function<void()> eraseHistory);
    // Takes the transfer over: newFTAdded.
    void addTransfer(Vorn::Data::FTAdapter* ft);

public slots:
    // From the chat page: an offer the user takes asks where to save it (askSaveLocation); a
    // cancel declines an offer or stops a running transfer.
    void acceptFtClicked(const QVariant& id);
    void cancelFtClicked(const QVariant& id);

signals:
    void newFTAdded(Vorn::Data::FTAdapter* ft);
    void askSaveLocation(Vorn::Data::FTAdapter* ft);

private:
    void transferChanged();

    QString m_Address;
    QList<Vorn::Data::FTAdapter*> m_Transfers; // children
    QObject* m_HistoryHolder = nullptr; // parent of the history's transfers last read
    HistorySource m_History;
    std::function<void()> m_EraseHistory;
};

} // namespace Models
} // namespace Vorn
