/*
 * Keeps a QMenu in step with a model through one refill routine, dataChanged(), which empties the
 * menu and adds an entry for each row. Setting another model, a change in its data and a popup run
 * it; setting a menu or the name option does not, so these take effect at the next refill. Closing
 * acts on the menu last popped up, which need not be the current one.
 */
#include "libqml/items/qml_menu.h"

#include "libqml/items/hosting_view.h"
#include "vorn/contacts/icontact.h"
#include "zu/core/logging/logging.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QQuickWidget>

namespace QML {

QmlMenu::QmlMenu(QQuickItem* parent)
    : QQuickItem(parent)
{
}

QmlMenu::~QmlMenu()
{
    // Its entries speak for this item, whose scene may be ending with its session.
    closePopup();
}

void QmlMenu::closePopup()
{
    if (m_PoppedUp && m_PoppedUp->isVisible())
        m_PoppedUp->hide();
    m_PoppedUp = nullptr;
}

void QmlMenu::onModelDestroyed()
{
    // The entries name rows that are gone.
    if (m_Menu && m_Ready)
        m_Menu->clear();
    closePopup();
}

void QmlMenu::setModel(QAbstractItemModel* model)
{
    if (model == m_Model)
        return;
    disconnect(m_ModelConnection);
    disconnect(m_ModelDestroyedConnection);
    m_Model = model;
    emit modelChanged();
    if (model) {
        m_ModelConnection = ZU_CONNECT(model, &QAbstractItemModel::dataChanged, this, &QmlMenu::dataChanged);
        m_ModelDestroyedConnection = ZU_CONNECT(model, &QObject::destroyed, this, &QmlMenu::onModelDestroyed);
        // Until the first model arrives, dataChanged() leaves the menu's entries alone. The flag
        // stays set when the model is later set to null, so that call empties the menu.
        m_Ready = true;
    }
    dataChanged();
}

void QmlMenu::setMenu(QMenu* menu)
{
    if (menu == m_Menu)
        return;
    // The old menu's entries no longer speak for this item.
    disconnect(m_MenuConnection);
    m_Menu = menu;
    emit menuChanged();
    if (menu)
        m_MenuConnection = ZU_CONNECT(menu, &QMenu::triggered, this, &QmlMenu::triggered);
}

void QmlMenu::showPopup(const QPoint& pos)
{
    QWidget* activeWindow = QApplication::activeWindow();
    if (!activeWindow)
        return;
    // The scene's coordinates are those of its view, which fills its window.
    QWidget* origin = hostingView(this);
    const QPoint globalPos = origin ? origin->mapToGlobal(pos) : activeWindow->mapToGlobal(pos);
    if (!m_Menu)
        return;
    // Inserting or removing rows does not emit dataChanged, so such changes are picked up here,
    // before the menu opens.
    dataChanged();
    m_PoppedUp = m_Menu;
    m_Menu->popup(globalPos);
}

void QmlMenu::setUseUiName(bool b)
{
    m_UseUiName = b;
}

void QmlMenu::dataChanged()
{
    if (!m_Menu || !m_Ready)
        return;
    // This deletes the actions made by the last fill, so a receiver of triggered() must not keep
    // its QAction beyond the next refill.
    m_Menu->clear();
    if (!m_Model)
        return;
    const int rows = m_Model->rowCount();
    for (int row = 0; row < rows; ++row)
        addEntry(m_Model->index(row, 0));
}

void QmlMenu::addEntry(const QModelIndex& index)
{
    const bool checked = index.data(CheckedRole).toBool();
    const QString text = index.data(Qt::DisplayRole).toString();
    QAction* action = nullptr;
    if (!m_Suffix.isEmpty() && text == m_InCallClass) {
        action = m_Menu->addAction(text + QLatin1Char(' ') + m_Suffix);
        // The data keeps the bare text for the handler of triggered(): with the suffix "(Current
        // Call)", "Secret" reads "Secret (Current Call)" but still carries "Secret".
        action->setData(text);
    } else {
        action = m_Menu->addAction(text);
        const auto* contact = qobject_cast<const Vorn::Contacts::IContact*>(index.data(ContactRole).value<QObject*>());
        if (contact) {
            if (m_UseUiName && !contact->getUiName().isEmpty())
                action->setText(contact->getUiName());
            action->setData(contact->getId());
        }
    }
    action->setCheckable(true);
    action->setChecked(checked);
}

} // namespace QML
