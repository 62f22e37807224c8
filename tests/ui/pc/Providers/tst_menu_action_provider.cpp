/*
 * Checks the provider of the menu commands: the setup and texts of its actions, the menus built
 * from them, and how session configuration, offered platform actions and the guest handler change
 * them. Menu commands and platform actions have separate numberings, and linking joins the two,
 * for example menu id 6 to platform id 22. Configuration decides which entries are visible, while
 * the link to a platform provider decides which of the linked ones are enabled, so the tests apply
 * the one and set the factory for the other. The actions belong to the provider and are shared by
 * the menus it builds; a menu without a parent deletes itself once it has been shown and hidden.
 * Each test run gets a new provider, owned by a plain object that stands for the application.
 */
#include "Providers/factory.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Providers/menu_action_provider_win.h"
#include "support/log_capture.h"
#include "support/settings_store_fixture.h"
#include "vorn/actions/action.h"
#include "vorn/actions/call_services_enabler.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config.h"
#include "vorn/controllers/ivq_supplementary_services_controller2.h"
#include "vorn/my_room/guest_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings.h"

#include "support/configured_session.h"
#include "support/marking_translator.h"
#include "support/menu_text.h"
#include "support/ui_test_tuning.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QTranslator>

#include <memory>

using Providers::MenuActionProvider;

namespace {

// Becomes the application name in initTestCase and is part of the text of id 6. The expected menus
// in applicationMenuAsSeen_data spell the name out, so both places must change together.
const QString AppName = QStringLiteral("Zarn Test");
// The reply time the invitation tests give the provider instead of its three seconds.
const int ShortReplyMs = 300;

// Marks every text of one tr context, so a test sees which context a text was looked up in.
int idOf(const MenuActionProvider& provider, const QAction* action)
{
    // Compares pointers, so two actions with the same text are still told apart. An action that is
    // not the provider's gives -1, which layoutOf shows as "-1" and not as the "-" of a separator.
    for (int id = 0; id <= MenuActionProvider::LastActionId; ++id)
        if (provider.action(id) == action)
            return id;
    return -1;
}

// A menu as a list: menu action ids, "-" for separators, "[title]" for submenus.
QStringList layoutOf(const QMenu* menu, const MenuActionProvider& provider)
{
    // Lists one level only; call it again on a submenu to see inside. Visibility is ignored, so a
    // hidden action appears by its id just like a shown one.
    QStringList entries;
    for (QAction* entry : menu->actions()) {
        if (entry->isSeparator())
            entries << QStringLiteral("-");
        else if (entry->menu())
            entries << QLatin1Char('[') + entry->menu()->title() + QLatin1Char(']');
        else
            entries << QString::number(idOf(provider, entry));
    }
    return entries;
}

// Looks at the direct entries only and compares the title as it stands, so under a translator the
// translated title must be passed. Returns null when there is no match.
QMenu* submenuOf(const QMenu* menu, const QString& title)
{
    for (QAction* entry : menu->actions())
        if (entry->menu() && entry->menu()->title() == title)
            return entry->menu();
    return nullptr;
}

// What one platform trigger reported. The source is kept as a pointer because the test compares
// its identity, while the id is copied out of the data that the signal hands over by reference.
struct Trigger
{
    int id;
    const Vorn::Actions::Source* source;
};

} // namespace

class TestMenuActionProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createsWindowsFormWithApplicationParent();
    void actionSetup_data();
    void actionSetup();
    void unknownIdsHaveNoAction();
    void destructionDeletesActions();

    void texts_data();
    void texts();
    void parkedCallTexts_data();
    void parkedCallTexts();
    void textsUseOwnTranslationContext();
    void textAboveLastIdIsEmptyAndLogged_data();
    void textAboveLastIdIsEmptyAndLogged();

    void platformSource();
    void providerLinks_data();
    void providerLinks();
    void providerReplacedAndDeleted();
    void linkedActionsFollowSessionOffer();
    void commandsWithoutAServiceCodeShowDisabled();
    void sessionConfigurationShowsActions_data();
    void sessionConfigurationShowsActions();
    void guestHandlerDrivesGuestActions();
    void guestHandlerOfAnEndedSessionIsLetGo();

    void enableGuestActions_data();
    void enableGuestActions();
    void invitationReadyEnablesCopyLink();
    void unansweredInvitationReleasedAfterTimeout();
    void repeatedWaitRestartsTheReplyTime();
    void switchingGuestsOffEndsTheWait();
    void releaseOfEnabledCopyLinkDoesNothing();

    void helpShortcut();
    void helpShortcutWithoutWidget();

    void applicationMenu_data();
    void applicationMenu();
    void applicationMenuDeletesItselfWhenHidden();
    void sortContactsMenuChecks_data();
    void sortContactsMenuChecks();
    void sortContactsMenuOwnMenu();
    void addCallActionsMakesSubmenu();
    void applicationMenuAsSeen_data();
    void applicationMenuAsSeen();
    void clickTriggersOnce_data();
    void clickTriggersOnce();

private:
    std::unique_ptr<SettingsStoreFixture> m_Settings;
    // Stands for the application object and owns the provider through the QObject parent link.
    std::unique_ptr<QObject> m_Application;
    // Not owned here: m_Application deletes it. A test that deletes it itself must also set it to
    // null.
    MenuActionProvider* m_Provider = nullptr;
};

void TestMenuActionProvider::initTestCase()
{
    // Runs once, before the first init, so each provider made later finds the name in place.
    QCoreApplication::setApplicationName(AppName);
}

void TestMenuActionProvider::init()
{
    // Qt Test calls init for each data row as well, so rows do not see each other's settings or
    // action states. The store comes first, so that it is in place when the provider is created.
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::User}));
    m_Application = std::make_unique<QObject>();
    m_Provider = MenuActionProvider::create(m_Application.get());
}

void TestMenuActionProvider::cleanup()
{
    // Deletes the provider as a child while the settings store still stands. If the test has
    // already deleted the provider, it has left the parent's child list and is not deleted twice.
    m_Application.reset();
    m_Provider = nullptr;
    m_Settings.reset();
}

void TestMenuActionProvider::createsWindowsFormWithApplicationParent()
{
    QVERIFY(qobject_cast<Providers::MenuActionProviderWin*>(m_Provider));
    QCOMPARE(m_Provider->parent(), m_Application.get());
    QVERIFY(!m_Provider->availabilityHostMenu());
}

