#include "Providers/menu_action_provider.h"

#include "Providers/factory.h"
#include "Providers/menu_action_provider_win.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

namespace Providers {

namespace {

const int InvitationReplyTimeoutMs = 3000;

// Menu action id and the platform action id it is linked to, in linking order.
const QList<QPair<int, int>> PlatformLinks
    = {{6, 22}, {7, 23}, {8, 24}, {5, 17}, {21, 25}, {19, 30}, {20, 31}, {2, 32}};

} // namespace

MenuActionProvider* MenuActionProvider::create(QObject* application)
{
    return new MenuActionProviderWin(application);
}

MenuActionProvider::MenuActionProvider(QObject* application)
    : Vorn::Actions::Source(application)
    , m_AcceptedIds {22, 23, 24, 17, 25, 32}
{
    for (int id = 0; id <= LastActionId; ++id)
        setupAction(id, new QAction(this));
}

MenuActionProvider::~MenuActionProvider()
{
    delete m_Provider;
    for (int id : m_Actions.keys())
        removeAction(id);
}

void MenuActionProvider::setupAction(int id, QAction* action)
{
    switch (id) {
    case 0:
        action->setMenuRole(QAction::AboutRole);
        break;
    case 1:
        action->setShortcut(QKeySequence(QKeySequence::Preferences));
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setMenuRole(QAction::PreferencesRole);
        break;
    case 2:
    case 3:
    case 17:
    case 18:
        action->setMenuRole(QAction::ApplicationSpecificRole);
        break;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        action->setCheckable(true);
        break;
    case 15:
        action->setShortcut(QKeySequence(QKeySequence::Quit));
        break;
    case 16:
        action->setShortcut(QKeySequence(QKeySequence::HelpContents));
        action->setShortcutContext(Qt::ApplicationShortcut);
        break;
    default:
        break;
    }
    removeAction(id);
    m_Actions.insert(id, action);
}

void MenuActionProvider::removeAction(int id)
{
    delete m_Actions.take(id);
}

QAction* MenuActionProvider::action(int id) const
{
    return m_Actions.value(id, nullptr);
}

bool MenuActionProvider::parkedCallPairShown() const
{
    QAction* withApplication = action(6);
    QAction* withPhone = action(7);
    return withApplication && withPhone && withApplication->isVisible() && withPhone->isVisible();
}

QString MenuActionProvider::getActionText(unsigned id) const
{
    switch (id) {
    case 0:
        return tr("About");
    case 1:
        return tr("Preferences...");
    case 2:
        return tr("Queues");
    case 3:
        return tr("Call Settings...");
    case 4:
        return tr("Open Application");
    case 5:
        return tr("Add Contact");
    case 6:
        return parkedCallPairShown() ? tr("With %1").arg(QCoreApplication::applicationName())
                                     : tr("Retrieve Parked Call");
    case 7:
        return parkedCallPairShown() ? tr("With Phone") : tr("Retrieve Parked Call");
    case 8:
        return tr("Pull Call");
    case 9:
        return tr("Sort by First Name");
    case 10:
        return tr("Sort by Last Name");
    case 11:
        return tr("Show Offline Contacts");
    case 12:
        return tr("Show Profile Photos");
    case 13:
        return tr("Show Status");
    case 14:
        return tr("Sign Out");
    case 15:
        return tr("Exit");
    case 16:
        return tr("Help");
    case 17:
        return tr("Update Emergency Address");
    case 18:
        return tr("Always on Top");
    case 19:
        return tr("Copy Guest Join Link");
    case 20:
        return tr("Reset Guest Join Link");
    case 21:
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
    const auto flag = [config](int id) { return config && config->value(id).toBool(); };
    setActionVisible(3, false);
    const bool calls = flag(85);
    const bool remote = flag(80);
    setActionVisible(6, calls && remote);
    setActionVisible(7, flag(388) && remote);
    setActionVisible(8, calls && flag(79));
    setActionVisible(21, calls && flag(71));
    setActionVisible(2, flag(427));
    setActionVisible(19, false);
    setActionVisible(20, false);
    setActionVisible(17, flag(419));
    retranslateActions();
}

void MenuActionProvider::applyContactListConfiguration(Vorn::Sessions::SessionManagerBase* session)
{
    const Vorn::Configuration::Config* config = session ? session->getConfig() : nullptr;
    const bool xmpp = config && config->value(361).toBool();
    for (int id : {11, 12, 13})
        setActionVisible(id, xmpp);
    setActionVisible(9, true);
    setActionVisible(10, true);
    retranslateActions();
}

void MenuActionProvider::retranslateActions()
{
    for (auto it = m_Actions.cbegin(); it != m_Actions.cend(); ++it)
        it.value()->setText(getActionText(unsigned(it.key())));
}

void MenuActionProvider::setActionsProviderFactory(Providers::Factory* factory)
{
    ZU_ASSERT_RETURN(factory);
    delete m_Provider;
    m_Provider = factory->createActionsProvider(this, true);
    ZU_ASSERT_RETURN(m_Provider);
    m_Provider->setAcceptedActions(m_AcceptedIds, false);
    for (const auto& link : PlatformLinks)
        if (QAction* menuAction = action(link.first))
            m_Provider->linkQAction(menuAction, link.second);
    m_Provider->setActionSource(this);
}

void MenuActionProvider::installHelpShortcut(QWidget* widget)
{
    QAction* help = action(16);
    if (!widget || !help)
        return;
    auto* shortcut = new QShortcut(QKeySequence(QKeySequence::HelpContents), widget);
    shortcut->setContext(Qt::ApplicationShortcut);
    ZU_CONNECT(shortcut, SIGNAL(activated()), help, SIGNAL(triggered()));
}

QMenu* MenuActionProvider::sortContactsMenu(QMenu* menu, QWidget* parent) const
{
    if (!menu) {
        menu = new QMenu(tr("Sort Contacts"), parent);
        if (!parent)
            ZU_CONNECT(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    }
    Vorn::Settings settings(Vorn::Settings::User);
    const bool byFirstName
        = settings.value(QStringLiteral("contactlist/sort")).toString() == QLatin1String("first name");
    const auto addChecked = [this, menu](int id, bool checked) {
        if (QAction* menuAction = action(id)) {
            menuAction->setChecked(checked);
            menu->addAction(menuAction);
        }
    };
    addChecked(9, byFirstName);
    addChecked(10, !byFirstName);
    menu->addSeparator();
    addChecked(11, settings.value(QStringLiteral("contactlist/showOfflineContacts"), true).toBool());
    addChecked(12, settings.value(QStringLiteral("contactlist/showProfilePhotos"), true).toBool());
    addChecked(13, settings.value(QStringLiteral("contactlist/showPresenceStatus"), false).toBool());
    return menu;
}

void MenuActionProvider::addCallActions(QMenu* menu, QMenu* retrieveParkedSubmenu) const
{
    ZU_ASSERT_RETURN(menu);
    if (QAction* pullCall = action(8))
        menu->addAction(pullCall);
    if (parkedCallPairShown()) {
        if (retrieveParkedSubmenu)
            menu->addMenu(retrieveParkedSubmenu);
        else
            retrieveParkedSubmenu = menu->addMenu(tr("Retrieve Parked Call"));
        retrieveParkedSubmenu->addAction(action(6));
        retrieveParkedSubmenu->addAction(action(7));
    } else {
        for (int id : {6, 7})
            if (QAction* retrieve = action(id))
                menu->addAction(retrieve);
    }
    menu->addSeparator();
}

QList<Vorn::Actions::ActionData> MenuActionProvider::getActions() const
{
    QList<Vorn::Actions::ActionData> actions;
    for (int id : m_AcceptedIds)
        actions.append(Vorn::Actions::ActionData(id));
    return actions;
}

int MenuActionProvider::getSourceType() const
{
    return 9;
}

void MenuActionProvider::setSessionActive(bool /*active*/) { }

QMenu* MenuActionProvider::availabilityHostMenu()
{
    return nullptr;
}

void MenuActionProvider::waitForInvitation(const QString& /*room*/)
{
    QAction* copyLink = action(19);
    if (!copyLink)
        return;
    copyLink->setEnabled(false);
    QTimer::singleShot(InvitationReplyTimeoutMs, this, &MenuActionProvider::releaseCopyInvitation);
}

// The invitation itself is copied by the platform's My Room and guest objects.
void MenuActionProvider::invitationReady(const QString& /*room*/, const QString& /*invitation*/)
{
    if (QAction* copyLink = action(19))
        copyLink->setEnabled(true);
}

void MenuActionProvider::releaseCopyInvitation()
{
    QAction* copyLink = action(19);
    if (!copyLink || copyLink->isEnabled())
        return;
    ZU_LOG_ERROR << "Server did not reply. Enable.";
    copyLink->setEnabled(true);
}

void MenuActionProvider::enableGuestActions(bool enabled)
{
    for (int id : {19, 20})
        if (QAction* guestAction = action(id))
            guestAction->setEnabled(enabled);
}

} // namespace Providers
