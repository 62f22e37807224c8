/*
 * Builds the sign-in window's pop-up menus on demand. Only the latest frame-icon menu is tracked,
 * through a guarded pointer, so that it can be hidden before the next is made and deleted with
 * this object; text-field menus are handed over and forgotten.
 */
#include "libqml/components/login_window_menus.h"

#include "Utils/actions/text_field_actions_handler.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace QML {

LoginWindowMenus::LoginWindowMenus(QWidget* window)
    : QObject(window)
    , m_Window(window)
    , m_TextFieldActions(new Utils::TextFieldActionsHandler(this))
{
}

LoginWindowMenus::~LoginWindowMenus()
{
    // Reads null when the menu is already deleted, and deleting null does nothing.
    delete m_FrameMenu.data();
}

QMenu* LoginWindowMenus::createFrameMenu(QAction* preferences)
{
    hideFrameMenu();
    auto* menu = new QMenu();
    m_FrameMenu = menu;
    menu->setWindowOpacity(0.9);
    if (preferences) {
        menu->addAction(preferences);
        menu->addSeparator();
    }
    QAction* close = menu->addAction(tr("Close"));
    ZU_CONNECT(close, &QAction::triggered, m_Window, &QWidget::close);
    return menu;
}

void LoginWindowMenus::hideFrameMenu()
{
    if (m_FrameMenu)
        m_FrameMenu->hide();
}

QMenu* LoginWindowMenus::createTextFieldMenu(bool passwordField)
{
    auto* menu = new QMenu();
    menu->addActions(m_TextFieldActions->createActions(menu, passwordField));
    return menu;
}

} // namespace QML
