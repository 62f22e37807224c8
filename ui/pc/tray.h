#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

class QAction;
class QMenu;

// The application's icon in the desktop's tray: the application's name as tool tip and a menu of
// the session's sub-menus (availability, default call type) above the fixed commands Open
// Application, About, Sign Out and Exit, which are the application menu's actions.
//
// Made at start-up, right after the login window. Where the desktop has no tray
// (Utils::SystemTray::isAvailable()) the icon is not shown and the Default Call Type menu goes into
// the application menu instead (MenuActionProvider::setDefaultCallTypeMenu).
class Tray : public QObject
{
    Q_OBJECT
public:
    // Any action may be null; it is then left out with its separator.
    Tray(QAction* signOut, QAction* exit, QAction* about, QAction* open, QObject* parent);
    ~Tray() override;

    // Appends a session's sub-menu (not owned) at the end of the sub-menus.
    void addMenu(QMenu* menu);
    // Drops the session's sub-menus; the fixed commands stay.
    void clearMenus();
    void updateToolTip();
    // Loads the icon from the theme; a failed load keeps the previous image.
    void updateIcon();

    QMenu* menu() const { return m_Menu.get(); }
    QSystemTrayIcon* icon() const { return m_Icon; }
    // Whether this activation opens the application: a double click, and where the desktop
    // reports a click as a plain trigger (tray hosts on Linux send no double click), that too.
    static bool opensApplication(QSystemTrayIcon::ActivationReason reason);

public slots:
    void activated(QSystemTrayIcon::ActivationReason ar);

private:
    void rebuildMenu();
    void addFixed(QAction* action, bool separatorAfter);

    QSystemTrayIcon* m_Icon;
    std::unique_ptr<QMenu> m_Menu;
    QPointer<QAction> m_SignOut;
    QPointer<QAction> m_Exit;
    QPointer<QAction> m_About;
    QPointer<QAction> m_Open;
    QList<QPointer<QMenu>> m_SubMenus;
};
