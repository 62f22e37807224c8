// The call-settings button's quick menu as the user sees it, over the configuration ids and the
// server's call-service states, and what its entries ask of the simulated service.
#include "Utils/call_settings/call_settings_toolbar_helper.h"
#include "support/log_capture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/backend/controllers/supplementary_service.h"
#include "vorn/configuration/config.h"
#include "vorn/requests/request_channel.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Utils::CallSettingsToolbarHelper;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Controllers::SupplementaryService;

namespace {

// start() signs in with this name, and the tests pass it again when they read or change the
// simulated server's state directly, so both sides must mean the same account.
const QString User = QStringLiteral("x@example.net");

// configWith() writes a value for these ids and no others, so an id a test passes without listing
// it here never reaches the configuration.
const QList<int> AllIds = {399, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 410};

// Every service the menu knows, in a mixed state.
const QByteArray kServices = SimFixtures::json(
    "'callServices': {'doNotDisturb': {'active': true},"
    "  'forwardAlways': {'attributes': {'forwardToPhoneNumber': '+49 30 1'}},"
    "  'forwardBusy': {'active': true},"
    "  'forwardNoAnswer': {'attributes': {'forwardToPhoneNumber': '+49 30 4'}},"
    "  'hideNumber': {},"
    "  'remoteOffice': {'active': true, 'attributes': {'remoteOfficeNumber': '+49 30 2'}}},"
    "'anywhereLocations': [{'description': 'Mobile', 'phoneNumber': '+49 170 1', 'active': true},"
    "  {'phoneNumber': '+49 170 2'}, {'description': 'Lab'}],"
    "'simultaneousRing': {'active': true, 'locations': [{'phoneNumber': '+49 30 3'}, {'phoneNumber': ''}]}");

// Ids left out of trueIds are written as an explicit "false" rather than omitted: configWith({399,
// 404}) yields twelve values, two of them true.
std::unique_ptr<Vorn::Configuration::Config> configWith(const QList<int>& trueIds)
{
    QString values;
    for (int id : AllIds)
        values += QStringLiteral("<value id=\"%1\">%2</value>").arg(id).arg(trueIds.contains(id) ? "true" : "false");
    const QByteArray xml = QStringLiteral("<configuration name=\"A\">%1</configuration>").arg(values).toUtf8();
    return std::make_unique<Vorn::Configuration::Config>(
        Zu::Bytes::Copy(xml.constData(), size_t(xml.size())), QString());
}

// One line per entry: its text, "[x]" or "[ ]" when checkable, "(off)" when disabled; "-" for a
// separator; a submenu's entries follow it, indented.
QStringList describe(const QMenu* menu, const QString& indent = QString())
{
    QStringList lines;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines.append(indent + QStringLiteral("-"));
            continue;
        }
        // An entry without text still gives a line. In a submenu, two spaces of indent and " [ ]"
        // make "   [ ]", which is what the tables expect for the location "Lab", which has no
        // number.
        QString line = indent + action->text();
        // Plain commands such as "Disable" get no brackets at all, so a command that became
        // checkable would show up as a difference.
        if (action->isCheckable())
            line += action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        if (!action->isEnabled())
            line += QStringLiteral(" (off)");
        lines.append(line);
        // The submenu's own line is already in the list, so its entries follow directly below it,
        // two spaces deeper for each level.
        if (action->menu())
            lines += describe(action->menu(), indent + QStringLiteral("  "));
    }
    return lines;
}

// The entry at a path of texts ("Remote Office/Disable").
QAction* entry(const QMenu* menu, const QString& path)
{
    // The path is resolved one level per call: "Remote Office/Disable" finds "Remote Office" here
    // and passes "Disable" on to its submenu. An entry whose text contains a slash cannot be
    // reached.
    const QStringList parts = path.split(QLatin1Char('/'));
    for (QAction* action : menu->actions()) {
        if (action->text() != parts.first())
            continue;
        if (parts.size() == 1)
            return action;
        // The first entry with a matching text decides. A path that goes on below an entry without
        // a submenu gives null, and later entries of the same text are not tried.
        return action->menu() ? entry(action->menu(), parts.mid(1).join(QLatin1Char('/'))) : nullptr;
    }
    return nullptr;
}

} // namespace

