#include "Providers/menu_action_provider_win.h"

#include "zu/core/logging/logging.h"

#include <QAction>
#include <QMenu>

namespace Providers {

MenuActionProviderWin::MenuActionProviderWin(QObject* application)
    : MenuActionProvider(application)
{
}

QMenu* MenuActionProviderWin::applicationMenu(bool)
{
    auto* menu = new QMenu;
    auto* retrieveParked = new QMenu(tr("Retrieve Parked Call"), menu);
    auto* sortContacts = new QMenu(tr("Sort Contacts"), menu);

    addCallActions(menu, retrieveParked);
    sortContactsMenu(sortContacts, menu);
    if (!sortContacts->actions().isEmpty())
        menu->addMenu(sortContacts);

    const auto addIfPresent = [this, menu](int id) {
        if (QAction* menuAction = action(id))
            menu->addAction(menuAction);
    };
    addIfPresent(3);
    addIfPresent(1);
    addIfPresent(17);
    if (action(18)) {
        menu->addSeparator();
        addIfPresent(18);
    }
    menu->addSeparator();
    addIfPresent(0);
    addIfPresent(16);
    menu->addSeparator();
    addIfPresent(14);
    addIfPresent(15);

    // Every opening builds its own menu.
    ZU_CONNECT(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    return menu;
}

} // namespace Providers
