/*
 * Keeps the rules in a flat list where the row number equals the state number. load() adds rows up
 * to the highest state seen and does not remove or reorder them, so the objects data() hands out
 * stay in place. Changed values are announced by the rules' own signals, not by dataChanged().
 */
#include "vorn/services/presence_rules_model.h"

#include "vorn/backend/services/presence_rules_data.h"
#include "vorn/services/presence_rule.h"

namespace Vorn {
namespace Services {

PresenceRulesModel::PresenceRulesModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int PresenceRulesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_Rules.size());
}

QVariant PresenceRulesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != RuleRole)
        return QVariant();
    return QVariant::fromValue<QObject*>(m_Rules.at(index.row()));
}

QHash<int, QByteArray> PresenceRulesModel::roleNames() const
{
    return {{RuleRole, "presence_rule"}};
}

void PresenceRulesModel::rollbackInvalidData(int row)
{
    // ruleAt() gives null for a row out of range, so such a call does nothing.
    if (PresenceRule* rule = ruleAt(row))
        rule->rollback();
}

void PresenceRulesModel::load(const QVariantList& rules)
{
    for (const QVariant& item : rules) {
        const QVariantMap map = item.toMap();
        // A map without a state yields -1 and is skipped.
        const int state = map.value(QStringLiteral("state"), -1).toInt();
        if (state < 0 || state >= PresenceRulesData::StateCount)
            continue;
        // Rows stand in state order; a state seen for the first time brings the rows up to it.
        if (state >= m_Rules.size()) {
            // The range is inclusive: if the model is empty and state 2 comes first, rows 0 to 2
            // are inserted, and rows 0 and 1 hold action 0 until their own maps are loaded.
            beginInsertRows(QModelIndex(), int(m_Rules.size()), state);
            while (m_Rules.size() <= state)
                m_Rules.append(new PresenceRule(int(m_Rules.size()), this));
            endInsertRows();
            emit countChanged();
        }
        m_Rules.at(state)->commit(
            map.value(QStringLiteral("action")).toInt(), map.value(QStringLiteral("param")).toString());
    }
}

QVariantList PresenceRulesModel::rules() const
{
    QVariantList list;
    for (const PresenceRule* rule : m_Rules)
        list.append(PresenceRulesData::toMap(rule->state(), rule->action(), rule->param()));
    return list;
}

} // namespace Services
} // namespace Vorn