// Drives the helper against a simulated service. A test loads an account, sets the configuration,
// signs in and makes the helper, mostly through start(), then compares the menu as describe()
// writes it or triggers an action found by entry(). Requests are checked in the service's log, and
// the helper's state through its getters, tooltip and signals.
class TestCallSettingsToolbarHelper : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and, for those with a data table, after each row,
    // so a row starts without the previous row's helper.
    void cleanup();
    void buttonFollowsTheConfiguration_data();
    void buttonFollowsTheConfiguration();
    void menuAsTheUserSeesIt_data();
    void menuAsTheUserSeesIt();
    void menuBeforeTheServerAnswers();
    void tooltip_data();
    void tooltip();
    void entryAsksTheService_data();
    void entryAsksTheService();
    void refusedChangeKeepsTheState();
    void configureEntriesOpenTheWindowAtTheirPage_data();
    void configureEntriesOpenTheWindowAtTheirPage();
    void serverSideChangesArrive();
    void menuVisibilityFollowsThePopup();
    void reconnectionTakesTheButtonOffline();
    void withoutSessionNothingHappens();
    void demoHasSomethingForEveryEntry();

private:
    // Signs in to an account with those members under a configuration with those ids true, makes
    // the helper and waits until the server's answers are in.
    void start(const QList<int>& trueIds, const QByteArray& members = kServices);
    void waitForAnswers();
    // Builds a new menu on every call and hands it to the caller. Actions found in it are gone
    // once the returned pointer is, so a test that uses an action over several statements has to
    // keep the menu.
    std::unique_ptr<QMenu> menu() { return std::unique_ptr<QMenu>(m_Helper->buildCallSettingsMenu()); }

    SimSession m_Sim;
    // Declared after m_Sim so that it is also destroyed before it, as it was given a plain pointer
    // to the session m_Sim holds.
    std::unique_ptr<CallSettingsToolbarHelper> m_Helper;
};

// The helper goes first, because it was made with a raw pointer to the session and must not
// outlive it.
void TestCallSettingsToolbarHelper::cleanup()
{
    m_Helper.reset();
    m_Sim.reset();
}

// The order matters: the account and the configuration are in place before sign-in, and the helper
// is made from the session after it. Tests that need to step in between, such as holding back
// answers, repeat these steps themselves instead of calling this.
void TestCallSettingsToolbarHelper::start(const QList<int>& trueIds, const QByteArray& members)
{
    m_Sim.load(SimFixtures::oneAccount(members));
    m_Sim.config = configWith(trueIds);
    m_Sim.signIn(User, QStringLiteral("p"));
    m_Helper = std::make_unique<CallSettingsToolbarHelper>(m_Sim.session.get(), nullptr);
    waitForAnswers();
}

// Runs the event loop until no request is pending, and fails when that takes longer than Qt Test's
// timeout. With nothing pending it passes at once, so it must be called after the request has been
// sent. A failure here returns from this function only, and the calling test carries on.
void TestCallSettingsToolbarHelper::waitForAnswers()
{
    QTRY_COMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
}

