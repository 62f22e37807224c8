#pragma once

#include <QList>
#include <QPointer>

class QAction;
class QMenu;
class QObject;

namespace Vorn {
namespace Actions {
class ActiveCommsSourceComposite;
class ContactSourceComposite;
class Provider;
} // namespace Actions
namespace Configuration {
class Config;
}
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace Utils {

namespace Actions {
class CommunicationsWindowMenuActions;
}
class ActionsHelper;
class CommunicationsWindowManager;

// The menus of the active communications: a right-click or the "more" button of one, a selection
// that spans contacts and communications, and the executive transfer menu. They borrow the
// entries of the session's communications window. The menu handler points its provider at the
// selection first and shows what is built here.
class ActiveCommsMenus
{
public:
    // Either argument may be null; the menus then leave out the window entries or the flags' entries.
    ActiveCommsMenus(CommunicationsWindowManager* windowManager, const Vorn::Configuration::Config* configuration);

    // The window action of that type of the session's window; null while the session has no window.
    QAction* windowAction(Vorn::Controllers::CommunicationSession* session, int actionId) const;
    // The session's window entries for its context menu, starting with a separator; empty without
    // a window.
    QList<QAction*> windowEntries(
        Vorn::Controllers::CommunicationSession* session, QMenu* menu, bool moreButtonClicked) const;
    // The menu of the selected communications, with the window entries when one session is selected;
    // it closes when what it is about goes.
    QMenu* createSelectionMenu(ActionsHelper& helper, Vorn::Actions::Provider* provider,
        Vorn::Actions::ActiveCommsSourceComposite* selection, bool moreButtonClicked) const;
    // The menu of contacts and communications selected together; its source is a child of owner
    // that goes with the menu.
    QMenu* createMixedMenu(ActionsHelper& helper, Vorn::Actions::Provider* provider,
        Vorn::Actions::ContactSourceComposite* contacts, Vorn::Actions::ActiveCommsSourceComposite* comms,
        QObject* owner) const;
    // The executives an executive's call can go to; null without a window.
    QMenu* createExecutiveTransferMenu(Vorn::Controllers::CommunicationSession* session) const;

private:
    Actions::CommunicationsWindowMenuActions* windowActions(Vorn::Controllers::CommunicationSession* session) const;
    bool configFlag(int id) const;
    // The window entries at the top and bottom of one session's menu.
    void addSessionWindowEntries(ActionsHelper& helper, Vorn::Actions::Provider* provider, QMenu* menu,
        Vorn::Controllers::CommunicationSession* session, bool moreButtonClicked) const;

    QPointer<CommunicationsWindowManager> m_WindowManager;
    const Vorn::Configuration::Config* m_Configuration;
};

} // namespace Utils
