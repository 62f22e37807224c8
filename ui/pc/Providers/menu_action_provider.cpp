/*
 * Builds the application's menu commands and keeps their text, visibility and enabled state in
 * step with the session. Two sets of ids meet here: menu ids key m_Actions, while m_AcceptedIds
 * and m_CommandsWithoutTarget hold platform ids, and PlatformLinks maps one to the other. Applying
 * a session sets visibility first and texts last, because the parked-call texts depend on which
 * entries are visible. The platform provider gets this object as its action source, and getActions
 * tells which commands are offered.
 */
#include "Providers/menu_action_provider.h"

#include "Providers/factory.h"
#include "Utils/windowing/help_interface.h"
#include "vorn/actions/action.h"
#include "vorn/actions/call_services_enabler.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config.h"
#include "vorn/my_room/guest_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

namespace Providers {

namespace {

using Vorn::Actions::Action;

// Menu action id and the platform action id it is linked to, in linking order.
const QList<QPair<int, int>> PlatformLinks = {{MenuActionId::RetrieveParkedWithApplication, Action::RetrieveParkedCall},
    {MenuActionId::RetrieveParkedWithPhone, Action::RetrieveParkedCallFromPhone},
    {MenuActionId::PullCall, Action::PullCall}, {MenuActionId::AddContact, Action::AddContact},
    {MenuActionId::TestCall, Action::TestCall}, {MenuActionId::CopyGuestJoinLink, Action::CopyGuestJoinLink},
    {MenuActionId::ResetGuestJoinLink, Action::ResetGuestJoinLink}, {MenuActionId::Queues, Action::Queues}};

// The linked commands that nothing but the platform carries out: a click triggers the platform
// action. The others have receivers of their own (windows, the application), and a click must
// start one thing, not two.
const QList<int> PlatformOnlyCommands
    = {MenuActionId::RetrieveParkedWithApplication, MenuActionId::RetrieveParkedWithPhone, MenuActionId::PullCall};

} // namespace

// Six platform ids are accepted although eight are linked: the two guest link commands are left
// out, and enableGuestActions and the invitation wait switch those. The new actions have no text
// until retranslateActions runs.
MenuActionProvider::MenuActionProvider(QObject* application)
    : Vorn::Actions::Source(application)
    , m_AcceptedIds {Action::RetrieveParkedCall, Action::RetrieveParkedCallFromPhone, Action::PullCall,
          Action::AddContact, Action::TestCall, Action::Queues}
    , m_InvitationTimer(new QTimer(this))
{
    m_InvitationTimer->setSingleShot(true);
    m_InvitationTimer->setInterval(InvitationReplyTimeoutMs);
    ZU_CONNECT(m_InvitationTimer, &QTimer::timeout, this, &MenuActionProvider::releaseCopyInvitation);
    // Each id from 0 to 21 gets an action, so the ids must stay without gaps and LastActionId must
    // be the highest. An id without a case in getActionText would get an empty text and a log
    // entry.
    for (int id = 0; id <= LastActionId; ++id)
        setupAction(id, new QAction(this));
    updateHelpEnabled();
}

MenuActionProvider::~MenuActionProvider()
{
    // The provider goes first, while the actions linked to it still exist. keys() returns a copy,
    // so removeAction can take entries out of the map during the loop.
    delete m_Provider;
    for (int id : m_Actions.keys())
        removeAction(id);
}

void MenuActionProvider::setupAction(int id, QAction* action)
{
    switch (id) {
    case MenuActionId::About:
        // Qt uses the role on macOS to place an entry in the application menu. Setting it
        // explicitly replaces Qt's guess from the entry's text.
        action->setMenuRole(QAction::AboutRole);
        break;
    case MenuActionId::Preferences:
        // A standard key takes the platform's own binding. Where the platform has none, as for
        // Preferences on Windows, the entry has no shortcut.
        action->setShortcut(QKeySequence(QKeySequence::Preferences));
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setMenuRole(QAction::PreferencesRole);
        break;
    case MenuActionId::Queues:
    case MenuActionId::CallSettings:
    case MenuActionId::UpdateEmergencyAddress:
    case MenuActionId::AlwaysOnTop:
        action->setMenuRole(QAction::ApplicationSpecificRole);
        break;
    case MenuActionId::SortByFirstName:
    case MenuActionId::SortByLastName:
    case MenuActionId::ShowOfflineContacts:
    case MenuActionId::ShowProfilePhotos:
    case MenuActionId::ShowStatus:
        // sortContactsMenu sets the marks with setChecked, which shows only on checkable actions.
        // It also keeps the two sort marks exclusive, as no action group is set up here.
        action->setCheckable(true);
        break;
    case MenuActionId::Exit:
        action->setShortcut(QKeySequence(QKeySequence::Quit));
        break;
    case MenuActionId::Help:
        action->setShortcut(QKeySequence(QKeySequence::HelpContents));
        action->setShortcutContext(Qt::ApplicationShortcut);
        break;
    default:
        break;
    }
    // An action already stored under this id is deleted before the new one takes its place;
    // otherwise it would live on unreachable until this object goes.
    removeAction(id);
    m_Actions.insert(id, action);
}

void MenuActionProvider::updateHelpEnabled()
{
    if (QAction* help = action(MenuActionId::Help))
        help->setEnabled(Utils::HelpInterface::canShowHelp());
}

void MenuActionProvider::removeAction(int id)
{
    // The entry leaves the map before its action is deleted, so a lookup cannot find a dangling
    // pointer. For an unknown id take() gives null, and deleting null does nothing.
    delete m_Actions.take(id);
}

QAction* MenuActionProvider::action(int id) const
{
    return m_Actions.value(id, nullptr);
}

// Decides both the texts of the two retrievals and whether addCallActions puts them in a submenu,
// so the two stay in agreement. It reads the current visibility: after a change to it the texts
// must be set again.
bool MenuActionProvider::parkedCallPairShown() const
{
    QAction* withApplication = action(MenuActionId::RetrieveParkedWithApplication);
    QAction* withPhone = action(MenuActionId::RetrieveParkedWithPhone);
    return withApplication && withPhone && withApplication->isVisible() && withPhone->isVisible();
}

QString MenuActionProvider::getActionText(unsigned id) const
{
    switch (id) {
    case MenuActionId::About:
        return tr("About");
    case MenuActionId::Preferences:
        return tr("Preferences...");
    case MenuActionId::Queues:
        return tr("Queues");
    case MenuActionId::CallSettings:
        return tr("Call Settings...");
    case MenuActionId::OpenApplication:
        return tr("Open Application");
    case MenuActionId::AddContact:
        return tr("Add Contact");
    case MenuActionId::RetrieveParkedWithApplication:
        // The short text completes the submenu title "Retrieve Parked Call". An entry standing
        // alone in the menu has no such title above it and carries the full text itself.
        return parkedCallPairShown() ? tr("With %1").arg(QCoreApplication::applicationName())
                                     : tr("Retrieve Parked Call");
    case MenuActionId::RetrieveParkedWithPhone:
        return parkedCallPairShown() ? tr("With Phone") : tr("Retrieve Parked Call");
    case MenuActionId::PullCall:
        return tr("Pull Call");
    case MenuActionId::SortByFirstName:
        return tr("Sort by First Name");
    case MenuActionId::SortByLastName:
        return tr("Sort by Last Name");
    case MenuActionId::ShowOfflineContacts:
        return tr("Show Offline Contacts");
    case MenuActionId::ShowProfilePhotos:
        return tr("Show Profile Photos");
    case MenuActionId::ShowStatus:
        return tr("Show Status");
    case MenuActionId::SignOut:
        return tr("Sign Out");
    case MenuActionId::Exit:
        return tr("Exit");
    case MenuActionId::Help:
        return tr("Help");
    case MenuActionId::UpdateEmergencyAddress:
        return tr("Update Emergency Address");
    case MenuActionId::AlwaysOnTop:
        return tr("Always on Top");
    case MenuActionId::CopyGuestJoinLink:
        return tr("Copy Guest Join Link");
    case MenuActionId::ResetGuestJoinLink:
        return tr("Reset Guest Join Link");
    case MenuActionId::TestCall:
        return tr("Test Call");
    default:
        ZU_LOG_ERROR << "no such action: " << id;
        return QString();
    }
}

void MenuActionProvider::setActionVisible(int id, bool visible)
{
    if (QAction* menuAction = action(id))
        menuAction->setVisible(visible);
}

void MenuActionProvider::applySessionConfiguration(Vorn::Sessions::SessionManagerBase* session)
{
    const Vorn::Configuration::Config* config = session ? session->getConfig() : nullptr;
    using Vorn::Configuration::Id;
    const auto flag = [config](Id id) { return Vorn::Configuration::flag(config, id); };
    // Without a session the entry is hidden.
    setActionVisible(MenuActionId::CallSettings, session && session->getSupplementaryServicesController());
    const bool calls = flag(Id::AudioCalls);
    const bool remote = flag(Id::ParkedCallRetrieval);
    // Each retrieval has its own condition besides the shared one. With AudioCalls off and
    // CallFromPhone and ParkedCallRetrieval on, only the phone entry shows, and it reads "Retrieve
    // Parked Call" rather than "With Phone".
    setActionVisible(MenuActionId::RetrieveParkedWithApplication, calls && remote);
    setActionVisible(MenuActionId::RetrieveParkedWithPhone, flag(Id::CallFromPhone) && remote);
    setActionVisible(MenuActionId::PullCall, calls && flag(Id::CallPull));
    setActionVisible(MenuActionId::TestCall, calls && flag(Id::TestCall));
    setActionVisible(MenuActionId::Queues, flag(Id::CallCentreQueues));
    // Pull Call and the retrievals call the service's codes: without one there is nothing to call.
    m_CommandsWithoutTarget.clear();
    // Missing codes do not hide an entry; they only keep its platform id out of getActions. Both
    // retrievals use the same code, so an empty one withholds both. Without a session or an
    // enabler the list stays empty and nothing is withheld.
    if (const Vorn::Actions::CallServicesEnabler* codes = session ? session->getCallServicesEnabler() : nullptr) {
        if (codes->getCallPullCode().isEmpty())
            m_CommandsWithoutTarget << Action::PullCall;
        if (codes->getRetrieveCallParkCode().isEmpty())
            m_CommandsWithoutTarget << Action::RetrieveParkedCall << Action::RetrieveParkedCallFromPhone;
    }
    Vorn::MyRoom::GuestHandler* guests = session ? session->guestHandler() : nullptr;
    setActionVisible(MenuActionId::CopyGuestJoinLink, guests != nullptr);
    setActionVisible(MenuActionId::ResetGuestJoinLink, guests != nullptr);
    setActionVisible(MenuActionId::UpdateEmergencyAddress, flag(Id::EmergencyAddressUpdate));
    if (guests)
        connectGuestHandler(guests);
    // The installation's help file may have been set since the start.
    updateHelpEnabled();
    // Must follow the visibility changes above: the parked-call texts are chosen from the state
    // they leave behind.
    retranslateActions();
}

void MenuActionProvider::connectGuestHandler(Vorn::MyRoom::GuestHandler* guests)
{
    using Vorn::MyRoom::GuestHandler;
    // A request starts the wait on the copy entry, and the invitation, a reset or the timeout ends
    // it. enableFeatureActions overrides all of these, as it sets both guest entries and stops the
    // timer.
    ZU_CONNECT(guests, &GuestHandler::requestingInvitationData, this, &MenuActionProvider::waitForInvitation);
    ZU_CONNECT(guests, &GuestHandler::invitationGenerated, this, &MenuActionProvider::invitationReady);
    ZU_CONNECT(guests, &GuestHandler::resettingInvitation, this, &MenuActionProvider::releaseCopyInvitation);
    ZU_CONNECT(guests, &GuestHandler::enableFeatureActions, this, &MenuActionProvider::enableGuestActions);
    // Off until the handler switches the feature on.
    enableGuestActions(false);
}

void MenuActionProvider::applyContactListConfiguration(Vorn::Sessions::SessionManagerBase* session)
{
    const Vorn::Configuration::Config* config = session ? session->getConfig() : nullptr;
    const bool xmpp = Vorn::Configuration::flag(config, Vorn::Configuration::Id::XmppChatAndPresence);
    for (int id : {MenuActionId::ShowOfflineContacts, MenuActionId::ShowProfilePhotos, MenuActionId::ShowStatus})
        setActionVisible(id, xmpp);
    setActionVisible(MenuActionId::SortByFirstName, true);
    setActionVisible(MenuActionId::SortByLastName, true);
    retranslateActions();
}

void MenuActionProvider::retranslateActions()
{
    // Changes only the texts of the stored actions; submenu titles are translated when their menus
    // are built.
    for (auto it = m_Actions.cbegin(); it != m_Actions.cend(); ++it)
        it.value()->setText(getActionText(unsigned(it.key())));
}

void MenuActionProvider::setActionsProviderFactory(Providers::Factory* factory)
{
    ZU_ASSERT_RETURN(factory);
    // The old provider goes before the new one is made, and the guarded pointer turns null with
    // it. If the factory then returns null, the menu actions stay without a provider.
    delete m_Provider;
    m_Provider = factory->createActionsProvider(this, true);
    ZU_ASSERT_RETURN(m_Provider);
    m_Provider->setAcceptedActions(m_AcceptedIds, false);
    for (const auto& link : PlatformLinks) {
        QAction* menuAction = action(link.first);
        if (!menuAction)
            continue;
        m_Provider->linkQAction(menuAction, link.second);
        // Three of the eight linked commands get this connection. For the other five the link
        // alone is made, and a click is left to their own receivers.
        if (PlatformOnlyCommands.contains(link.first)) {
            Vorn::Actions::Provider* provider = m_Provider;
            const int platformId = link.second;
            // Tied to this provider: a replaced one takes its connections with it.
            ZU_CONNECT(
                menuAction, &QAction::triggered, provider, [provider, platformId] { provider->trigger(platformId); });
        }
    }
    // The source is set after the loop, when the menu actions are already linked.
    m_Provider->setActionSource(this);
}

void MenuActionProvider::installHelpShortcut(QWidget* widget)
{
    QAction* help = action(MenuActionId::Help);
    if (!widget || !help)
        return;
    // Once per window: two shortcuts on the same key are ambiguous, and then neither fires.
    const QString name = QStringLiteral("helpShortcut");
    // Only direct children count, so a shortcut installed on a nested widget does not stop this
    // one from getting its own.
    if (widget->findChild<QShortcut*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* shortcut = new QShortcut(QKeySequence(QKeySequence::HelpContents), widget);
    shortcut->setObjectName(name);
    shortcut->setContext(Qt::ApplicationShortcut);
    // A disabled Help does nothing from the key either (a trigger would still emit).
    QPointer<QAction> guarded(help);
    // With the Help action as context, the connection ends when that action is deleted, even if
    // the window and its shortcut live longer.
    ZU_CONNECT(shortcut, &QShortcut::activated, help, [guarded] {
        if (guarded && guarded->isEnabled())
            guarded->trigger();
    });
}

QAction* MenuActionProvider::createPreferencesEntry(const QString& text, int tab, QObject* parent) const
{
    auto* entry = new QAction(text, parent);
    QPointer<QAction> preferences(action(MenuActionId::Preferences));
    // The state is copied once, when the entry is made. Preferences may be disabled or deleted
    // while the entry exists, which is why the click checks again.
    entry->setEnabled(preferences && preferences->isEnabled());
    ZU_CONNECT(entry, &QAction::triggered, entry, [preferences, tab] {
        if (!preferences || !preferences->isEnabled())
            return;
        // Preferences... chosen anywhere else opens on its own first tab.
        preferences->setProperty("tab", tab);
        // trigger() emits at once, so directly connected receivers read the tab during this call,
        // before the next line clears it.
        preferences->trigger();
        // An invalid QVariant removes the dynamic property altogether, rather than leaving an
        // empty value behind.
        preferences->setProperty("tab", QVariant());
    });
    return entry;
}

QMenu* MenuActionProvider::sortContactsMenu(QMenu* menu, QWidget* parent) const
{
    if (!menu) {
        menu = new QMenu(tr("Sort Contacts"), parent);
        // deleteLater waits for the event loop, so the menu still exists while it finishes hiding.
        // The entries survive it, since addAction does not take ownership of them.
        if (!parent)
            ZU_CONNECT(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    }
    using Vorn::SettingsCatalogue;
    // Any stored value other than "first name", an empty one included, means sorting by last name,
    // so exactly one of the two sort entries is checked.
    const bool byFirstName = Vorn::readSetting(SettingsCatalogue::ContactListSort) == QLatin1String("first name");
    const auto addChecked = [this, menu](int id, bool checked) {
        if (QAction* menuAction = action(id)) {
            // The actions are shared with other menus, so this updates their marks there too.
            // setChecked emits toggled on a change but not triggered, so filling the menu does not
            // count as a click.
            menuAction->setChecked(checked);
            menu->addAction(menuAction);
        }
    };
    addChecked(MenuActionId::SortByFirstName, byFirstName);
    addChecked(MenuActionId::SortByLastName, !byFirstName);
    menu->addSeparator();
    addChecked(MenuActionId::ShowOfflineContacts, Vorn::readSetting(SettingsCatalogue::ShowOfflineContacts));
    addChecked(MenuActionId::ShowProfilePhotos, Vorn::readSetting(SettingsCatalogue::ShowProfilePhotos));
    addChecked(MenuActionId::ShowStatus, Vorn::readSetting(SettingsCatalogue::ShowPresenceStatus));
    return menu;
}

void MenuActionProvider::addCallActions(QMenu* menu, QMenu* retrieveParkedSubmenu) const
{
    ZU_ASSERT_RETURN(menu);
    if (QAction* pullCall = action(MenuActionId::PullCall))
        menu->addAction(pullCall);
    if (parkedCallPairShown()) {
        // addMenu with an existing menu leaves its ownership alone, while the title form below
        // makes one that belongs to menu.
        if (retrieveParkedSubmenu)
            menu->addMenu(retrieveParkedSubmenu);
        else
            retrieveParkedSubmenu = menu->addMenu(tr("Retrieve Parked Call"));
        retrieveParkedSubmenu->addAction(action(MenuActionId::RetrieveParkedWithApplication));
        retrieveParkedSubmenu->addAction(action(MenuActionId::RetrieveParkedWithPhone));
    } else {
        // At most one of the two is visible here, so adding both still shows no more than one
        // entry. A submenu passed in is not used and stays with its owner.
        for (int id : {MenuActionId::RetrieveParkedWithApplication, MenuActionId::RetrieveParkedWithPhone})
            if (QAction* retrieve = action(id))
                menu->addAction(retrieve);
    }
    menu->addSeparator();
}

QList<Vorn::Actions::ActionData> MenuActionProvider::getActions() const
{
    QList<Vorn::Actions::ActionData> actions;
    // With an empty call-pull code and a park code present, five of the six accepted ids are
    // returned. With both codes empty, three remain: AddContact, TestCall and Queues.
    for (int id : m_AcceptedIds)
        if (!m_CommandsWithoutTarget.contains(id))
            actions.append(Vorn::Actions::ActionData(id));
    return actions;
}

int MenuActionProvider::getSourceType() const
{
    return 9;
}

QMenu* MenuActionProvider::availabilityHostMenu()
{
    return nullptr;
}

void MenuActionProvider::waitForInvitation(const QString& /*room*/)
{
    QAction* copyLink = action(MenuActionId::CopyGuestJoinLink);
    if (!copyLink)
        return;
    copyLink->setEnabled(false);
    // Starting a running timer restarts it: requests at 0 and 2000 ms give one timeout at 5000 ms,
    // not one at 3000.
    m_InvitationTimer->start();
}

// The invitation itself is copied by the platform's My Room and guest objects.
void MenuActionProvider::invitationReady(const QString& /*room*/, const QString& /*invitation*/)
{
    // The timer keeps running. Its timeout then finds the entry enabled and does nothing, unless a
    // newer request has disabled the entry and restarted the time.
    if (QAction* copyLink = action(MenuActionId::CopyGuestJoinLink))
        copyLink->setEnabled(true);
}

void MenuActionProvider::releaseCopyInvitation()
{
    QAction* copyLink = action(MenuActionId::CopyGuestJoinLink);
    // An enabled entry means no wait is open, for example because the invitation came in time.
    // Leaving here keeps the log free of a message for it.
    if (!copyLink || copyLink->isEnabled())
        return;
    ZU_LOG_ERROR << "Server did not reply. Enable.";
    copyLink->setEnabled(true);
}

void MenuActionProvider::enableGuestActions(bool enabled)
{
    // The feature's own state ends any wait: a pending reply time must not switch the entry back on.
    m_InvitationTimer->stop();
    // Both entries switch together here, whereas waitForInvitation disables only the copy entry
    // and leaves the reset entry as it was.
    for (int id : {MenuActionId::CopyGuestJoinLink, MenuActionId::ResetGuestJoinLink})
        if (QAction* guestAction = action(id))
            guestAction->setEnabled(enabled);
}

} // namespace Providers