void TestMenuActionProvider::actionSetup_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("role");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<int>("context");
    QTest::addColumn<bool>("checkable");
    // Shown but disabled: Queues, whose window does not exist yet, and Help without a help file.
    QTest::addColumn<bool>("enabled");

    // Enum values travel through the table as int, and actionSetup casts the action's values the
    // same way before comparing.
    const int heuristic = QAction::TextHeuristicRole;
    const int specific = QAction::ApplicationSpecificRole;
    const int window = Qt::WindowShortcut;
    const int application = Qt::ApplicationShortcut;
    // An empty sequence equals the shortcut of an action that was given none.
    const QKeySequence none;

    QTest::newRow("0 About") << 0 << int(QAction::AboutRole) << none << window << false << true;
    // The standard keys are resolved by the platform and may be empty on some. Expected and actual
    // values come from the same standard key, so the row holds either way.
    QTest::newRow("1 Preferences") << 1 << int(QAction::PreferencesRole) << QKeySequence(QKeySequence::Preferences)
                                   << application << false << true;
    QTest::newRow("2 Queues") << 2 << specific << none << window << false << true;
    QTest::newRow("3 Call Settings") << 3 << specific << none << window << false << true;
    QTest::newRow("4 Open Application") << 4 << heuristic << none << window << false << true;
    QTest::newRow("5 Add Contact") << 5 << heuristic << none << window << false << true;
    QTest::newRow("6 With application") << 6 << heuristic << none << window << false << true;
    QTest::newRow("7 With Phone") << 7 << heuristic << none << window << false << true;
    QTest::newRow("8 Pull Call") << 8 << heuristic << none << window << false << true;
    QTest::newRow("9 Sort by First Name") << 9 << heuristic << none << window << true << true;
    QTest::newRow("10 Sort by Last Name") << 10 << heuristic << none << window << true << true;
    QTest::newRow("11 Show Offline Contacts") << 11 << heuristic << none << window << true << true;
    QTest::newRow("12 Show Profile Photos") << 12 << heuristic << none << window << true << true;
    QTest::newRow("13 Show Status") << 13 << heuristic << none << window << true << true;
    QTest::newRow("14 Sign Out") << 14 << heuristic << none << window << false << true;
    QTest::newRow("15 Exit") << 15 << heuristic << QKeySequence(QKeySequence::Quit) << window << false << true;
    QTest::newRow("16 Help") << 16 << heuristic << QKeySequence(QKeySequence::HelpContents) << application << false
                             << false;
    QTest::newRow("17 Update Emergency Address") << 17 << specific << none << window << false << true;
    QTest::newRow("18 Always on Top") << 18 << specific << none << window << false << true;
    QTest::newRow("19 Copy Guest Join Link") << 19 << heuristic << none << window << false << true;
    QTest::newRow("20 Reset Guest Join Link") << 20 << heuristic << none << window << false << true;
    QTest::newRow("21 Test Call") << 21 << heuristic << none << window << false << true;
}

void TestMenuActionProvider::actionSetup()
{
    QFETCH(int, id);
    QFETCH(int, role);
    QFETCH(QKeySequence, shortcut);
    QFETCH(int, context);
    QFETCH(bool, checkable);
    QFETCH(bool, enabled);

    QAction* action = m_Provider->action(id);
    QVERIFY(action);
    QCOMPARE(action->parent(), m_Provider);
    QCOMPARE(int(action->menuRole()), role);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(int(action->shortcutContext()), context);
    QCOMPARE(action->isCheckable(), checkable);
    // Holds for the checkable ids 9 to 13 too: their marks come from the settings when the sort
    // menu is built, not at creation.
    QVERIFY(!action->isChecked());
    QVERIFY(action->isVisible());
    QCOMPARE(action->isEnabled(), enabled);
    // Texts come only with the first retranslation.
    QVERIFY(action->text().isEmpty());
}

void TestMenuActionProvider::unknownIdsHaveNoAction()
{
    QVERIFY(!m_Provider->action(-1));
    QVERIFY(!m_Provider->action(MenuActionProvider::LastActionId + 1));
    // The two checks above cover the edges of the id range; this count shows that the provider
    // holds no further action outside it, 22 for the ids 0 to 21.
    QCOMPARE(m_Provider->findChildren<QAction*>().size(), MenuActionProvider::LastActionId + 1);
}

void TestMenuActionProvider::destructionDeletesActions()
{
    // QPointer turns null when its object dies, so the actions can be checked after the provider
    // is gone without touching freed memory.
    QList<QPointer<QAction>> actions;
    for (int id = 0; id <= MenuActionProvider::LastActionId; ++id)
        actions << m_Provider->action(id);
    delete m_Provider;
    m_Provider = nullptr;
    for (const auto& action : actions)
        QVERIFY(action.isNull());
}

void TestMenuActionProvider::texts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << 0 << "About";
    QTest::newRow("1") << 1 << "Preferences...";
    QTest::newRow("2") << 2 << "Queues";
    QTest::newRow("3") << 3 << "Call Settings...";
    QTest::newRow("4") << 4 << "Open Application";
    QTest::newRow("5") << 5 << "Add Contact";
    QTest::newRow("6") << 6 << QStringLiteral("With ") + AppName;
    QTest::newRow("7") << 7 << "With Phone";
    QTest::newRow("8") << 8 << "Pull Call";
    QTest::newRow("9") << 9 << "Sort by First Name";
    QTest::newRow("10") << 10 << "Sort by Last Name";
    QTest::newRow("11") << 11 << "Show Offline Contacts";
    QTest::newRow("12") << 12 << "Show Profile Photos";
    QTest::newRow("13") << 13 << "Show Status";
    QTest::newRow("14") << 14 << "Sign Out";
    QTest::newRow("15") << 15 << "Exit";
    QTest::newRow("16") << 16 << "Help";
    QTest::newRow("17") << 17 << "Update Emergency Address";
    QTest::newRow("18") << 18 << "Always on Top";
    QTest::newRow("19") << 19 << "Copy Guest Join Link";
    QTest::newRow("20") << 20 << "Reset Guest Join Link";
    QTest::newRow("21") << 21 << "Test Call";
}

void TestMenuActionProvider::texts()
{
    QFETCH(int, id);
    QFETCH(QString, text);

    LogCapture log;
    // getActionText works out the text at once, before any action carries one. The action itself
    // gets the text from retranslateActions, so both ways are compared with the same expectation.
    QCOMPARE(m_Provider->getActionText(unsigned(id)), text);
    m_Provider->retranslateActions();
    QCOMPARE(m_Provider->action(id)->text(), text);
    QVERIFY(log.messages(Zu::Core::Logging::Error).isEmpty());
}

void TestMenuActionProvider::parkedCallTexts_data()
{
    QTest::addColumn<bool>("visible6");
    QTest::addColumn<bool>("visible7");
    QTest::addColumn<QString>("text6");
    QTest::addColumn<QString>("text7");

    // The short "With ..." texts only make sense side by side under a common title. As soon as one
    // of the pair is hidden, both take the full text, so the one left over can stand alone in a
    // menu.
    const QString retrieve = QStringLiteral("Retrieve Parked Call");
    QTest::newRow("both visible") << true << true << QStringLiteral("With ") + AppName << "With Phone";
    QTest::newRow("phone hidden") << true << false << retrieve << retrieve;
    QTest::newRow("application hidden") << false << true << retrieve << retrieve;
    QTest::newRow("both hidden") << false << false << retrieve << retrieve;
}

void TestMenuActionProvider::parkedCallTexts()
{
    QFETCH(bool, visible6);
    QFETCH(bool, visible7);
    QFETCH(QString, text6);
    QFETCH(QString, text7);

    // Gives the actions their texts for the state in which both are visible, so the later checks
    // show that retranslating after a visibility change replaces them.
    m_Provider->retranslateActions();
    m_Provider->setActionVisible(6, visible6);
    m_Provider->setActionVisible(7, visible7);
    QCOMPARE(m_Provider->action(Providers::MenuActionId::RetrieveParkedWithApplication)->isVisible(), visible6);
    QCOMPARE(m_Provider->action(Providers::MenuActionId::RetrieveParkedWithPhone)->isVisible(), visible7);

    // Asked before the actions are retranslated: the text follows the current visibility of the
    // pair, not what the actions carry at the moment.
    QCOMPARE(m_Provider->getActionText(6), text6);
    QCOMPARE(m_Provider->getActionText(7), text7);
    m_Provider->retranslateActions();
    QCOMPARE(m_Provider->action(Providers::MenuActionId::RetrieveParkedWithApplication)->text(), text6);
    QCOMPARE(m_Provider->action(Providers::MenuActionId::RetrieveParkedWithPhone)->text(), text7);
}