// The rows pin down one rule: 399 must be true, together with one of the single entries (400 to
// 403, 409, 410) or with 404 and at least one forwarding option.
void TestCallSettingsToolbarHelper::buttonFollowsTheConfiguration_data()
{
    QTest::addColumn<QList<int>>("trueIds");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("all") << AllIds << true;
    // Nearly everything else is on, including 404 with its option 405, so only the missing 399 can
    // be what disables the button.
    QTest::newRow("master switch off") << QList<int>({400, 401, 402, 403, 404, 405, 409, 410}) << false;
    QTest::newRow("master switch alone") << QList<int>({399}) << false;
    // 404 stands for the forwarding submenu and 405 for an option inside it. Neither counts
    // without the other, as this row and the next one show.
    QTest::newRow("forwarding without options") << QList<int>({399, 404}) << false;
    QTest::newRow("forwarding option without submenu") << QList<int>({399, 405}) << false;
    QTest::newRow("forwarding with an option") << QList<int>({399, 404, 407}) << true;
    QTest::newRow("call settings entry") << QList<int>({399, 400}) << true;
    QTest::newRow("anywhere") << QList<int>({399, 401}) << true;
    QTest::newRow("simultaneous ring") << QList<int>({399, 402}) << true;
    QTest::newRow("remote office") << QList<int>({399, 403}) << true;
    QTest::newRow("do not disturb") << QList<int>({399, 409}) << true;
    QTest::newRow("hide number") << QList<int>({399, 410}) << true;
}

void TestCallSettingsToolbarHelper::buttonFollowsTheConfiguration()
{
    QFETCH(QList<int>, trueIds);
    QFETCH(bool, enabled);
    start(trueIds);
    // Read by property name, as a binding would. An unknown name also converts to false, so it is
    // the rows expecting true that notice a renamed property.
    QCOMPARE(m_Helper->property("toolbarEnabled").toBool(), enabled);
}

void TestCallSettingsToolbarHelper::menuAsTheUserSeesIt_data()
{
    QTest::addColumn<QList<int>>("trueIds");
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QStringList>("expected");

    // Call Forward Busy is active but has no number, so it is checked and disabled, while Always
    // and No Answer have numbers and can be used. Not Reachable is switched on by the
    // configuration but missing from kServices, so it has no entry. The blank ring number is
    // skipped, leaving only +49 30 3.
    QTest::newRow("everything") << AllIds << kServices
                                << QStringList({"Do Not Disturb [x]", "Call Forwarding [x]",
                                       "  Call Forward Always [ ]", "  Call Forward Busy [x] (off)",
                                       "  Call Forward No Answer [ ]", "  -", "  Configure", "-", "Remote Office [x]",
                                       "  Disable", "  -", "  Configure", "Halcyra Anywhere [x]",
                                       "  Mobile (+49 170 1) [x]", "  +49 170 2 [ ]", "   [ ]", "  -", "  Configure",
                                       "Simultaneous Ring [x]", "  Disable", "  +49 30 3 (off)", "  -", "  Configure",
                                       "Hide Number [ ]", "-", "Call Settings..."});
    // The server offers Busy as well, but 406 is off, so it stays out. With forwarding as the only
    // group there is no separator before or after it.
    QTest::newRow("always and not reachable only")
        << QList<int>({399, 404, 405, 408})
        << SimFixtures::json("'callServices': {'forwardAlways': {}, 'forwardBusy': {}, 'forwardNotReachable': {}}")
        << QStringList({"Call Forwarding [ ]", "  Call Forward Always [ ] (off)",
               "  Call Forward Not Reachable [ ] (off)", "  -", "  Configure"});
    // The reverse case: the configuration allows everything, but an entry also needs its service
    // on the server. "Call Settings..." needs none and remains.
    QTest::newRow("services the server does not offer")
        << AllIds << SimFixtures::json("'callServices': {'forwardNoAnswer': {}}")
        << QStringList({"Call Forwarding [ ]", "  Call Forward No Answer [ ] (off)", "  -", "  Configure", "-",
               "Call Settings..."});
    // Simultaneous Ring is active with only a blank number. It therefore shows unchecked, while
    // its command still reads "Disable" from the active flag and is disabled for want of a number.
    // Remote Office without a number likewise cannot be enabled.
    QTest::newRow("nothing active") << QList<int>({399, 401, 402, 403, 409})
                                    << SimFixtures::json(
                                           "'callServices': {'doNotDisturb': {}, 'remoteOffice': {}},"
                                           "'anywhereLocations': [{'phoneNumber': '1'}],"
                                           "'simultaneousRing': {'active': true, 'locations': [{'phoneNumber': ''}]}")
                                    << QStringList(
                                           {"Do Not Disturb [ ]", "-", "Remote Office [ ]", "  Enable (off)", "  -",
                                               "  Configure", "Halcyra Anywhere [ ]", "  1 [ ]", "  -", "  Configure",
                                               "Simultaneous Ring [ ]", "  Disable (off)", "  -", "  Configure"});
    // With only 399 on, the menu has to be completely empty, without stray separators.
    QTest::newRow("configuration off") << QList<int>({399}) << kServices << QStringList();
}

