#include "Providers/menu_action_provider_win.h"

#include "zu/core/logging/logging.h"

#include <QAction>
#include <QMenu>

namespace Providers {

// Beside the form it makes: the base knows no form of its own.
MenuActionProvider* MenuActionProvider::create(QObject* application)
{
    return new MenuActionProviderWin(application);
}

MenuActionProviderWin::MenuActionProviderWin(QObject* application)
    : MenuActionProvider(application)
{
}

QMenu* MenuActionProviderWin::applicationMenu(bool)
{
    auto* menu = new QMenu;
    auto* retrieveParked = new QMenu(tr("Retrieve Parked Call"), menu);
    auto* sortContacts = new QMenu(tr("Sort Contacts"), menu);

    if (QMenu* availability = availabilityMenu()) {
        menu->addMenu(availability);
        menu->addSeparator();
    }
    addCallActions(menu, retrieveParked);
    sortContactsMenu(sortContacts, menu);
    if (!sortContacts->actions().isEmpty())
        menu->addMenu(sortContacts);

    const auto addIfPresent = [this, menu](int id) {
        if (QAction* menuAction = action(id))
            menu->addAction(menuAction);
    };
    // Where no tray offers the call type a double click starts, this menu does.
    if (QMenu* callTypes = defaultCallTypeMenu())
        menu->addMenu(callTypes);
    addIfPresent(MenuActionId::CallSettings);
    addIfPresent(MenuActionId::Preferences);
    addIfPresent(MenuActionId::UpdateEmergencyAddress);
    if (action(MenuActionId::AlwaysOnTop)) {
        menu->addSeparator();
        addIfPresent(MenuActionId::AlwaysOnTop);
    }
    menu->addSeparator();
    addIfPresent(MenuActionId::About);
    addIfPresent(MenuActionId::Help);
    menu->addSeparator();
    addIfPresent(MenuActionId::SignOut);
    addIfPresent(MenuActionId::Exit);

    // Every opening builds its own menu.
    ZU_CONNECT(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    return menu;
}

} // namespace Providers