void TestMenuActionProvider::textsUseOwnTranslationContext()
{
    // Texts are looked up in two contexts, the base class's and the Windows class's. Marking only
    // these two means that a text looked up in any other context would come back without its angle
    // brackets and fail.
    MarkingTranslator base("Providers::MenuActionProvider");
    MarkingTranslator win("Providers::MenuActionProviderWin");
    QCoreApplication::installTranslator(&base);
    QCoreApplication::installTranslator(&win);

    m_Provider->retranslateActions();
    QCOMPARE(m_Provider->action(Providers::MenuActionId::SignOut)->text(), QStringLiteral("<Sign Out>"));
    // The name is put in after the lookup: the translator sees "With %1", so the brackets enclose
    // the pattern and the name lands inside them.
    QCOMPARE(m_Provider->action(Providers::MenuActionId::RetrieveParkedWithApplication)->text(),
        QStringLiteral("<With %1>").replace("%1", AppName));

    // Submenu titles are looked up while the menu is built, so the translators must still be
    // installed here.
    std::unique_ptr<QMenu> menu(m_Provider->applicationMenu(false));
    QVERIFY(submenuOf(menu.get(), QStringLiteral("<Sort Contacts>")));
    QVERIFY(submenuOf(menu.get(), QStringLiteral("<Retrieve Parked Call>")));

    QCoreApplication::removeTranslator(&win);
    QCoreApplication::removeTranslator(&base);
    // Needed after the translators are removed: the actions keep their marked texts until they are
    // retranslated.
    m_Provider->retranslateActions();
    QCOMPARE(m_Provider->action(Providers::MenuActionId::SignOut)->text(), QStringLiteral("Sign Out"));
}

void TestMenuActionProvider::textAboveLastIdIsEmptyAndLogged_data()
{
    QTest::addColumn<unsigned>("id");
    // The first value past LastActionId, which is 21. The number 22 does exist as a platform
    // action id, but the two numberings are separate, and as a menu id it is unknown.
    QTest::newRow("22") << 22u;
    QTest::newRow("1000") << 1000u;
}

void TestMenuActionProvider::textAboveLastIdIsEmptyAndLogged()
{
    QFETCH(unsigned, id);
    LogCapture log;
    QVERIFY(m_Provider->getActionText(id).isEmpty());
    // The whole list is compared, so the call must leave exactly one error record, with the id in
    // it.
    QCOMPARE(log.messages(Zu::Core::Logging::Error), QStringList {QStringLiteral("no such action: %1").arg(id)});
}

void TestMenuActionProvider::platformSource()
{
    QCOMPARE(m_Provider->getSourceType(), 9);
    QList<int> ids;
    for (const auto& data : m_Provider->getActions())
        ids << data.getId();
    // The order counts in this comparison. The ids 30 and 31 are absent, which is why
    // providerLinks expects the links of menu ids 19 and 20 not to be accepted.
    QCOMPARE(ids, (QList<int> {22, 23, 24, 17, 25, 32}));
}

// A click on a linked command starts one thing: the platform action for the commands only the
// platform carries out, else only the command's own receiver (a window or the application).
void TestMenuActionProvider::providerLinks_data()
{
    QTest::addColumn<int>("menuId");
    QTest::addColumn<int>("platformId");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("platformOnly");

    QTest::newRow("6 to 22") << 6 << 22 << true << true;
    QTest::newRow("7 to 23") << 7 << 23 << true << true;
    QTest::newRow("8 to 24") << 8 << 24 << true << true;
    QTest::newRow("5 to 17") << 5 << 17 << true << false;
    QTest::newRow("21 to 25") << 21 << 25 << true << false;
    // The link exists, but the platform provider knows no action 30 or 31. Linking therefore
    // leaves the menu entry disabled, and a click stays with its own receiver.
    QTest::newRow("19 to 30") << 19 << 30 << false << false;
    QTest::newRow("20 to 31") << 20 << 31 << false << false;
    // Its receiver is the main window's dialog: the click does not also trigger the platform.
    QTest::newRow("2 to 32") << 2 << 32 << true << false;
}

void TestMenuActionProvider::providerLinks()
{
    QFETCH(int, menuId);
    QFETCH(int, platformId);
    QFETCH(bool, accepted);
    QFETCH(bool, platformOnly);

    // No session is given here, and each platform action that the menu provider lists is accepted;
    // linkedActionsFollowSessionOffer narrows this with a list of offered actions.
    Providers::Factory factory(nullptr, {}, nullptr, nullptr);
    m_Provider->setActionsProviderFactory(&factory);
    // Linked again by a second session: still one platform action per click.
    m_Provider->setActionsProviderFactory(&factory);

    // One child after two calls: the second call replaces the platform provider of the first
    // instead of adding another, which would report a click twice.
    const auto platform = m_Provider->findChildren<Vorn::Actions::Provider*>();
    QCOMPARE(platform.size(), 1);
    // Compares the full list, so linking twice must not enter the same menu action twice either.
    QCOMPARE(platform.first()->getLinkedQActions(platformId), QList<QAction*> {m_Provider->action(menuId)});
    QCOMPARE(platform.first()->getActionById(platformId) != nullptr, accepted);

    QList<Trigger> triggers;
    connect(platform.first(), &Vorn::Actions::Provider::actionTriggered,
        [&triggers](Vorn::Actions::ActionData& data, Vorn::Actions::Source& source) {
            triggers.append({data.getId(), &source});
        });
    QAction* action = m_Provider->action(menuId);
    int receiverCalls = 0;
    // Stands for the window or application code that handles the command in the program. It hears
    // the click in each row, whatever the platform does.
    connect(action, &QAction::triggered, [&receiverCalls] { ++receiverCalls; });

    // Linking alone has set this state. New actions with these ids start enabled, so a disabled
    // one here was switched off by the link.
    QCOMPARE(action->isEnabled(), accepted);
    // An action the provider does not accept reports nothing, even when its owner enables it.
    action->setEnabled(true);
    // QAction ignores trigger() while it is disabled, so the rows that are not accepted reach
    // their receiver only because the action was enabled just before.
    action->trigger();
    QCOMPARE(receiverCalls, 1);
    // Being accepted is not enough. Menu id 5 is linked to an accepted platform action, yet its
    // click reports nothing there, while 6, 7 and 8 report theirs.
    if (accepted && platformOnly) {
        QCOMPARE(triggers.size(), 1);
        QCOMPARE(triggers.first().id, platformId);
        // The menu provider names itself as the source, so a listener can tell where the trigger
        // came from.
        QCOMPARE(triggers.first().source, m_Provider);
    } else {
        QCOMPARE(triggers.size(), 0);
    }
}