void TestCallSettingsToolbarHelper::menuAsTheUserSeesIt()
{
    QFETCH(QList<int>, trueIds);
    QFETCH(QByteArray, members);
    QFETCH(QStringList, expected);
    start(trueIds, members);
    // The temporary menu lives until the end of this statement, and describe() returns plain
    // strings, so nothing refers to the menu afterwards.
    QCOMPARE(describe(menu().get()), expected);
}

// Does not use start(), which would wait for the very answers that are held back here.
void TestCallSettingsToolbarHelper::menuBeforeTheServerAnswers()
{
    m_Sim.load(SimFixtures::oneAccount(kServices));
    m_Sim.config = configWith({399, 404, 405, 406, 409});
    // The hold is set before sign-in, so that no answer can slip through before the menu is first
    // read.
    m_Sim.service->hold(Request::FetchCallService);
    m_Sim.signIn(User, QStringLiteral("p"));
    m_Helper = std::make_unique<CallSettingsToolbarHelper>(m_Sim.session.get(), nullptr);
    // 405, 406 and 409 each bring one service to fetch. 404 is only the submenu around the options
    // and adds no request, hence three.
    QTRY_COMPARE(m_Sim.service->heldCount(Request::FetchCallService), 3);
    // Entries the configuration allows are listed before the server has answered, unchecked, and
    // the forwarding options are disabled because no number is known yet.
    QCOMPARE(describe(menu().get()),
        QStringList({"Do Not Disturb [ ]", "Call Forwarding [ ]", "  Call Forward Always [ ] (off)",
            "  Call Forward Busy [ ] (off)", "  -", "  Configure"}));
    QVERIFY(!m_Helper->doNotDisturbActive());
    m_Sim.service->release(Request::FetchCallService);
    waitForAnswers();
    // The answers change the same three services: Always gains its number and becomes usable,
    // while Busy becomes checked but stays disabled without one.
    QCOMPARE(describe(menu().get()),
        QStringList({"Do Not Disturb [x]", "Call Forwarding [x]", "  Call Forward Always [ ]",
            "  Call Forward Busy [x] (off)", "  -", "  Configure"}));
}

void TestCallSettingsToolbarHelper::tooltip_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QString>("expected");
    // Services that are present but inactive add no line, and with no lines at all the plain title
    // is used.
    QTest::newRow("nothing active") << SimFixtures::json("'callServices': {'doNotDisturb': {}, 'hideNumber': {}}")
                                    << "Call Settings";
    // The members are given in the opposite order to the expected lines, so the order of the
    // tooltip is its own and does not follow the fixture.
    QTest::newRow("do not disturb and hide number")
        << SimFixtures::json("'callServices': {'hideNumber': {'active': true}, 'doNotDisturb': {'active': true}}")
        << "Do Not Disturb enabled\nHide Number enabled";
    // Call Forwarding counts as enabled because one option, Busy, is active. Hide Number is
    // offered but inactive, so it has no line.
    QTest::newRow("everything") << kServices
                                << "Do Not Disturb enabled\nCall Forwarding enabled\nRemote Office enabled\n"
                                   "Halcyra Anywhere enabled\nSimultaneous Ring enabled";
    // Active alone is not enough for Simultaneous Ring: without a usable number it is not
    // reported, which matches its unchecked entry in the menu.
    QTest::newRow("ring without a number")
        << SimFixtures::json("'simultaneousRing': {'active': true, 'locations': [{'phoneNumber': ''}]}")
        << "Call Settings";
}

