/*
 * Builds the menus for active communications by joining entries from ActionsHelper with actions of
 * the session's communications window. createSelectionMenu() starts from the helper's menu, takes
 * the middle entries from windowEntries() and has addSessionWindowEntries() add the top and
 * bottom. Without a window manager, a session or window actions, those additions are left out.
 * moreButtonClicked chooses between the entries for the More button and those for other ways in.
 */
#include "Utils/menus/active_comms_menus.h"

#include "Utils/actions/actions_helper.h"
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
#include <QMetaEnum>

namespace Utils {

namespace {

using Vorn::Controllers::CommunicationSession;
using WindowActions = Actions::CommunicationsWindowMenuActions;
using ConfigId = Vorn::Configuration::Id;

// The one selected session, or null for none or several.
CommunicationSession* singleSession(const Vorn::Actions::SourceComposite* composite)
{
    // A null composite counts as empty. A single source that is not a session also gives null, so
    // createSelectionMenu() then treats it like a selection of several.
    const QList<Vorn::Actions::Source*> sources = composite ? composite->getSources() : QList<Vorn::Actions::Source*>();
    return sources.size() == 1 ? qobject_cast<CommunicationSession*>(sources.first()) : nullptr;
}

void appendOnce(QList<QAction*>& list, QAction* action)
{
    // Null is passed over, so callers can hand in the result of getAction() unchecked.
    if (action && !list.contains(action))
        list.append(action);
}

} // namespace

ActiveCommsMenus::ActiveCommsMenus(
    CommunicationsWindowManager* windowManager, const Vorn::Configuration::Config* configuration)
    : m_WindowManager(windowManager)
    , m_Configuration(configuration)
{
}

WindowActions* ActiveCommsMenus::windowActions(CommunicationSession* session) const
{
    return m_WindowManager && session ? m_WindowManager->getMenuActions(session) : nullptr;
}

bool ActiveCommsMenus::configFlag(int id) const
{
    return Vorn::Configuration::flag(m_Configuration, static_cast<ConfigId>(id));
}

QAction* ActiveCommsMenus::windowAction(CommunicationSession* session, int actionId) const
{
    // The id comes from QML: one that names no action must not become one.
    if (!QMetaEnum::fromType<WindowActions::ActionType>().valueToKey(actionId))
        return nullptr;
    WindowActions* actions = windowActions(session);
    return actions ? actions->getAction(WindowActions::ActionType(actionId)) : nullptr;
}

QList<QAction*> ActiveCommsMenus::windowEntries(
    CommunicationSession* session, QMenu* menu, bool moreButtonClicked) const
{
    QList<QAction*> entries;
    WindowActions* actions = windowActions(session);
    if (!actions)
        return entries;
    // The separator belongs to the menu and is deleted with it. As it always comes first, the list
    // is empty only when there are no window actions.
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    entries << separator;
    for (QAction* target : actions->createTargetMenus(menu, session, -1, true))
        appendOnce(entries, target);
    // With their flags on, these two appear only behind the More button, whereas Call Park below
    // is then left out there and stays everywhere else.
    if (moreButtonClicked && configFlag(int(ConfigId::AddParticipantsButton)))
        appendOnce(entries, actions->getAction(WindowActions::ActionAddParticipants));
    if (moreButtonClicked && configFlag(int(ConfigId::TransferCallButton)))
        appendOnce(entries, actions->getAction(WindowActions::ActionTransferCall));
    // The submenu, where there is one, replaces the separate start and stop entries.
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

QMenu* ActiveCommsMenus::createSelectionMenu(ActionsHelper& helper, Vorn::Actions::Provider* provider,
    Vorn::Actions::ActiveCommsSourceComposite* selection, bool moreButtonClicked) const
{
    int firstContactEntry = -1;
    QMenu* menu = helper.createContextMenu(provider, nullptr, ActionsHelper::ActiveCommsMode, &firstContactEntry);
    CommunicationSession* session = singleSession(selection);
    if (session) {
        const QList<QAction*> entries = windowEntries(session, menu, moreButtonClicked);
        // The index has to be turned into an action before addSessionWindowEntries() puts entries
        // on top: after two of those, index 3 would name what was at index 1. An index still at -1
        // gives null, and the entries then go to the end.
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
        addSessionWindowEntries(helper, provider, menu, session, moreButtonClicked);
    } else if (selection) {
        // Without a single session to watch, the composite's own signal closes the menu.
        QObject::connect(selection, &Vorn::Actions::SourceComposite::sourceDestroyed, menu, &QMenu::close);
    }
    return menu;
}

void ActiveCommsMenus::addSessionWindowEntries(ActionsHelper& helper, Vorn::Actions::Provider* provider, QMenu* menu,
    CommunicationSession* session, bool moreButtonClicked) const
{
    WindowActions* actions = windowActions(session);
    if (!actions)
        return;
    QAction* first = menu->actions().value(0);
    // This separator goes in first as the anchor that head is inserted above. The order becomes
    // head, separator, the entries so far, separator, the open-window action.
    QAction* top = first ? menu->insertSeparator(first) : menu->addSeparator();
    QList<QAction*> head;
    if (!moreButtonClicked) {
        appendOnce(head, actions->getAction(WindowActions::ActionEndCommunications));
        if (session->callActive()) {
            appendOnce(head, actions->getAction(WindowActions::ActionHoldCall));
            appendOnce(head, actions->getAction(WindowActions::ActionMuteMic));
        }
    } else if (session->chatActive()) {
        // The menu owns its entry: one menu shown is one entry made and gone with it.
        appendOnce(head, helper.createActionById(Vorn::Actions::Action::Chat, provider, menu, true));
    }
    menu->insertActions(top, head);
    menu->addSeparator();
    if (QAction* open = actions->getAction(WindowActions::ActionOpenWindow))
        menu->addAction(open);
    // A session that goes takes its menu with it.
    QObject::connect(session, &QObject::destroyed, menu, &QMenu::close);
}

QMenu* ActiveCommsMenus::createMixedMenu(ActionsHelper& helper, Vorn::Actions::Provider* provider,
    Vorn::Actions::ContactSourceComposite* contacts, Vorn::Actions::ActiveCommsSourceComposite* comms,
    QObject* owner) const
{
    auto* mixed = new Vorn::Actions::MixedSourceComposite(m_Configuration, contacts, comms, owner);
    // Set before createMenu(), so that the menu is made with the provider already on the mixed
    // source.
    if (provider)
        provider->setActionSource(mixed);
    QMenu* menu = helper.createMenu(provider, ActionsHelper::MixedMode);
    // The casts give both pointers one type, which the braced list needs.
    for (Vorn::Actions::SourceComposite* part :
        {static_cast<Vorn::Actions::SourceComposite*>(contacts), static_cast<Vorn::Actions::SourceComposite*>(comms)})
        QObject::connect(part, &Vorn::Actions::SourceComposite::sourceDestroyed, menu, &QMenu::close);
    // The composite is a child of owner, which may outlive many menus; tying it to this menu keeps
    // used composites from piling up there. deleteLater() puts the deletion off until control is
    // back in the event loop.
    QObject::connect(menu, &QObject::destroyed, mixed, &QObject::deleteLater);
    return menu;
}

QMenu* ActiveCommsMenus::createExecutiveTransferMenu(CommunicationSession* session) const
{
    WindowActions* actions = windowActions(session);
    if (!actions)
        return nullptr;
    // The menu has no parent, so it is the caller's to delete.
    auto* menu = new QMenu();
    menu->addActions(actions->createTargetMenus(menu, session, WindowActions::ActionTransferCall, false));
    return menu;
}

} // namespace Utils
