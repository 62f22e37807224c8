#pragma once

#include "Providers/menu_action_provider.h"

namespace Providers {

// The form with the application menu at the main window's frame icon.
class MenuActionProviderWin : public MenuActionProvider
{
    Q_OBJECT
public:
    explicit MenuActionProviderWin(QObject* application);

    QMenu* applicationMenu(bool) override;
};

} // namespace Providers
