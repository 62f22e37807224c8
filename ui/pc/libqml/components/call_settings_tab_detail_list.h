#pragma once

#include <QAbstractListModel>
#include <QList>

namespace QML {

class CallSettingsTabDetail;

// The tabs of the call-settings window, in their order. It owns its tab details (its children).
class CallSettingsTabDetailList : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        TabTitleRole = Qt::UserRole + 1, // 257
        TabTypeRole, // 258, the type as int
        TabObjectRole, // 259, the tab detail
    };

    explicit CallSettingsTabDetailList(QObject* parent = nullptr);
    ~CallSettingsTabDetailList() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // Takes the tab and adds it as the last row.
    void appendTab(CallSettingsTabDetail* tab);
    CallSettingsTabDetail* tabAt(int row) const { return m_Tabs.value(row); }
    // The first row showing that type, -1 when none does.
    Q_INVOKABLE int rowOfType(int type) const;

private:
    QList<CallSettingsTabDetail*> m_Tabs;
};

} // namespace QML