void TestMenuActionProvider::providerReplacedAndDeleted()
{
    Providers::Factory first(nullptr, {}, nullptr, nullptr);
    Providers::Factory second(nullptr, {}, nullptr, nullptr);

    m_Provider->setActionsProviderFactory(&first);
    // Found among the menu provider's children: the platform provider belongs to it and not to the
    // factory, so it can stay in use after the factory that made it is gone.
    QPointer<Vorn::Actions::Provider> old = m_Provider->findChild<Vorn::Actions::Provider*>();
    QVERIFY(old);
    int oldTriggers = 0;
    connect(old, &Vorn::Actions::Provider::actionTriggered, [&oldTriggers] { ++oldTriggers; });

    m_Provider->setActionsProviderFactory(&second);
    // Already null without any event processing, so the old provider is deleted within the call
    // and not later.
    QVERIFY(old.isNull());
    const auto current = m_Provider->findChildren<Vorn::Actions::Provider*>();
    QCOMPARE(current.size(), 1);
    QList<int> ids;
    connect(current.first(), &Vorn::Actions::Provider::actionTriggered,
        [&ids](Vorn::Actions::ActionData& data, Vorn::Actions::Source&) { ids << data.getId(); });

    // One click through a linked command shows that only the new provider is still connected: it
    // reports 22 once, and the old counter stays at 0.
    m_Provider->action(Providers::MenuActionId::RetrieveParkedWithApplication)->trigger();
    QCOMPARE(ids, QList<int> {22});
    QCOMPARE(oldTriggers, 0);
}

void TestMenuActionProvider::linkedActionsFollowSessionOffer()
{
    Providers::Factory factory(nullptr, {}, nullptr, nullptr);
    // Set before the factory is handed over, because the enabled states checked below are those
    // the link leaves behind.
    factory.setOfferedActions({Vorn::Actions::Action::AddContact, Vorn::Actions::Action::TestCall});
    m_Provider->setActionsProviderFactory(&factory);

    for (int id : {5, 21})
        QVERIFY2(m_Provider->action(id)->isEnabled(), qPrintable(QString::number(id)));
    // These are linked too, but their platform actions are missing from the offer, so the link
    // disables them.
    for (int id : {2, 6, 7, 8})
        QVERIFY2(!m_Provider->action(id)->isEnabled(), qPrintable(QString::number(id)));
    // Actions that are not linked keep their state.
    QVERIFY(m_Provider->action(Providers::MenuActionId::About)->isEnabled());
    QVERIFY(m_Provider->action(Providers::MenuActionId::SignOut)->isEnabled());

    // Queues follows the platform's Queues action: a session that offers it enables it.
    Providers::Factory offering(nullptr, {}, nullptr, nullptr);
    // Only Queues is offered this time. Handing over another factory works the enabled states out
    // again, so menu id 2 goes from disabled to enabled.
    offering.setOfferedActions({Vorn::Actions::Action::Queues});
    m_Provider->setActionsProviderFactory(&offering);
    QVERIFY(m_Provider->action(Providers::MenuActionId::Queues)->isEnabled());
}

namespace {

QString configValues(const QList<int>& trueIds)
{
    // An id that is not in the list gets no element at all, rather than one that says false. For
    // example, {85, 80} gives two elements in that order, and an empty list gives an empty string.
    QString values;
    for (int id : trueIds)
        values += QStringLiteral("<value id=\"%1\">true</value>").arg(id);
    return values;
}

// A configured session that may offer guest access to the user's My Room and call settings.
class GuestSession : public ConfiguredSession
{
public:
    // The handler and the controller are children of the session and die with it.
    // guestHandlerOfAnEndedSessionIsLetGo relies on this.
    GuestSession(const QString& values, bool guests, bool callSettings = false)
        : ConfiguredSession(values)
    {
        if (guests)
            setGuestHandler(new Vorn::MyRoom::GuestHandler(this));
        // Only the first of the three controllers is supplied. One is enough for Call Settings,
        // menu id 3, to be shown.
        if (callSettings)
            setCallSettingsControllers(
                new Vorn::Controllers::IvqSupplementaryServicesController2(nullptr, this), nullptr, nullptr);
    }
};

} // namespace

void TestMenuActionProvider::sessionConfigurationShowsActions_data()
{
    QTest::addColumn<QList<int>>("trueIds");
    QTest::addColumn<bool>("guests");
    QTest::addColumn<bool>("callSettings");
    QTest::addColumn<QList<int>>("visible"); // of the ids 2, 3, 6, 7, 8, 9..13, 17, 19, 20, 21

    QTest::newRow("nothing configured") << QList<int> {} << false << false << QList<int> {9, 10};
    QTest::newRow("calls without remote control") << QList<int> {85} << false << false << QList<int> {9, 10};
    // The retrieval entries need two values each: 85 with 80 shows menu id 6, and 388 with 80
    // shows 7. The row above shows that 85 without 80 brings neither.
    QTest::newRow("calls with remote control") << QList<int> {85, 80} << false << false << QList<int> {6, 9, 10};
    QTest::newRow("phone with remote control") << QList<int> {388, 80} << false << false << QList<int> {7, 9, 10};
    QTest::newRow("pull and test call") << QList<int> {85, 79, 71} << false << false << QList<int> {8, 9, 10, 21};
    QTest::newRow("queues and emergency address")
        << QList<int> {427, 419} << false << false << QList<int> {2, 9, 10, 17};
    QTest::newRow("chat and presence over XMPP")
        << QList<int> {361} << false << false << QList<int> {9, 10, 11, 12, 13};
    // Guest access comes from the session having a guest handler, not from a configuration value,
    // so the list of ids stays empty.
    QTest::newRow("guest access") << QList<int> {} << true << false << QList<int> {9, 10, 19, 20};
    QTest::newRow("call settings") << QList<int> {} << false << true << QList<int> {3, 9, 10};
    QTest::newRow("call settings with calls") << QList<int> {85, 80} << false << true << QList<int> {3, 6, 9, 10};
}

void TestMenuActionProvider::sessionConfigurationShowsActions()
{
    QFETCH(QList<int>, trueIds);
    QFETCH(bool, guests);
    QFETCH(bool, callSettings);
    QFETCH(QList<int>, visible);
    GuestSession session(configValues(trueIds), guests, callSettings);
    m_Provider->applySessionConfiguration(&session);
    m_Provider->applyContactListConfiguration(&session);

    QList<int> shown;
    // Must stay in ascending order, as the expected lists are, because the comparison below
    // depends on the order. Commands not named here, such as About or Sign Out, are not checked.
    for (int id : {2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 17, 19, 20, 21}) {
        if (m_Provider->action(id)->isVisible())
            shown << id;
    }
    QCOMPARE(shown, visible);
    // The texts follow the new visibility: one of the pair alone carries no "With".
    if (visible.contains(6) && !visible.contains(7))
        QVERIFY(!m_Provider->action(Providers::MenuActionId::RetrieveParkedWithApplication)
                     ->text()
                     .startsWith(QLatin1String("With")));
    // The guest entries wait for the handler to switch the feature on.
    if (guests) {
        // Visible but disabled: a session with a guest handler brings the entries in, and only the
        // handler's signal makes them usable.
        QVERIFY(!m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink)->isEnabled());
        QVERIFY(!m_Provider->action(Providers::MenuActionId::ResetGuestJoinLink)->isEnabled());
    }
}

