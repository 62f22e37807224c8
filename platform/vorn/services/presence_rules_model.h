#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>

namespace Vorn {
namespace Services {

class PresenceRule;

// The user's presence rules, one row per presence state in state order; role "presence_rule" holds
// the row's PresenceRule. Rows come with the first rules loaded and stay the same objects after.
class PresenceRulesModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        RuleRole = Qt::UserRole + 1,
    };

    explicit PresenceRulesModel(QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    PresenceRule* ruleAt(int row) const { return m_Rules.value(row); }
    // Whether there are rules to save.
    Q_INVOKABLE bool hasActions() const { return !m_Rules.isEmpty(); }
    // Drops the unsaved edits of that row.
    Q_INVOKABLE void rollbackInvalidData(int row);

    // The rules as the service gave them (maps of state, action, param): they are now the saved values.
    void load(const QVariantList& rules);
    // Every rule as it stands, edits included, for saving.
    QVariantList rules() const;

signals:
    void countChanged();

private:
    QList<PresenceRule*> m_Rules; // children, by state
};

} // namespace Services
} // namespace Vorn
