#pragma once

#include <QAbstractItemModel>
#include <QMenu>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QQuickItem>
#include <QString>

class QAction;

namespace QML {

// Fills a popup menu from the rows of a model and pops it up. The menu and the model are the
// program's: the item fills the menu anew before every popup and whenever the model's data changes,
// so the entries can be read without showing it. A menu it popped up closes when the item goes, and
// loses its entries and closes when the model goes. Registered as "Menu"; QML imports the module with
// a qualifier, since QtQuick's controls have a Menu of their own.
class QmlMenu : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QMenu* menu READ menu WRITE setMenu NOTIFY menuChanged)

public:
    // The row's check mark (363) and the row's contact object (326).
    static constexpr int CheckedRole = Qt::UserRole + 107;
    static constexpr int ContactRole = Qt::UserRole + 70;

    explicit QmlMenu(QQuickItem* parent = nullptr);
    ~QmlMenu() override;

    QAbstractItemModel* model() const { return m_Model.data(); }
    Q_INVOKABLE void setModel(QAbstractItemModel* model);
    QMenu* menu() const { return m_Menu.data(); }
    void setMenu(QMenu* menu);
    bool isReady() const { return m_Ready; }

    // Pops the menu up at pos, a point of the scene.
    Q_INVOKABLE void showPopup(const QPoint& pos);
    // Contacts' entries show their user-interface name in place of the row text.
    Q_INVOKABLE void setUseUiName(bool b);

public slots:
    // Fills the menu from the model again.
    void dataChanged();

signals:
    void modelChanged();
    void menuChanged();
    void triggered(QAction* action);

protected:
    // The entry whose text equals inCallClass gets the suffix after a blank.
    void setSuffix(const QString& suffix) { m_Suffix = suffix; }
    void setInCallClass(const QString& inCallClass) { m_InCallClass = inCallClass; }

private:
    void addEntry(const QModelIndex& index);
    void onModelDestroyed();
    void closePopup();

    QPointer<QMenu> m_Menu;
    QPointer<QAbstractItemModel> m_Model;
    QMetaObject::Connection m_ModelConnection;
    QMetaObject::Connection m_ModelDestroyedConnection;
    // The menu as last popped up by this item.
    QPointer<QMenu> m_PoppedUp;
    QMetaObject::Connection m_MenuConnection;
    QString m_Suffix;
    QString m_InCallClass;
    bool m_Ready = false;
    bool m_UseUiName = false;
};

} // namespace QML