// The session's guest handler drives the two guest entries through their whole life.
void TestMenuActionProvider::guestHandlerDrivesGuestActions()
{
    LogCapture log;
    GuestSession session(QString(), true);
    Vorn::MyRoom::GuestHandler* guests = session.guestHandler();
    QVERIFY(guests);
    m_Provider->applySessionConfiguration(&session);
    QAction* copyLink = m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink);
    QAction* resetLink = m_Provider->action(Providers::MenuActionId::ResetGuestJoinLink);
    QVERIFY(!copyLink->isEnabled() && !resetLink->isEnabled());

    // A Qt signal is a public function, so the test can emit it in the handler's place and needs
    // no server.
    emit guests->enableFeatureActions(true);
    QVERIFY(copyLink->isEnabled() && resetLink->isEnabled());

    // Only the copy entry is blocked while a request runs. Reset stays usable, which the second
    // request below depends on.
    emit guests->requestingInvitationData(QStringLiteral("room"));
    QVERIFY(!copyLink->isEnabled());
    QVERIFY(resetLink->isEnabled());
    emit guests->invitationGenerated(QStringLiteral("room"), QStringLiteral("https://example.org/guest"));
    QVERIFY(copyLink->isEnabled());

    // A reset while an invitation is pending gives the entry back at once.
    emit guests->requestingInvitationData(QStringLiteral("room"));
    QVERIFY(!copyLink->isEnabled());
    emit guests->resettingInvitation(QStringLiteral("room"));
    QVERIFY(copyLink->isEnabled());
    // The early release goes the way of an unanswered request and leaves its record. The count is
    // 1 because the first request, which was answered, left none.
    QCOMPARE(log.count(Zu::Core::Logging::Error, QStringLiteral("Server did not reply. Enable.")), 1);

    emit guests->enableFeatureActions(false);
    QVERIFY(!copyLink->isEnabled() && !resetLink->isEnabled());
}

void TestMenuActionProvider::guestHandlerOfAnEndedSessionIsLetGo()
{
    // Notices the handler's death, which proves that the provider has outlived a handler it was
    // connected to before the next session is applied.
    QPointer<Vorn::MyRoom::GuestHandler> oldGuests;
    {
        GuestSession ended(QString(), true);
        oldGuests = ended.guestHandler();
        m_Provider->applySessionConfiguration(&ended);
    }
    QVERIFY(oldGuests.isNull());

    // The next session has no guest access: the entries go, and nothing of the old handler remains.
    GuestSession next(QString(), false);
    // The provider now changes sessions although the old handler no longer exists, so it must let
    // go of it without using it.
    m_Provider->applySessionConfiguration(&next);
    QVERIFY(!m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink)->isVisible());
    QVERIFY(!m_Provider->action(Providers::MenuActionId::ResetGuestJoinLink)->isVisible());

    GuestSession withGuests(QString(), true);
    m_Provider->applySessionConfiguration(&withGuests);
    QVERIFY(m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink)->isVisible());
    // Being visible would not prove a connection. Only the new handler's signal enabling the entry
    // shows that the provider listens to it.
    emit withGuests.guestHandler()->enableFeatureActions(true);
    QVERIFY(m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink)->isEnabled());
}

void TestMenuActionProvider::enableGuestActions_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enable") << true;
    QTest::newRow("disable") << false;
}

void TestMenuActionProvider::enableGuestActions()
{
    QFETCH(bool, enabled);
    // Both entries start in the opposite state, so the call has to change them for the checks to
    // pass.
    m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink)->setEnabled(!enabled);
    m_Provider->action(Providers::MenuActionId::ResetGuestJoinLink)->setEnabled(!enabled);
    m_Provider->enableGuestActions(enabled);
    QCOMPARE(m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink)->isEnabled(), enabled);
    QCOMPARE(m_Provider->action(Providers::MenuActionId::ResetGuestJoinLink)->isEnabled(), enabled);
    // A neighbour by id, 18 next to 19 and 20, which must keep its state. It matters in the
    // "disable" row, since the action is enabled from the start.
    QVERIFY(m_Provider->action(Providers::MenuActionId::AlwaysOnTop)->isEnabled());
}

void TestMenuActionProvider::invitationReadyEnablesCopyLink()
{
    LogCapture log;
    // The built-in time is checked before it is shortened, so the faster tests still pin the value
    // used outside them.
    QCOMPARE(
        Providers::TestTuning::invitationReplyTimeout(*m_Provider), int(MenuActionProvider::InvitationReplyTimeoutMs));
    Providers::TestTuning::setInvitationReplyTimeout(*m_Provider, ShortReplyMs);
    QAction* copyLink = m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink);
    m_Provider->waitForInvitation(QStringLiteral("room"));
    QVERIFY(!copyLink->isEnabled());
    QVERIFY(m_Provider->action(Providers::MenuActionId::ResetGuestJoinLink)->isEnabled());

    // The answer comes before the 300 ms are over, and no events are processed in between, so the
    // timer cannot have fired yet.
    m_Provider->invitationReady(QStringLiteral("room"), QStringLiteral("https://example.org/invite"));
    QVERIFY(copyLink->isEnabled());
    // The pending timer finds the action enabled and leaves no record.
    QVERIFY(Providers::TestTuning::awaitsInvitation(*m_Provider));
    // The answer does not stop the timer; the wait ends when the timer fires. It then finds the
    // entry enabled, so there is nothing to release and nothing to log.
    QTRY_VERIFY(!Providers::TestTuning::awaitsInvitation(*m_Provider));
    QVERIFY(copyLink->isEnabled());
    QVERIFY(log.messages(Zu::Core::Logging::Error).isEmpty());
}

void TestMenuActionProvider::unansweredInvitationReleasedAfterTimeout()
{
    LogCapture log;
    Providers::TestTuning::setInvitationReplyTimeout(*m_Provider, ShortReplyMs);
    QAction* copyLink = m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink);
    // Started before the request, so the measured time is never shorter than the real wait.
    QElapsedTimer clock;
    clock.start();
    m_Provider->waitForInvitation(QStringLiteral("room"));
    QVERIFY(!copyLink->isEnabled());
    QVERIFY(Providers::TestTuning::awaitsInvitation(*m_Provider));

    // Runs the event loop that the timer needs. The 5000 ms are only an upper limit; the check
    // goes on as soon as the entry is enabled.
    QTRY_VERIFY_WITH_TIMEOUT(copyLink->isEnabled(), 5000);
    // A coarse single-shot timer may fire up to 5% early.
    QVERIFY2(clock.elapsed() >= ShortReplyMs * 95 / 100, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(log.count(Zu::Core::Logging::Error, QStringLiteral("Server did not reply. Enable.")), 1);
}

// A later request waits its own full reply time: the time of the earlier one does not re-enable the
// entry while the later one is still pending.
void TestMenuActionProvider::repeatedWaitRestartsTheReplyTime()
{
    // Long enough that a loaded machine's late wake-up stays inside the later request's time.
    const int reply = 1500;
    LogCapture log;
    Providers::TestTuning::setInvitationReplyTimeout(*m_Provider, reply);
    QAction* copyLink = m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink);
    QElapsedTimer clock;
    clock.start();
    m_Provider->waitForInvitation(QStringLiteral("room"));
    // With reply at 1500, the second request comes at about 750 ms. The check after the next wait
    // falls at about 1750: past the first deadline of 1500 and before the second at 2250.
    QTest::qWait(reply / 2);
    m_Provider->waitForInvitation(QStringLiteral("room"));
    // Read after the second request has started, so the time measured from here is not longer than
    // the real wait. It must reach at least 1425 ms, 95% of 1500.
    const qint64 secondWait = clock.elapsed();

    // Past the first request's reply time.
    QTest::qWait(reply - reply / 2 + reply / 6);
    QVERIFY(!copyLink->isEnabled());
    // A timer left over from the first request would have logged its release by now, even if
    // something had disabled the entry again.
    QVERIFY(log.messages(Zu::Core::Logging::Error).isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(copyLink->isEnabled(), 5000);
    QVERIFY2(
        clock.elapsed() - secondWait >= reply * 95 / 100, qPrintable(QString::number(clock.elapsed() - secondWait)));
    // Another 250 ms after the release, so a second timer that was still running would show up as
    // a second record.
    QTest::qWait(reply / 6);
    QCOMPARE(log.count(Zu::Core::Logging::Error, QStringLiteral("Server did not reply. Enable.")), 1);
}

