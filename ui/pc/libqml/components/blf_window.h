#pragma once

#include "libqml/window/qml_window.h"

#include <QPointer>

class QAbstractItemModel;
class QItemSelectionModel;
class QScreen;

namespace Providers {
class Factory;
}
namespace Vorn {
namespace Models {
class BlfContactsSort;
class SelectionHandler;
} // namespace Models
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Utils {
class BlfCallAlertHandler;
class BlfContactsDragDropHandler;
class BlfSelectionHandler;
class CommunicationsWindowManager;
class MenuHandler;
class StaysBelowOwnDialogs;
} // namespace Utils
namespace Dialogs {
class TeamTelephonyCloseDialog;
}

namespace QML {

// The busy-lamp ("Team Telephony") window: the monitored colleagues' lines, each with its state;
// answers a ringing colleague's call, takes calls dropped on a colleague (transfer), opens a
// colleague's menu, and shows itself when a line rings. Made hidden by the main window.
//
// The session scope has the main window make it once the busy lamp is ready
// (BlfController::blfControllerReady). Its ring alert (Utils::BlfCallAlertHandler) plays through
// Utils::Sounds::BlfRingPlayer and hears the user's own ringer from the communications-window
// manager's call helper; it sits beside the main window (Utils::WindowPlacement::besideFrame).
class BlfWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QObject* menuHandler READ menuHandler CONSTANT)
    Q_PROPERTY(bool allowPickup READ allowPickup CONSTANT)

public:
    static const char* const SceneUrl;

    // blfModel: the contacts manager's busy-lamp model (0x4000), not owned.
    BlfWindow(QAbstractItemModel* blfModel, Vorn::Sessions::SessionManagerBase* session,
        Utils::MenuHandler* menuHandler, Providers::Factory* factory, Utils::CommunicationsWindowManager* windowManager,
        bool alwaysOnTop, bool transferAllowed, QWidget* parent = nullptr);
    ~BlfWindow() override;

    QObject* menuHandler() const;
    bool allowPickup() const { return m_AllowPickup; }

    // Beside the main window's frame (its left, top and right edges), unless this window is shown.
    void placeBeside(int left, int top, int right);
    void applySettings();
    // 0 first name, 1 last name.
    void changePrimarySortField(int field);

    Q_INVOKABLE void setWindowHeight(int height);
    Q_INVOKABLE void moveSelection(bool up);
    Q_INVOKABLE void pickupBlfCall(QObject* contact);
    Q_INVOKABLE QString getBlfAlertedContactTooltip(int blfContactId) const;

    Utils::BlfCallAlertHandler* alertHandler() const { return m_AlertHandler; }
    Vorn::Models::SelectionHandler* selectionModel() const { return m_SelectionModel; }
    Utils::BlfSelectionHandler* selectionHandler() const { return m_SelectionHandler; }
    Utils::BlfContactsDragDropHandler* dragDropHandler() const { return m_DragDrop; }
    // The open close question, or null.
    Dialogs::TeamTelephonyCloseDialog* closeDialog() const;
    QString helpContext() const override;

public slots:
    void hideWindow();
    void onAlertWindow(bool alert);
    void repositionOnDesktopResized();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void handleCloseWindowEvent();
    // Shown and raised for a ringing line, leaving the focus where the user has it.
    void showWithoutFocus();
    void applyTitle();
    void watchScreen(QScreen* screen);
    // Where the window stays inside the main window's screen with that client height.
    QPoint clampedPosition(const QPoint& position, int clientHeight) const;

    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    QPointer<Utils::MenuHandler> m_MenuHandler;
    Providers::Factory* m_Factory;
    bool m_AllowPickup;
    Vorn::Models::BlfContactsSort* m_Sort;
    Vorn::Models::SelectionHandler* m_SelectionModel;
    QItemSelectionModel* m_ItemSelection;
    Utils::BlfSelectionHandler* m_SelectionHandler;
    Utils::BlfContactsDragDropHandler* m_DragDrop;
    Utils::BlfCallAlertHandler* m_AlertHandler;
    QPointer<Dialogs::TeamTelephonyCloseDialog> m_CloseDialog;
    Utils::StaysBelowOwnDialogs* m_OnTop;
};

} // namespace QML
