#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace Utils {
class TextFieldActionsHandler;
}

namespace QML {

// The sign-in window's own menus: the frame icon's (Preferences while offered, then Close) and
// the text fields' (cut, copy, paste, select all). New menus have no parent: the window pops
// them up and deletes them once hidden.
class LoginWindowMenus : public QObject
{
    Q_OBJECT
public:
    // window: what Close closes, and the parent.
    explicit LoginWindowMenus(QWidget* window);
    ~LoginWindowMenus() override;

    // The handler of the fields' entries, a child; QML writes the selected text into it.
    Utils::TextFieldActionsHandler* textFieldActions() const { return m_TextFieldActions; }
    // Hides the one open before; preferences is left out when null.
    QMenu* createFrameMenu(QAction* preferences);
    void hideFrameMenu();
    // For the password field, Cut and Copy stay disabled.
    QMenu* createTextFieldMenu(bool passwordField);

private:
    QWidget* m_Window;
    Utils::TextFieldActionsHandler* m_TextFieldActions;
    QPointer<QMenu> m_FrameMenu;
};

} // namespace QML
