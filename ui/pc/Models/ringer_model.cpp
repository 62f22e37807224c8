/*
 * Fills two parallel string lists once, in the constructor, and serves them as the rows of a list
 * model, the row number indexing both.
 */
#include "Models/ringer_model.h"

#include "Utils/sounds/ring_signals.h"

namespace Models {

RingerModel::RingerModel(QObject* parent)
    : QAbstractListModel(parent)
{
    m_Texts << tr("Select other...") << tr("Use default ring signal");
    // Each text needs its partner here, empty or not: data() checks the row against the texts
    // alone and then indexes the files with it.
    m_Files << QString() << QString();
    for (const Utils::Sounds::RingSignals::Entry& entry : Utils::Sounds::RingSignals::entries()) {
        m_Texts << entry.description;
        m_Files << entry.file;
    }
}

int RingerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Texts.size();
}

QVariant RingerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_Texts.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_Texts.at(index.row());
    if (role == FileRole)
        return m_Files.at(index.row());
    return QVariant();
}

QHash<int, QByteArray> RingerModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {FileRole, "file"}};
}

} // namespace Models
