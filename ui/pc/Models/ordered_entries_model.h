#pragma once

#include "vorn/configuration/config_id.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>

class QSortFilterProxyModel;

namespace Vorn {
namespace Configuration {
class Config;
}
} // namespace Vorn

namespace Models {

// A short list of entries the provider configuration switches on and orders: the left pane's
// buttons, the history tabs. Each entry has a type, an order (1 first) and its configuration
// name; the rows are sorted by order. Rows give their icon (display role), their type (291, named
// by the subclass) and their order (359, unnamed; the main window's proxies sort by it).
class OrderedEntriesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int TypeRole = 291;
    static constexpr int OrderRole = 359;

    struct Entry
    {
        int type;
        int order;
        QString name;
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Entry>& entries() const { return m_Entries; }
    // The entry of that type or name; null without one.
    const Entry* entryOfType(int type) const;
    const Entry* entryNamed(const QString& name) const;
    // A proxy of the rows sorted by their order, for a scene that shows them in that order.
    QSortFilterProxyModel* createSortedProxy(QObject* parent);

protected:
    // One entry the configuration may switch on, and the id that gives its position.
    struct Candidate
    {
        int type;
        const char* name;
        bool present;
        Vorn::Configuration::Id positionId;
    };

    OrderedEntriesModel(const QByteArray& typeRoleName, QObject* parent);

    // The present candidates, in the order given: a configured position is kept, an unset (0) one
    // takes the next free number, which configured positions do not move. Then sorted by order,
    // equal orders keeping the order given. Only from the constructor.
    void build(const Vorn::Configuration::Config& config, const QList<Candidate>& candidates);

    // The icon's URL base of a type.
    virtual QString iconBase(int type) const = 0;

private:
    QByteArray m_TypeRoleName;
    QList<Entry> m_Entries;
};

} // namespace Models
