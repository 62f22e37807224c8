/*
 * Lists the transfers of this session in the order they were added and owns them as child objects.
 * Signals of a transfer become dataChanged for its row, and clicks arrive as ids that are resolved
 * by a search. Older transfers never become rows: they come from a callback at each query and are
 * merged with the live ones in the returned list only.
 */
#include "vorn/models/ft_model.h"

#include "vorn/data/ft_adapter.h"

#include <algorithm>

namespace Vorn {
namespace Models {

using Vorn::Data::FTAdapter;

FTModel::FTModel(const QString& address, QObject* parent)
    : QAbstractListModel(parent)
    , m_Address(address)
{
    // Registered under their full names so that queued signals and variants can carry them.
    qRegisterMetaType<FTAdapter*>("Vorn::Data::FTAdapter*");
    qRegisterMetaType<FTAdapter::State>("Vorn::Data::FTAdapter::State");
    qRegisterMetaType<FTAdapter::RejectReason>("Vorn::Data::FTAdapter::RejectReason");
}

int FTModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Transfers.size();
}

QVariant FTModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const FTAdapter* ft = m_Transfers.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case FileNameRole:
        return ft->getFileName();
    case IdRole:
        return ft->getId();
    case SizeRole:
        return ft->getSize();
    case StateRole:
        return int(ft->getState());
    case PercentRole:
        return ft->getPercent();
    case DirectionRole:
        return ft->getDirection();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> FTModel::roleNames() const
{
    // The display role gives the file name in data() but has no name of its own here.
    return {{IdRole, "transferId"}, {FileNameRole, "fileName"}, {SizeRole, "size"}, {StateRole, "state"},
        {PercentRole, "percent"}, {DirectionRole, "direction"}};
}

FTAdapter* FTModel::getFt(const QString& id) const
{
    for (FTAdapter* ft : m_Transfers) {
        if (ft->getId() == id)
            return ft;
    }
    return nullptr;
}

FTAdapter* FTModel::getLastFt() const
{
    return m_Transfers.isEmpty() ? nullptr : m_Transfers.last();
}

QList<FTAdapter*> FTModel::getTransfersFrom(int age)
{
    // Deletes whatever the history source parented to the holder at the last call, so pointers
    // from an earlier result must not be kept past this call or deleteHistory().
    delete m_HistoryHolder;
    m_HistoryHolder = new QObject(this);
    // Without a history source the result is just the live transfers.
    QList<FTAdapter*> result = m_History ? m_History(age, m_HistoryHolder) : QList<FTAdapter*>();
    // A transfer of this session is also in the history once it has ended: take the live one.
    result.erase(
        std::remove_if(result.begin(), result.end(), [this](const FTAdapter* old) { return getFt(old->getId()); }),
        result.end());
    result.append(m_Transfers);
    // The sort is stable: at equal times a transfer from the history stays before a live one, and
    // live ones keep the order in which they were added.
    std::stable_sort(result.begin(), result.end(),
        [](const FTAdapter* a, const FTAdapter* b) { return a->getTimeStamp() < b->getTimeStamp(); });
    return result;
}

void FTModel::deleteHistory()
{
    if (m_EraseHistory)
        m_EraseHistory();
    delete m_HistoryHolder;
    m_HistoryHolder = nullptr;
    QList<FTAdapter*> kept;
    QList<FTAdapter*> gone;
    // Pending transfers stay in the list. Of three transfers with one pending, one row is left and
    // two objects are deleted.
    for (FTAdapter* ft : qAsConst(m_Transfers))
        (FTAdapter::isPending(ft->getState()) ? kept : gone).append(ft);
    if (gone.isEmpty())
        return;
    beginResetModel();
    m_Transfers = kept;
    endResetModel();
    // Deleted only after the reset, when no row leads to them any more.
    qDeleteAll(gone);
}

// Either function may be empty; both are tested before they are called.
void FTModel::setHistorySource(HistorySource source, std::function<void()> eraseHistory)
{
    m_History = std::move(source);
    m_EraseHistory = std::move(eraseHistory);
}

void FTModel::addTransfer(FTAdapter* ft)
{
    // Adding a transfer twice would give it two rows and connect its signals twice.
    if (!ft || m_Transfers.contains(ft))
        return;
    ft->setParent(this);
    const int row = m_Transfers.size();
    beginInsertRows(QModelIndex(), row, row);
    m_Transfers.append(ft);
    endInsertRows();
    connect(ft, &FTAdapter::stateChanged, this, &FTModel::transferChanged);
    connect(ft, &FTAdapter::progressChanged, this, &FTModel::transferChanged);
    // Emitted last, so a listener already finds the transfer through getFt() and getLastFt().
    emit newFTAdded(ft);
}

void FTModel::transferChanged()
{
    // Relies on sender(), so this must run as a slot of a transfer's signal. A direct call finds
    // no row and does nothing.
    const int row = m_Transfers.indexOf(qobject_cast<FTAdapter*>(sender()));
    if (row >= 0)
        emit dataChanged(index(row), index(row), {StateRole, PercentRole});
}

void FTModel::acceptFtClicked(const QVariant& id)
{
    FTAdapter* ft = getFt(id.toString());
    // Only a transfer still waiting for the user asks for a location, so a late click after its
    // state has moved on has no effect.
    if (ft && ft->isUsable() && ft->getState() == FTAdapter::WaitingForUser)
        emit askSaveLocation(ft);
}

void FTModel::cancelFtClicked(const QVariant& id)
{
    // An id no longer in the list, as after deleteHistory(), is ignored.
    if (FTAdapter* ft = getFt(id.toString()))
        ft->cancelTransfer(true);
}

} // namespace Models
} // namespace Vorn