void TestCallSettingsToolbarHelper::tooltip()
{
    QFETCH(QByteArray, members);
    QFETCH(QString, expected);
    start(AllIds, members);
    QCOMPARE(m_Helper->getCallSettingsTooltip(), expected);
}

void TestCallSettingsToolbarHelper::entryAsksTheService_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantMap>("payload");
    QTest::addColumn<QString>("tooltipLine"); // present after the change, or absent when it starts with "!"
    // A state of 1 switches a service on and 0 switches it off. The expected value is the opposite
    // of what kServices holds, since triggering an entry toggles it.
    const auto change = [](int id, int state) { return QVariantMap({{"id", id}, {"state", state}}); };
    QTest::newRow("do not disturb off") << "Do Not Disturb" << int(Request::ChangeCallService) << change(18, 0)
                                        << "!Do Not Disturb enabled";
    QTest::newRow("hide number on") << "Hide Number" << int(Request::ChangeCallService) << change(11, 1)
                                    << "Hide Number enabled";
    QTest::newRow("remote office off") << "Remote Office/Disable" << int(Request::ChangeCallService) << change(19, 0)
                                       << "!Remote Office enabled";
    // This number stands second in the anywhereLocations of kServices, and the request is expected
    // to name it by id 2.
    QTest::newRow("anywhere location on") << "Halcyra Anywhere/+49 170 2" << int(Request::SetAnywhereLocationActive)
                                          << QVariantMap({{"id", 2}, {"active", true}}) << "Halcyra Anywhere enabled";
    QTest::newRow("simultaneous ring off") << "Simultaneous Ring/Disable" << int(Request::SetSimultaneousRingActive)
                                           << QVariantMap({{"active", false}}) << "!Simultaneous Ring enabled";
}

void TestCallSettingsToolbarHelper::entryAsksTheService()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QFETCH(QVariantMap, payload);
    QFETCH(QString, tooltipLine);
    start(AllIds);
    // Signing in and making the helper have already sent requests. Without clearing them the count
    // of one below could not hold.
    m_Sim.service->clearRequests();
    // The menu is kept in a variable because the action found in it is used in later statements.
    const auto shown = menu();
    QAction* action = entry(shown.get(), path);
    QVERIFY(action);
    action->trigger();
    // Checked without waiting, so the request has to reach the service's log while trigger() runs,
    // and it has to be the only one.
    QCOMPARE(m_Sim.service->requestLog().size(), 1);
    const Request asked = m_Sim.service->requestLog().first();
    QCOMPARE(int(asked.kind), kind);
    // Only the keys a row names are compared, so a request may carry further members without
    // failing.
    for (auto it = payload.cbegin(); it != payload.cend(); ++it)
        QCOMPARE(asked.payload.value(it.key()), it.value());
    // A leading "!" turns the check round: "!Remote Office enabled" waits until "Remote Office
    // enabled" is gone. Both branches wait because the tooltip changes only after the service has
    // answered.
    if (tooltipLine.startsWith('!'))
        QTRY_VERIFY(!m_Helper->getCallSettingsTooltip().contains(tooltipLine.mid(1)));
    else
        QTRY_VERIFY(m_Helper->getCallSettingsTooltip().contains(tooltipLine));
}