void TestMenuActionProvider::switchingGuestsOffEndsTheWait()
{
    LogCapture log;
    Providers::TestTuning::setInvitationReplyTimeout(*m_Provider, ShortReplyMs);
    m_Provider->waitForInvitation(QStringLiteral("room"));
    m_Provider->enableGuestActions(false);
    // The wait is over as soon as guests are switched off, before any event is processed.
    QVERIFY(!Providers::TestTuning::awaitsInvitation(*m_Provider));
    // 600 ms, twice the reply time. A timer that was still running would have enabled the copy
    // entry and logged its record by then.
    QTest::qWait(ShortReplyMs * 2);
    QVERIFY(!m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink)->isEnabled());
    QVERIFY(!m_Provider->action(Providers::MenuActionId::ResetGuestJoinLink)->isEnabled());
    QVERIFY(log.messages(Zu::Core::Logging::Error).isEmpty());
}

void TestMenuActionProvider::releaseOfEnabledCopyLinkDoesNothing()
{
    LogCapture log;
    // The state of the entry decides: enabled means there is nothing to give back, so no record is
    // left. This is what keeps the timer silent after an invitation has been answered in time.
    m_Provider->releaseCopyInvitation();
    QVERIFY(m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink)->isEnabled());
    QVERIFY(log.messages(Zu::Core::Logging::Error).isEmpty());

    m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink)->setEnabled(false);
    // The same call on a disabled entry enables it and leaves the one record, without any request
    // having been made.
    m_Provider->releaseCopyInvitation();
    QVERIFY(m_Provider->action(Providers::MenuActionId::CopyGuestJoinLink)->isEnabled());
    QCOMPARE(log.count(Zu::Core::Logging::Error, QStringLiteral("Server did not reply. Enable.")), 1);
}

void TestMenuActionProvider::helpShortcut()
{
    // A help file to show: Help is enabled with the next session's configuration.
    SettingsStoreFixture installation({Vorn::Settings::Installation});
    // This test alone gets a store for the installation settings; init sets up only the user's.
    // Without the entry, Help is disabled, as actionSetup expects.
    Vorn::Settings(Vorn::Settings::Installation)
        .setValue(QStringLiteral("defaults/help_file"), QStringLiteral("https://help.example.org/zarn.html"));
    // A null session is accepted. The call is made for Help, whose state is worked out anew from
    // the help file setting.
    m_Provider->applySessionConfiguration(nullptr);
    QVERIFY(m_Provider->action(Providers::MenuActionId::Help)->isEnabled());
    QWidget window;
    m_Provider->installHelpShortcut(&window);
    // The login window is handed the shortcut again at each session end it outlives.
    m_Provider->installHelpShortcut(&window);

    const auto shortcuts = window.findChildren<QShortcut*>();
    // Two shortcuts with the same key would be ambiguous, and Qt then reports the ambiguity
    // instead of activating either, so the second installation must not add one.
    QCOMPARE(shortcuts.size(), 1);
    QCOMPARE(shortcuts.first()->key(), QKeySequence(QKeySequence::HelpContents));
    QCOMPARE(shortcuts.first()->context(), Qt::ApplicationShortcut);

    int helpTriggers = 0;
    connect(
        m_Provider->action(Providers::MenuActionId::Help), &QAction::triggered, [&helpTriggers] { ++helpTriggers; });

    window.show();
    window.activateWindow();
    // Qt matches shortcuts against the active window, so the key must not be sent earlier.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The first combination of the sequence holds the key and its modifiers in one number. The
    // mask splits them for keyClick, so the test also works on a platform where the help key has a
    // modifier.
    const int key = QKeySequence(QKeySequence::HelpContents)[0];
    // Sent to the native window's handle, which exists only after show(), so the key comes in the
    // way a real one does and passes through the shortcut handling.
    QTest::keyClick(window.windowHandle(), Qt::Key(key & ~Qt::KeyboardModifierMask),
        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
    QCOMPARE(helpTriggers, 1);

    // Without a help file Help is shown disabled, and the key does nothing either.
    Vorn::Settings(Vorn::Settings::Installation).remove(QStringLiteral("defaults/help_file"));
    // Applied again because this is the step that brings the changed setting to the action. The
    // shortcut stays on the window.
    m_Provider->applySessionConfiguration(nullptr);
    QVERIFY(!m_Provider->action(Providers::MenuActionId::Help)->isEnabled());
    QTest::keyClick(window.windowHandle(), Qt::Key(key & ~Qt::KeyboardModifierMask),
        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
    QCOMPARE(helpTriggers, 1);
}

void TestMenuActionProvider::helpShortcutWithoutWidget()
{
    // Counted before and after, so a shortcut created without a widget would be noticed; the
    // application object is checked as well.
    const int before = m_Provider->findChildren<QShortcut*>().size();
    m_Provider->installHelpShortcut(nullptr);
    QCOMPARE(m_Provider->findChildren<QShortcut*>().size(), before);
    QCOMPARE(m_Application->findChildren<QShortcut*>().size(), 0);
}

void TestMenuActionProvider::applicationMenu_data()
{
    QTest::addColumn<bool>("visible6");
    QTest::addColumn<bool>("visible7");
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("retrieveSubmenu");

    // The part below the call commands is the same in each row. The numbers are menu action ids
    // and "-" is a separator, in the notation of layoutOf.
    const QStringList tail = {"-", "[Sort Contacts]", "3", "1", "17", "-", "18", "-", "0", "16", "-", "14", "15"};
    // The submenu is built only while both retrieval commands are visible. Otherwise 6 and 7 stand
    // directly in the menu, where the user sees only the visible one; layoutOf lists both because
    // it ignores visibility.
    QTest::newRow("retrieval pair shown")
        << true << true << (QStringList {"8", "[Retrieve Parked Call]"} + tail) << QStringList {"6", "7"};
    QTest::newRow("phone retrieval hidden") << true << false << (QStringList {"8", "6", "7"} + tail) << QStringList();
    QTest::newRow("application retrieval hidden")
        << false << true << (QStringList {"8", "6", "7"} + tail) << QStringList();
}

void TestMenuActionProvider::applicationMenu()
{
    QFETCH(bool, visible6);
    QFETCH(bool, visible7);
    QFETCH(QStringList, layout);
    QFETCH(QStringList, retrieveSubmenu);

    m_Provider->setActionVisible(6, visible6);
    m_Provider->setActionVisible(7, visible7);
    // The menu has no parent and would delete itself only after being hidden. It is never shown
    // here, so the test has to delete it.
    std::unique_ptr<QMenu> menu(m_Provider->applicationMenu(false));
    QVERIFY(menu);
    QVERIFY(!menu->parent());
    QCOMPARE(layoutOf(menu.get(), *m_Provider), layout);

    QMenu* retrieve = submenuOf(menu.get(), QStringLiteral("Retrieve Parked Call"));
    QCOMPARE(retrieve != nullptr, !retrieveSubmenu.isEmpty());
    if (retrieve)
        QCOMPARE(layoutOf(retrieve, *m_Provider), retrieveSubmenu);

    QMenu* sort = submenuOf(menu.get(), QStringLiteral("Sort Contacts"));
    QVERIFY(sort);
    // As a child of the menu, the submenu goes with it and needs no deletion of its own.
    QCOMPARE(sort->parent(), menu.get());
    QCOMPARE(layoutOf(sort, *m_Provider), (QStringList {"9", "10", "-", "11", "12", "13"}));
}

void TestMenuActionProvider::applicationMenuDeletesItselfWhenHidden()
{
    // Each call builds a new menu, and two may exist side by side with the same action objects in
    // both.
    QPointer<QMenu> first = m_Provider->applicationMenu(false);
    QPointer<QMenu> second = m_Provider->applicationMenu(false);
    QVERIFY(first && second && first != second);

    // popup() returns at once, unlike exec(), so the test can go on and hide the menu itself.
    first->popup(QPoint(10, 10));
    QTRY_VERIFY(first->isVisible());
    first->hide();
    // The menu deletes itself through a deferred delete, which is carried out when its event is
    // delivered. Sending those events here avoids waiting for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    // The shared actions outlive the menu.
    QVERIFY(m_Provider->action(Providers::MenuActionId::SignOut));
    QVERIFY(second);
    // This menu was never shown and so never hidden; nothing else would delete it.
    delete second;
}

void TestMenuActionProvider::sortContactsMenuChecks_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QList<bool>>("checked"); // ids 9 to 13

    // The defaults with an empty store: sorting by last name, offline contacts and photos shown,
    // status not shown.
    QTest::newRow("nothing stored") << QVariantMap() << QList<bool> {false, true, true, true, false};
    QTest::newRow("first name") << QVariantMap {{"contactlist/sort", "first name"}}
                                << QList<bool> {true, false, true, true, false};
    QTest::newRow("last name") << QVariantMap {{"contactlist/sort", "last name"}}
                               << QList<bool> {false, true, true, true, false};
    // Each display option is stored as the opposite of its default, so a value taken from the
    // defaults would fail. The sort order is not stored and stays at last name.
    QTest::newRow("display options inverted") << QVariantMap {{"contactlist/showOfflineContacts", false},
        {"contactlist/showProfilePhotos", false}, {"contactlist/showPresenceStatus", true}}
                                              << QList<bool> {false, true, false, false, true};
}

void TestMenuActionProvider::sortContactsMenuChecks()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QList<bool>, checked);
    {
        // The inner scope ends this object before the menu is built and the values are read back.
        Vorn::Settings settings(Vorn::Settings::User);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    // Stale check marks must not survive.
    for (int id = 9; id <= 13; ++id)
        m_Provider->action(id)->setChecked(!checked.at(id - 9));

    QMenu menu;
    // A menu that is passed in is filled and returned, with no new one made. Building it also sets
    // the check marks from the settings, which the loop below relies on.
    QCOMPARE(m_Provider->sortContactsMenu(&menu, nullptr), &menu);
    QCOMPARE(layoutOf(&menu, *m_Provider), (QStringList {"9", "10", "-", "11", "12", "13"}));
    for (int id = 9; id <= 13; ++id)
        QVERIFY2(m_Provider->action(id)->isChecked() == checked.at(id - 9), qPrintable(QString::number(id)));
}

