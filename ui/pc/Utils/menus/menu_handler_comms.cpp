// The menus of the active communications: a right-click or the "more" button of one, a selection
// that spans contacts and communications, and the executive transfer menu. They borrow the
// entries of the session's communications window.
#include "Utils/actions/actions_helper.h"
#include "Utils/menus/menu_handler.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "vorn/actions/action.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/mixed_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config.h"
#include "vorn/controllers/communication_session.h"

#include <QAction>
#include <QMenu>

namespace Utils {

namespace {

using Vorn::Controllers::CommunicationSession;
using WindowActions = Actions::CommunicationsWindowMenuActions;
using ConfigId = Vorn::Configuration::Id;

// The one selected session, or null for none or several.
CommunicationSession* singleSession(const Vorn::Actions::SourceComposite* composite)
{
    const QList<Vorn::Actions::Source*> sources = composite ? composite->getSources() : QList<Vorn::Actions::Source*>();
    // A single source that is not a CommunicationSession also gives null, because qobject_cast
    // fails on it. Callers therefore treat null as "no one session to offer window entries for".
    return sources.size() == 1 ? qobject_cast<CommunicationSession*>(sources.first()) : nullptr;
}

// Skipping null lets callers pass the result of getAction() unchecked. An action that is already
// listed keeps its first position, so the order of the calls decides the order of the entries.
void appendOnce(QList<QAction*>& list, QAction* action)
{
    if (action && !list.contains(action))
        list.append(action);
}

} // namespace

QAction* MenuHandler::getCommsWindowAction(CommunicationSession* session, int actionId) const
{
    // A missing window manager, session or window ends in null instead of a crash, so QML can ask
    // at any time. The id is cast unchecked and has to be a value of ActionType.
    WindowActions* actions = m_WindowManager && session ? m_WindowManager->getMenuActions(session) : nullptr;
    return actions ? actions->getAction(WindowActions::ActionType(actionId)) : nullptr;
}

QList<QAction*> MenuHandler::commsWindowActions(
    CommunicationSession* session, QMenu* menu, bool moreButtonClicked) const
{
    QList<QAction*> entries;
    WindowActions* actions = m_WindowManager && session ? m_WindowManager->getMenuActions(session) : nullptr;
    if (!actions)
        return entries;
    // The separator belongs to the menu and dies with it, but it is not yet part of the menu's
    // list. The caller decides where the returned entries go.
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    entries << separator;
    for (QAction* target : actions->createTargetMenus(menu, session, -1, true))
        appendOnce(entries, target);
    // These two entries need both the "more" button and their configuration flag. With both flags
    // on, the button's menu offers them after the target menus, while a right-click offers
    // neither.
    if (moreButtonClicked && configFlag(int(ConfigId::AddParticipantsButton)))
        appendOnce(entries, actions->getAction(WindowActions::ActionAddParticipants));
    if (moreButtonClicked && configFlag(int(ConfigId::TransferCallButton)))
        appendOnce(entries, actions->getAction(WindowActions::ActionTransferCall));
    // A recording submenu replaces the separate start and stop entries. Only without one are those
    // two looked up, and each is left out if it does not exist.
    if (QAction* record = actions->getAction(WindowActions::ActionCallRecordSubmenu)) {
        appendOnce(entries, record);
    } else {
        appendOnce(entries, actions->getAction(WindowActions::ActionCallRecordStart));
        appendOnce(entries, actions->getAction(WindowActions::ActionCallRecordStop));
    }
    // The row's own Park button stands for it.
    if (!(moreButtonClicked && configFlag(int(ConfigId::CallParkButton))))
        appendOnce(entries, actions->getAction(WindowActions::ActionCallPark));
    return entries;
}

void MenuHandler::showActiveCommsPopupMenu(bool moreButtonClicked)
{
    // Only a right-click can concern a mixed selection. The "more" button belongs to one
    // communication, so it stays with this menu even while contacts are selected too.
    if (!moreButtonClicked && m_ContactComposite && !m_ContactComposite->isEmpty() && m_ActiveCommsComposite
        && !m_ActiveCommsComposite->isEmpty()) {
        showMixedPopupMenu();
        return;
    }
    // The accepted actions and the source have to be in place before the helper below builds the
    // menu from the provider.
    setAcceptedActions(true);
    if (m_Provider)
        m_Provider->setActionSource(m_ActiveCommsComposite);
    ActionsHelper helper(m_Contacts, m_Controller, m_Factory);
    // Stays at -1 unless the helper reports a position, and -1 later means that the entries are
    // appended.
    int firstContactEntry = -1;
    QMenu* menu = helper.createContextMenu(m_Provider, nullptr, ActionsHelper::ActiveCommsMode, &firstContactEntry);
    CommunicationSession* session = singleSession(m_ActiveCommsComposite);
    if (session) {
        const QList<QAction*> entries = commsWindowActions(session, menu, moreButtonClicked);
        // The index is turned into an action before anything is inserted, since each insertion
        // would shift it. QList::value() returns null for an index out of range, so -1 selects the
        // appending branch below.
        QAction* before = menu->actions().value(firstContactEntry);
        if (!entries.isEmpty()) {
            if (before) {
                menu->insertSeparator(before);
                menu->insertActions(before, entries);
            } else {
                menu->addSeparator();
                menu->addActions(entries);
            }
        }
        // Has to follow the lookup of the contact entries, because it puts entries at the top of
        // the menu and moves all the others down.
        addSessionWindowEntries(menu, session, moreButtonClicked);
    } else if (m_ActiveCommsComposite) {
        // With no single session to watch, the menu listens to the composite instead and closes
        // when one of its sources is destroyed, so that it does not go on offering actions for it.
        connect(m_ActiveCommsComposite.data(), &Vorn::Actions::SourceComposite::sourceDestroyed, menu, &QMenu::close);
    }
    track(m_ActiveCommsMenu, menu, &MenuHandler::activeCommsMenuVisibleChanged);
    emit openMenu(menu);
}

// Frames the finished menu: the entries of the call or chat go above what is already there, and
// the window's open entry goes below. Without a window the menu stays as it was, and the close on
// the session's destruction is not connected either.
void MenuHandler::addSessionWindowEntries(QMenu* menu, CommunicationSession* session, bool moreButtonClicked)
{
    WindowActions* actions = m_WindowManager ? m_WindowManager->getMenuActions(session) : nullptr;
    if (!actions)
        return;
    QAction* first = menu->actions().value(0);
    // This separator is also the anchor for the head entries, which are inserted before it. An
    // empty menu has no first action to insert before, so there the separator is simply added.
    QAction* top = first ? menu->insertSeparator(first) : menu->addSeparator();
    QList<QAction*> head;
    // A right-click offers to end the communication, plus hold and mute while a call is active.
    // The "more" button offers a chat entry instead, and only while a chat is active.
    if (!moreButtonClicked) {
        appendOnce(head, actions->getAction(WindowActions::ActionEndCommunications));
        if (session->callActive()) {
            appendOnce(head, actions->getAction(WindowActions::ActionHoldCall));
            appendOnce(head, actions->getAction(WindowActions::ActionMuteMic));
        }
    } else if (session->chatActive()) {
        // The menu owns its entry: one menu shown is one entry made and gone with it.
        ActionsHelper helper(m_Contacts, m_Controller, m_Factory);
        appendOnce(head, helper.createActionById(Vorn::Actions::Action::Chat, m_Provider, menu, true));
    }
    // Inserting a list before the anchor keeps its order, so end, hold and mute appear in the
    // order they were appended. The menu does not take ownership of the window's actions by this,
    // and they outlive it.
    menu->insertActions(top, head);
    menu->addSeparator();
    if (QAction* open = actions->getAction(WindowActions::ActionOpenWindow))
        menu->addAction(open);
    // A session that goes takes its menu with it.
    connect(session, &QObject::destroyed, menu, &QMenu::close);
}

void MenuHandler::showMixedPopupMenu()
{
    if (!m_ContactComposite || !m_ActiveCommsComposite)
        return;
    // Combines both selections into one source for the provider. The handler is its parent only as
    // a fallback; normally it goes with the menu, through the connection below.
    auto* mixed
        = new Vorn::Actions::MixedSourceComposite(m_Configuration, m_ContactComposite, m_ActiveCommsComposite, this);
    setAcceptedActions(false);
    if (m_Provider)
        m_Provider->setActionSource(mixed);
    ActionsHelper helper(m_Contacts, m_Controller, m_Factory);
    QMenu* menu = helper.createMenu(m_Provider, ActionsHelper::MixedMode);
    // Both parts are watched, so losing either a contact or a communication closes the menu. The
    // casts give the two different composite types the common base that the list needs.
    for (Vorn::Actions::SourceComposite* part :
        {static_cast<Vorn::Actions::SourceComposite*>(m_ContactComposite.data()),
            static_cast<Vorn::Actions::SourceComposite*>(m_ActiveCommsComposite.data())})
        connect(part, &Vorn::Actions::SourceComposite::sourceDestroyed, menu, &QMenu::close);
    // The composite has to last as long as the menu whose actions work on it. The deletion is
    // deferred to the event loop, outside the menu's destructor.
    connect(menu, &QObject::destroyed, mixed, &QObject::deleteLater);
    emit openMenu(menu);
}

void MenuHandler::showExecutiveCallTransferMenu(CommunicationSession* session)
{
    WindowActions* actions = m_WindowManager && session ? m_WindowManager->getMenuActions(session) : nullptr;
    if (!actions)
        return;
    auto* menu = new QMenu();
    // Passing the transfer action's type asks for the targets of that one action, where
    // commsWindowActions() passes -1. The menu has no parent, so whoever receives openMenu() has
    // to delete it.
    menu->addActions(actions->createTargetMenus(menu, session, WindowActions::ActionTransferCall, false));
    emit openMenu(menu);
}

} // namespace Utils