void TestCallSettingsToolbarHelper::refusedChangeKeepsTheState()
{
    start(AllIds);
    // The failure is set up before the trigger, so that it meets the request this entry sends.
    m_Sim.service->failNext(Request::ChangeCallService, RequestError(RequestError::Refused));
    const auto shown = menu();
    entry(shown.get(), QStringLiteral("Call Forwarding/Call Forward Always"))->trigger();
    // A checkable QAction flips its mark when triggered, so the option appears checked before the
    // server's refusal has come in. The check must therefore stand before the wait.
    QVERIFY(entry(shown.get(), QStringLiteral("Call Forwarding/Call Forward Always"))->isChecked());
    waitForAnswers();
    // One request and no more: a refused change is not sent again.
    QCOMPARE(m_Sim.service->requests(Request::ChangeCallService).size(), 1);
    QCOMPARE(m_Sim.service->callServices().callService(User, SupplementaryService::CallForwardAlways)->state, 0);
    // The refusal puts the option back to the server's state.
    QVERIFY(!entry(shown.get(), QStringLiteral("Call Forwarding/Call Forward Always"))->isChecked());
    QVERIFY(!m_Helper->callForwardAlwaysActive());

    // The same with another error and a service that starts out active: Do Not Disturb has to stay
    // on when switching it off fails.
    m_Sim.service->failNext(Request::ChangeCallService, RequestError(RequestError::Unavailable));
    entry(menu().get(), QStringLiteral("Do Not Disturb"))->trigger();
    waitForAnswers();
    QVERIFY(m_Helper->doNotDisturbActive());
    // Read from a newly built menu, so this checks the state the helper kept rather than the mark
    // of the action that was triggered.
    QVERIFY(entry(menu().get(), QStringLiteral("Do Not Disturb"))->isChecked());

    // Anywhere locations are changed by a different kind of request, so their refusal is checked
    // separately.
    m_Sim.service->failNext(Request::SetAnywhereLocationActive, RequestError(RequestError::Refused));
    entry(menu().get(), QStringLiteral("Halcyra Anywhere/+49 170 2"))->trigger();
    waitForAnswers();
    QVERIFY(!entry(menu().get(), QStringLiteral("Halcyra Anywhere/+49 170 2"))->isChecked());
}

void TestCallSettingsToolbarHelper::configureEntriesOpenTheWindowAtTheirPage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("page");
    QTest::newRow("anywhere") << "Halcyra Anywhere/Configure" << int(Utils::HalcyraAnywherePage);
    QTest::newRow("remote office") << "Remote Office/Configure" << int(Utils::RemoteOfficePage);
    QTest::newRow("simultaneous ring") << "Simultaneous Ring/Configure" << int(Utils::SimultaneousRingPage);
    QTest::newRow("call forwarding") << "Call Forwarding/Configure" << int(Utils::CallForwardingPage);
    // -1 is not a page: it marks the row that expects the signal without an argument.
    QTest::newRow("call settings") << "Call Settings..." << -1;
}

void TestCallSettingsToolbarHelper::configureEntriesOpenTheWindowAtTheirPage()
{
    QFETCH(QString, path);
    QFETCH(int, page);
    start(AllIds);
    // The spy stores the signal's argument in a QVariant, which needs the enum known to the
    // meta-type system.
    qRegisterMetaType<Utils::CallSettingsPage>();
    // openCallSettings is overloaded, so each spy has to select its signature. Watching both shows
    // that an entry emits its own signal once and the other not at all.
    QSignalSpy atPage(
        m_Helper.get(), QOverload<Utils::CallSettingsPage>::of(&CallSettingsToolbarHelper::openCallSettings));
    QSignalSpy firstPage(m_Helper.get(), QOverload<>::of(&CallSettingsToolbarHelper::openCallSettings));
    m_Sim.service->clearRequests();
    entry(menu().get(), path)->trigger();
    if (page < 0) {
        QCOMPARE(firstPage.size(), 1);
        QCOMPARE(atPage.size(), 0);
    } else {
        QCOMPARE(firstPage.size(), 0);
        QCOMPARE(atPage.size(), 1);
        QCOMPARE(int(atPage.first().first().value<Utils::CallSettingsPage>()), page);
    }
    // Opening the window is purely local: since the log was cleared just before the trigger, it
    // must still be empty.
    QVERIFY(m_Sim.service->requestLog().isEmpty());
}