void TestMenuActionProvider::sortContactsMenuOwnMenu()
{
    m_Provider->retranslateActions();
    QWidget parent;
    // Without a menu to fill, a new one is made for the given parent. The parent then owns it, so
    // hiding must not delete it, unlike the ownerless one below.
    QMenu* owned = m_Provider->sortContactsMenu(nullptr, &parent);
    QVERIFY(owned);
    QCOMPARE(owned->parent(), &parent);
    QCOMPARE(owned->title(), QStringLiteral("Sort Contacts"));
    // Five commands and one separator.
    QCOMPARE(owned->actions().size(), 6);

    QPointer<QMenu> ownerless = m_Provider->sortContactsMenu(nullptr, nullptr);
    QVERIFY(ownerless && !ownerless->parent());
    QPointer<QMenu> kept = owned;
    // Both menus go through the same showing and hiding, so the difference at the end comes from
    // having a parent alone.
    for (QMenu* menu : {owned, ownerless.data()}) {
        menu->popup(QPoint(10, 10));
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(ownerless.isNull());
    QVERIFY(!kept.isNull());
}

void TestMenuActionProvider::addCallActionsMakesSubmenu()
{
    QMenu menu;
    m_Provider->addCallActions(&menu, nullptr);
    // The block ends with its own separator, so whatever is added to the menu afterwards is
    // already set apart. Both retrieval commands are visible in a new provider, hence the submenu.
    QCOMPARE(layoutOf(&menu, *m_Provider), (QStringList {"8", "[Retrieve Parked Call]", "-"}));
    QMenu* retrieve = submenuOf(&menu, QStringLiteral("Retrieve Parked Call"));
    QCOMPARE(retrieve->parent(), &menu);
    QCOMPARE(layoutOf(retrieve, *m_Provider), (QStringList {"6", "7"}));
}

void TestMenuActionProvider::commandsWithoutAServiceCodeShowDisabled()
{
    // The account has a call-pull code and no parked-call retrieval code.
    ConfiguredSession session(configValues({85, 79, 80, 388}));
    // The enabler is a child of the session and is set before the provider is linked, so that the
    // link already sees which services have a code.
    session.setCallServicesEnabler(new Vorn::Actions::CallServicesEnabler(QString(), QStringLiteral("*11"), &session));
    Providers::Factory factory(&session, {}, nullptr, nullptr);
    m_Provider->applySessionConfiguration(&session);
    m_Provider->setActionsProviderFactory(&factory);
    QVERIFY(m_Provider->action(Providers::MenuActionId::PullCall)->isEnabled());
    // The configuration values make both retrieval commands visible, since 85 with 80 shows one
    // and 388 with 80 the other. Being visible does not make them usable: the link disables what
    // the session cannot carry out.
    QVERIFY(!m_Provider->action(Providers::MenuActionId::RetrieveParkedWithApplication)->isEnabled());
    QVERIFY(!m_Provider->action(Providers::MenuActionId::RetrieveParkedWithPhone)->isEnabled());
}

void TestMenuActionProvider::applicationMenuAsSeen_data()
{
    QTest::addColumn<QList<int>>("trueIds");
    QTest::addColumn<QList<int>>("offered"); // platform actions the session offers
    QTest::addColumn<QStringList>("seen");

    // The same platform ids that platformSource expects, so a row with this list leaves no linked
    // command disabled for lack of an offer.
    const QList<int> allOffered = {22, 23, 24, 17, 25, 32};
    // In these descriptions " >" marks a submenu, two spaces of indent its entries, and "[x]" or
    // "[ ]" a checkable command.
    const QStringList sortOnly = {"Sort Contacts >", "  [ ] Sort by First Name", "  [x] Sort by Last Name"};
    const QStringList sortAndDisplay = sortOnly
        + QStringList {"  -", "  [x] Show Offline Contacts", "  [x] Show Profile Photos", "  [ ] Show Status"};
    // No help file is installed here.
    const QStringList tail
        = {"Preferences...", "-", "Always on Top", "-", "About", "Help (disabled)", "-", "Sign Out", "Exit"};
    const QStringList withEmergency = {"Preferences...", "Update Emergency Address", "-", "Always on Top", "-", "About",
        "Help (disabled)", "-", "Sign Out", "Exit"};

    QTest::newRow("nothing configured") << QList<int> {} << allOffered << sortOnly + tail;
    QTest::newRow("chat and presence over XMPP") << QList<int> {361} << allOffered << sortAndDisplay + tail;
    // Only one of the pair is visible, so there is no submenu: the entry stands in the menu itself
    // with the full text, and its hidden partner is not described.
    QTest::newRow("parked calls in the program only")
        << QList<int> {85, 80} << allOffered << QStringList {"Retrieve Parked Call", "-"} + sortOnly + tail;
    QTest::newRow("parked calls in the program and on the phone")
        << QList<int> {85, 80, 388} << allOffered
        << QStringList {"Retrieve Parked Call >", "  With Zarn Test", "  With Phone", "-"} + sortOnly + tail;
    QTest::newRow("parked calls on the phone only")
        << QList<int> {388, 80} << allOffered << QStringList {"Retrieve Parked Call", "-"} + sortOnly + tail;
    QTest::newRow("pull call") << QList<int> {85, 79} << allOffered << QStringList {"Pull Call", "-"} + sortOnly + tail;
    // Platform id 24 is missing from the offer, so Pull Call stays in the menu but is disabled.
    // The configuration alone decides that it is shown.
    QTest::newRow("pull call not offered by the session")
        << QList<int> {85, 79} << QList<int> {22, 23} << QStringList {"Pull Call (disabled)", "-"} + sortOnly + tail;
    QTest::newRow("emergency address update") << QList<int> {419} << allOffered << sortOnly + withEmergency;
    // The offer lacks 23, so only With Phone is disabled. It also lacks platform id 17, but that
    // one is linked to Add Contact, menu id 5; Update Emergency Address is menu id 17, is not
    // linked, and stays enabled.
    QTest::newRow("everything") << QList<int> {85, 80, 388, 79, 71, 427, 419, 361} << QList<int> {22, 24}
                                << QStringList {"Pull Call", "Retrieve Parked Call >", "  With Zarn Test",
                                       "  With Phone (disabled)", "-"}
            + sortAndDisplay + withEmergency;
}

// Built without being shown; Call Settings stays out while the session has no supplementary
// services, Queues and Test Call belong to the main window's option menus.
void TestMenuActionProvider::applicationMenuAsSeen()
{
    QFETCH(QList<int>, trueIds);
    QFETCH(QList<int>, offered);
    QFETCH(QStringList, seen);

    ConfiguredSession session(configValues(trueIds));
    Providers::Factory factory(&session, {}, nullptr, nullptr);
    // Set before the factory is handed to the provider below, so the link finds the row's offer
    // already in place.
    factory.setOfferedActions(offered);
    m_Provider->applySessionConfiguration(&session);
    m_Provider->applyContactListConfiguration(&session);
    m_Provider->setSessionActive(true);
    m_Provider->setActionsProviderFactory(&factory);

    std::unique_ptr<QMenu> menu(m_Provider->applicationMenu(false));
    QVERIFY(!menu->isVisible());
    // Compares the complete description in order, so an extra entry, a doubled separator or a
    // wrong check mark fails as well as a missing one.
    QCOMPARE(MenuText::describe(menu.get()), seen);
}

void TestMenuActionProvider::clickTriggersOnce_data()
{
    QTest::addColumn<QString>("submenu"); // empty: an entry of the menu itself
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<int>>("platformTriggers");
    QTest::addColumn<int>("receiverCalls");

    // A command carried out by the platform alone still reaches a receiver connected to its
    // action, so both columns are filled here; the rows from Show Status on leave the platform
    // list empty.
    QTest::newRow("Pull Call") << QString() << "Pull Call" << 8 << QList<int> {24} << 1;
    QTest::newRow("With Phone") << "Retrieve Parked Call"
                                << "With Phone" << 7 << QList<int> {23} << 1;
    QTest::newRow("Show Status") << "Sort Contacts"
                                 << "Show Status" << 13 << QList<int>() << 1;
    QTest::newRow("Preferences") << QString() << "Preferences..." << 1 << QList<int>() << 1;
    QTest::newRow("Sign Out") << QString() << "Sign Out" << 14 << QList<int>() << 1;
}

// A click on an entry of the shown menu starts its command once, and the platform action only for
// the commands that the platform alone carries out.
void TestMenuActionProvider::clickTriggersOnce()
{
    QFETCH(QString, submenu);
    QFETCH(QString, text);
    QFETCH(int, id);
    QFETCH(QList<int>, platformTriggers);
    QFETCH(int, receiverCalls);

    // One session serves each row: 85, 80 and 388 show the retrieval pair as a submenu, 79 shows
    // Pull Call, and 361 shows the display options with Show Status.
    ConfiguredSession session(configValues({85, 80, 388, 79, 361}));
    Providers::Factory factory(&session, {}, nullptr, nullptr);
    m_Provider->applySessionConfiguration(&session);
    m_Provider->applyContactListConfiguration(&session);
    m_Provider->setActionsProviderFactory(&factory);
    // Can be looked up only after the factory is set, since that call creates the platform
    // provider.
    auto* platform = m_Provider->findChild<Vorn::Actions::Provider*>();
    QVERIFY(platform);
    QList<int> triggered;
    connect(platform, &Vorn::Actions::Provider::actionTriggered,
        [&triggered](Vorn::Actions::ActionData& data, Vorn::Actions::Source&) { triggered << data.getId(); });
    int calls = 0;
    connect(m_Provider->action(id), &QAction::triggered, [&calls] { ++calls; });

    // The menu deletes itself after the click, so a plain pointer would be left dangling in the
    // last checks.
    QPointer<QMenu> menu = m_Provider->applicationMenu(false);
    menu->popup(QPoint(10, 10));
    QTRY_VERIFY(menu->isVisible());
    QMenu* target = menu;
    if (!submenu.isEmpty()) {
        target = submenuOf(menu, submenu);
        QVERIFY(target);
        // Opens the submenu by clicking its own entry in the parent menu. Its entries can be
        // clicked only once it is on screen, hence the wait that follows.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target->menuAction()).center());
        QTRY_VERIFY(target->isVisible());
    }
    QAction* entry = m_Provider->action(id);
    // Confirms that the id in the row is the entry the user would read there, before it is
    // clicked.
    QCOMPARE(entry->text(), text);
    // The position is taken in the coordinates of the menu that holds the entry, so the click must
    // go to that same menu.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->actionGeometry(entry).center());

    // The click is handled within the call, so both lists can be compared at once. An exact
    // comparison also catches a command that starts twice.
    QCOMPARE(calls, receiverCalls);
    QCOMPARE(triggered, platformTriggers);
    // The click closes the menu, which then goes; a disabled entry leaves it open.
    if (receiverCalls == 0)
        menu->hide();
    QTRY_VERIFY(menu.isNull());
    // Checked again after the event loop has run and the menu is gone, so a late second trigger
    // would be noticed.
    QCOMPARE(calls, receiverCalls);
}

// Menus and windows need a QApplication, which this main function creates. The .moc file is
// included after it because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(TestMenuActionProvider)
#include "tst_menu_action_provider.moc"
