/*
 * Shows the tray icon and builds its menu from the session's sub-menus and four fixed actions.
 * Each change to the sub-menus goes through rebuildMenu, which empties the menu and fills it again
 * in order. The menu owns neither the sub-menus nor the actions, so they are held by guarded
 * pointers that turn null when their owners delete them.
 */
#include "tray.h"

#include "Utils/windowing/system_tray.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPixmap>

namespace {

const QString IconResource = QStringLiteral(":/app_icon.ico");

} // namespace

Tray::Tray(QAction* signOut, QAction* exit, QAction* about, QAction* open, QObject* parent)
    : QObject(parent)
    , m_Icon(new QSystemTrayIcon(this))
    , m_Menu(std::make_unique<QMenu>())
    , m_SignOut(signOut)
    , m_Exit(exit)
    , m_About(about)
    , m_Open(open)
{
    m_Menu->setTitle(QStringLiteral("Testing"));
    rebuildMenu();
    updateToolTip();
    m_Menu->setWindowOpacity(0.9);
    m_Icon->setContextMenu(m_Menu.get());
    connect(m_Icon, &QSystemTrayIcon::activated, this, &Tray::activated);
    updateIcon();
    // A desktop without a tray gets no icon and no word about it.
    if (Utils::SystemTray::isAvailable())
        m_Icon->show();
}

// The icon goes before the menu it shows.
Tray::~Tray()
{
    // As a child of this object the icon would otherwise be deleted by the QObject base, which
    // runs after m_Menu is destroyed.
    delete m_Icon;
}

void Tray::addMenu(QMenu* menu)
{
    if (!menu)
        return;
    m_SubMenus.append(menu);
    rebuildMenu();
}

void Tray::clearMenus()
{
    m_SubMenus.clear();
    rebuildMenu();
}

void Tray::updateToolTip()
{
    m_Icon->setToolTip(QCoreApplication::applicationName());
}

void Tray::updateIcon()
{
    QPixmap pixmap;
    if (pixmap.load(IconResource))
        m_Icon->setIcon(QIcon(pixmap));
}

bool Tray::opensApplication(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        return true;
#ifdef Q_OS_WIN
    return false;
#else
    return reason == QSystemTrayIcon::Trigger;
#endif
}

void Tray::activated(QSystemTrayIcon::ActivationReason ar)
{
    if (opensApplication(ar) && m_Open)
        m_Open->activate(QAction::Trigger);
}

void Tray::rebuildMenu()
{
    // clear() deletes only what the menu itself owns, such as the separators; the shared actions
    // and the sub-menus survive. With one sub-menu the result is: sub-menu, separator, Open,
    // separator, About, separator, Sign Out, Exit.
    m_Menu->clear();
    for (const QPointer<QMenu>& subMenu : qAsConst(m_SubMenus)) {
        // A session's menu may go before the session's end reaches the tray.
        if (!subMenu)
            continue;
        m_Menu->addMenu(subMenu);
        m_Menu->addSeparator();
    }
    addFixed(m_Open, true);
    addFixed(m_About, true);
    addFixed(m_SignOut, false);
    addFixed(m_Exit, false);
}

void Tray::addFixed(QAction* action, bool separatorAfter)
{
    if (!action)
        return;
    m_Menu->addAction(action);
    if (separatorAfter)
        m_Menu->addSeparator();
}