void TestCallSettingsToolbarHelper::serverSideChangesArrive()
{
    start(AllIds);
    QSignalSpy dnd(m_Helper.get(), &CallSettingsToolbarHelper::doNotDisturbActiveChanged);
    QSignalSpy always(m_Helper.get(), &CallSettingsToolbarHelper::callForwardingAlwaysActiveChanged);
    QSignalSpy office(m_Helper.get(), &CallSettingsToolbarHelper::remoteOfficeActiveChanged);
    m_Sim.service->callServices().setCallService(User, SupplementaryService::DoNotDisturb, false);
    m_Sim.service->callServices().setCallService(User, SupplementaryService::CallForwardAlways, true);
    // Remote Office is changed last and is the one waited for. The two earlier changes are then
    // checked without waiting, which relies on changes arriving in the order they were made.
    m_Sim.service->callServices().setCallService(
        User, SupplementaryService::RemoteOffice, false, {{"remoteOfficeNumber", ""}});
    QTRY_VERIFY(!m_Helper->remoteOfficeActive());
    QVERIFY(!m_Helper->doNotDisturbActive());
    QVERIFY(m_Helper->callForwardAlwaysActive());
    QVERIFY(!dnd.isEmpty() && !always.isEmpty() && !office.isEmpty());

    m_Sim.service->anywhere().addLocation(User, QStringLiteral("Home"), QStringLiteral("+49 30 7"), false);
    m_Sim.service->simultaneousRing().setLocations(User, {QStringLiteral("+49 30 8"), QStringLiteral("+49 30 9")});
    // The menu is built anew on each attempt, so the wait ends with the first menu that contains
    // the new location. Only the presence of the entry is tested, as its menu is gone right after.
    QTRY_VERIFY(entry(menu().get(), QStringLiteral("Halcyra Anywhere/Home (+49 30 7)")));
    QTRY_VERIFY(entry(menu().get(), QStringLiteral("Simultaneous Ring/+49 30 9")));
    // The new ring numbers replace +49 30 3 rather than joining it, and Home comes last and
    // unchecked, as it was added inactive. Remote Office has lost its number too, so "Enable" is
    // disabled.
    QCOMPARE(describe(menu().get()),
        QStringList(
            {"Do Not Disturb [ ]", "Call Forwarding [x]", "  Call Forward Always [x]", "  Call Forward Busy [x] (off)",
                "  Call Forward No Answer [ ]", "  -", "  Configure", "-", "Remote Office [ ]", "  Enable (off)", "  -",
                "  Configure", "Halcyra Anywhere [x]", "  Mobile (+49 170 1) [x]", "  +49 170 2 [ ]", "   [ ]",
                "  Home (+49 30 7) [ ]", "  -", "  Configure", "Simultaneous Ring [x]", "  Disable", "  +49 30 8 (off)",
                "  +49 30 9 (off)", "  -", "  Configure", "Hide Number [ ]", "-", "Call Settings..."}));
}

void TestCallSettingsToolbarHelper::menuVisibilityFollowsThePopup()
{
    start(AllIds);
    QSignalSpy visible(m_Helper.get(), &CallSettingsToolbarHelper::callSettingsMenuVisibleChanged);
    // Returns while the menu is still open, which is why the popup can be inspected and closed
    // from here.
    m_Helper->showCallSettingsMenu();
    QCOMPARE(visible.size(), 1);
    QVERIFY(m_Helper->callSettingsMenuVisible());
    QMenu* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(shown);
    QPointer<QMenu> guard(shown);
    shown->close();
    QVERIFY(!m_Helper->callSettingsMenuVisible());
    // The visibility changes as soon as the menu closes, but its deletion may come later through
    // the event loop, so this has to wait. The guard becomes null when the menu is destroyed.
    QTRY_VERIFY(!guard);
    // A helper that goes while its menu is open takes the menu with it.
    m_Helper->showCallSettingsMenu();
    guard = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(guard);
    m_Helper.reset();
    // No waiting this time: the menu must be destroyed together with the helper. cleanup() later
    // resets an empty pointer, which does nothing.
    QVERIFY(!guard);
}

void TestCallSettingsToolbarHelper::reconnectionTakesTheButtonOffline()
{
    start(AllIds);
    QSignalSpy offline(m_Helper.get(), &CallSettingsToolbarHelper::sessionOfflineChanged);
    m_Sim.service->dropConnections();
    QTRY_VERIFY(m_Helper->sessionOffline());
    // Changed while the connection is down, so the helper can learn of it only after it is back.
    m_Sim.service->callServices().setCallService(User, SupplementaryService::HideNumber, true);
    QTRY_VERIFY(!m_Helper->sessionOffline());
    // Exactly two changes: one on going offline and one on coming back.
    QCOMPARE(offline.size(), 2);
    // Signed in again, the menu reads what changed meanwhile.
    waitForAnswers();
    QVERIFY(m_Helper->hideNumberActive());
    QVERIFY(entry(menu().get(), QStringLiteral("Hide Number"))->isChecked());
    // Reading the services a second time must not add the forwarding submenu twice.
    QCOMPARE(describe(menu().get()).count(QStringLiteral("Call Forwarding [x]")), 1);
}

void TestCallSettingsToolbarHelper::withoutSessionNothingHappens()
{
    LogCapture log;
    CallSettingsToolbarHelper helper(nullptr, nullptr);
    QVERIFY(!helper.toolbarEnabled());
    const std::unique_ptr<QMenu> shown(helper.buildCallSettingsMenu());
    QVERIFY(shown->actions().isEmpty());
    QCOMPARE(helper.getCallSettingsTooltip(), QStringLiteral("Call Settings"));
    // Both slots are reached through an action's signal, as they are from a menu entry, so one
    // trigger calls each of them once and two log lines are expected.
    QAction sender;
    connect(&sender, &QAction::triggered, &helper, &CallSettingsToolbarHelper::remoteOfficeClicked);
    connect(&sender, &QAction::triggered, &helper, &CallSettingsToolbarHelper::callForwardingOptionClicked);
    sender.trigger();
    QCOMPARE(log.count(4, QStringLiteral("m_SessionManager failed. Returning from failed assertion")), 2);
}

void TestCallSettingsToolbarHelper::demoHasSomethingForEveryEntry()
{
    // The variable must point to the source tree. If it is unset, the paths begin at "/data" and
    // opening the files fails the test.
    const QString source = qEnvironmentVariable("ZARN_SOURCE_DIR");
    QFile fixture(source + QStringLiteral("/data/demo_service.json"));
    QFile config(source + QStringLiteral("/data/config/config_demo.xml"));
    QVERIFY(fixture.open(QIODevice::ReadOnly) && config.open(QIODevice::ReadOnly));
    m_Sim.load(fixture.readAll());
    const QByteArray xml = config.readAll();
    m_Sim.config = std::make_unique<Vorn::Configuration::Config>(
        Zu::Bytes::Copy(xml.constData(), size_t(xml.size())), QString());
    m_Sim.signIn(QStringLiteral("demo@zarn.example"), QStringLiteral("demo"));
    m_Helper = std::make_unique<CallSettingsToolbarHelper>(m_Sim.session.get(), nullptr);
    waitForAnswers();
    QVERIFY(m_Helper->toolbarEnabled());
    // This list is tied to the two demo files, so a change to either may need a change here.
    // Unlike kServices, the demo offers all four forwarding options with none disabled, and its
    // inactive Simultaneous Ring has numbers, so "Enable" can be used.
    QCOMPARE(describe(menu().get()),
        QStringList({"Do Not Disturb [ ]", "Call Forwarding [x]", "  Call Forward Always [ ]",
            "  Call Forward Busy [x]", "  Call Forward No Answer [ ]", "  Call Forward Not Reachable [ ]", "  -",
            "  Configure", "-", "Remote Office [ ]", "  Enable", "  -", "  Configure", "Halcyra Anywhere [x]",
            "  Mobile (+49 170 5550199) [x]", "  Home office (+49 (30) 5550-901) [ ]", "  -", "  Configure",
            "Simultaneous Ring [ ]", "  Enable", "  +49 170 5550199 (off)", "  +49 (30) 5550-901 (off)", "  -",
            "  Configure", "Hide Number [ ]", "-", "Call Settings..."}));
}

// Menus need a QApplication, which this macro creates in a widgets build. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCallSettingsToolbarHelper)
#include "tst_call_settings_toolbar_helper.moc"
