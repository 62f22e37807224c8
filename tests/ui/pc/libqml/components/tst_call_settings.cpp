// The call-settings window over a session signed in to the simulated service: its tabs follow the
// controllers and services offered, a page opens by number, the controllers' errors become the
// texts the user reads (and an authentication failure closes the window once acknowledged), the
// help topic is the page shown, and the window closes when its session signs out or goes.
#include "libqml/components/call_settings.h"
#include "libqml/components/call_settings_tab_detail.h"
#include "libqml/components/call_settings_tab_detail_list.h"
#include "libqml/utils/style.h"
#include "support/keyboard_reach.h"
#include "support/marking_translator.h"
#include "support/qml_scene.h"
#include "support/qml_test_main.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/controllers/halcyra_anywhere_controller.h"
#include "vorn/controllers/ivq_supplementary_services_controller2.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using QML::CallSettings;
using QML::CallSettingsTabDetail;
using QML::CallSettingsTabDetailList;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Ivq::IvqComponent;
using Vorn::Ivq::IvqErrorInfo;
using Vorn::Sessions::SessionManagerBase;

namespace {

// Each sign-in in these tests uses this name, with the password "p".
const QString User = QStringLiteral("x@example.net");

// The four kinds of forwarding, as bare members without outer braces or a closing comma, so that
// callers can place them inside "callServices" and add ", " before the next member.
const char* const AllForwarding = "'forwardAlways': {}, 'forwardBusy': {}, 'forwardNotReachable': {},"
                                  "'forwardNoAnswer': {}";

// An account with the call services named (members of "callServices") and, when asked, the
// anywhere locations and simultaneous ring.
QByteArray account(const QByteArray& services, bool anywhere = true, bool ring = true)
{
    // The text is spliced in as it stands. An empty one gives 'callServices': {}, an object that
    // names no service, which is not the same as a fixture without the member: the first leads to
    // no tab, the second to "Forward Calls".
    QByteArray members = "'callServices': {" + services + "}";
    // One location, which the signal test addresses as row 0.
    if (anywhere)
        members += ", 'anywhereLocations': [{'description': 'Mobile', 'phoneNumber': '+49 170 1', 'active': true}]";
    // The ring is offered but switched off, and its tab is expected all the same: being offered
    // decides the tab, not being active. Its single location is what the signal test finds again
    // in the saved list.
    if (ring)
        members += ", 'simultaneousRing': {'active': false, 'locations': [{'phoneNumber': '+49 30 3'}]}";
    return SimFixtures::oneAccount(SimFixtures::json(members.constData()));
}

// The order of the members here is not the order of the tabs; the window puts them in the order of
// AllTitles.
QByteArray everything()
{
    return account(QByteArray(AllForwarding) + ", 'doNotDisturb': {}, 'hideNumber': {}, 'remoteOffice': {}");
}

// Some of a signed-in session's call-settings controllers, as a session of their own: a session
// that offers no supplementary services at all, or whose state a test moves.
class ControllersSession : public SessionManagerBase
{
public:
    // The controllers are the very objects of the other session, not new ones. This session is
    // therefore of use only while the other one lives, and cleanup() lets go of it first.
    ControllersSession(const SessionManagerBase& from, bool withServices)
    {
        setConfig(from.getConfig());
        // A null first argument stands for a session without supplementary services. The anywhere
        // and simultaneous-ring controllers are handed on in both cases, so their tabs still
        // appear.
        setCallSettingsControllers(withServices ? from.getSupplementaryServicesController() : nullptr,
            from.getHalcyraAnywhereController(), from.getSimultaneousRingController());
    }
    void moveTo(State state) { setState(state); }
};

// Reads the titles through the model's role in row order, so a comparison with a list checks the
// texts, their number and their order at once.
QStringList titles(const QAbstractItemModel* tabs)
{
    QStringList texts;
    for (int row = 0; row < tabs->rowCount(); ++row)
        texts << tabs->index(row, 0).data(CallSettingsTabDetailList::TabTitleRole).toString();
    return texts;
}

// Listed in row order, from 0 for anywhere to 5 for simultaneous ring. These rows are not the
// numbers showTab() takes: page 3 is row 5 and page 4 is row 2. A tab added or moved here shifts
// the rows expected further down.
const QStringList AllTitles = {"Halcyra Anywhere", "Halcyra Remote Office", "Forward Calls", "Do Not Disturb",
    "Hide Number", "Simultaneous Ring Personal"};

} // namespace

// Most tests go through open(), which signs in, builds the window and wraps its scene, and then
// drive the window by its methods, by mouse and keys, or by events. The tests that need a state
// from before the list of services or before the first page build the window by themselves. What
// the window does on a later turn of the event loop is awaited with the QTRY macros; what must
// hold at once is compared directly.
class TestCallSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this slot by its name and runs it after each test function and after each row
    // of a data-driven one, so no row inherits a window or session from the row before.
    void cleanup();

    void tabDetailAndList();
    // Qt Test pairs a slot ending in _data with the slot of the same name without it, and runs the
    // latter once per row. The two must be renamed together.
    void tabsFollowTheServicesOffered_data();
    void tabsFollowTheServicesOffered();
    void tabsArriveWithTheServicesList();
    void showTabOpensThePageOfItsNumber_data();
    void showTabOpensThePageOfItsNumber();
    void showTabWithoutTabsDoesNothing();
    void windowHasAFixedSize();
    void errorsBecomeTexts_data();
    void errorsBecomeTexts();
    void refusedServicesListShowsTheServersText();
    void oneMessageAtATime();
    void authenticationFailureClosesTheWindowOnOk();
    void otherErrorsLeaveTheWindowOpen();
    void helpTopicIsThePageShown();
    void remoteOfficeNumberAttribute();
    void closesWhenTheSessionSignsOut();
    void closesWhenTheSessionGoes();
    void otherSessionsStatesLeaveItOpen();
    void languageChangeBuildsTheTabsAgain();
    void languageChangeReachesThePagesTexts();
    void errorShownFollowsALanguageChange_data();
    void errorShownFollowsALanguageChange();
    void escapeLeavesTheNumberBeingTypedFirst();
    void pageSignalsReachTheirControllers();
    void keyboardAloneReachesEveryControlOfEachPage_data();
    void keyboardAloneReachesEveryControlOfEachPage();

private:
    // Signs in to an account of this fixture and opens the window over the session, or over a
    // session of its controllers without the supplementary-services one. Waits for its tabs.
    void open(const QByteArray& fixture, bool withServices = true);
    // Takes a QML expression, which may use the ids of the root file, such as "tabList.count".
    QVariant evaluate(const QString& expression) const;
    // A part of the dialog's message box ("popupMessage", "popupOk", ...).
    QQuickItem* inErrorBox(const QString& name) const;
    // Gives an empty string also when the part is not found, so a comparison with an empty text
    // would not prove that the part exists.
    QString errorBoxText(const QString& name) const;
    bool errorBoxShown() const;
    void clickInErrorBox(const QString& name);

    // Not touched by cleanup(): it is made before the other members and outlives them all.
    QML::Style m_Style;
    SimSession m_Sim;
    // Set only when open() is asked to leave out the supplementary services; otherwise the window
    // works on the session of m_Sim itself.
    std::unique_ptr<ControllersSession> m_Controllers;
    // A guarded pointer, because the window deletes itself after closing. It then turns null,
    // which is how the tests see that the window has really gone and was not merely hidden.
    QPointer<CallSettings> m_Window;
    std::unique_ptr<QmlScene> m_Scene;
    // Watches the tab model from outside while a test changes it, and turns a breach of the model
    // rules, such as a wrong row signal, into a test failure.
    std::unique_ptr<QAbstractItemModelTester> m_Tester;
};

void TestCallSettings::cleanup()
{
    // The order goes from user to used: the tester and the scene look into the window, and the
    // window works on the session. Deleting through m_Window does nothing when the window has
    // already deleted itself, and the resets accept members that were never set, so calling this
    // twice is fine.
    m_Tester.reset();
    m_Scene.reset();
    delete m_Window;
    m_Controllers.reset();
    m_Sim.reset();
}

// Returns nothing because the QVERIFY and QTRY macros leave a function with a bare return. The
// fixture is loaded before the sign-in, which reads it.
void TestCallSettings::open(const QByteArray& fixture, bool withServices)
{
    m_Sim.load(fixture);
    m_Sim.signIn(User, QStringLiteral("p"));
    // The session asks for the list of services when it signs in.
    if (auto* services = m_Sim.session->getSupplementaryServicesController())
        QTRY_VERIFY(services->isReady());
    // The wait above is on the signed-in session even when the window gets the reduced one, so in
    // both cases the list of services has settled before the tabs are built.
    SessionManagerBase* session = m_Sim.session.get();
    if (!withServices) {
        m_Controllers = std::make_unique<ControllersSession>(*m_Sim.session, false);
        session = m_Controllers.get();
    }
    m_Window = new CallSettings(session, false, nullptr);
    // Attached after the constructor has built the first tabs, so it checks the model as it then
    // stands and each later change to it.
    m_Tester = std::make_unique<QAbstractItemModelTester>(
        m_Window->tabs(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_Window->showAndActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window));
    m_Scene = std::make_unique<QmlScene>(m_Window.data());
    QVERIFY(m_Scene->root());
}

QVariant TestCallSettings::evaluate(const QString& expression) const
{
    // In the root file's own context, where its ids are.
    QQmlExpression evaluated(qmlContext(m_Scene->root()), m_Scene->root(), expression);
    // An expression that fails gives an invalid value, which reads as 0, false or an empty text
    // and could pass for a real answer. The warning puts the reason in the test log.
    const QVariant value = evaluated.evaluate();
    if (evaluated.hasError())
        qWarning() << evaluated.error().toString();
    return value;
}

QQuickItem* TestCallSettings::inErrorBox(const QString& name) const
{
    // The search starts at the error box, so an item of the same name elsewhere in the dialog is
    // not picked up.
    return SceneItems::named(m_Scene->item(QStringLiteral("errorBox")), name);
}

QString TestCallSettings::errorBoxText(const QString& name) const
{
    QQuickItem* item = inErrorBox(name);
    return item ? item->property("text").toString() : QString();
}

bool TestCallSettings::errorBoxShown() const
{
    return m_Scene->property(QStringLiteral("errorBox"), "shown").toBool();
}

// Clicks through the view at the place where the part is drawn, as a user would, instead of
// calling the button's handler. Something lying over the button would therefore make the test
// fail.
void TestCallSettings::clickInErrorBox(const QString& name)
{
    QQuickItem* item = inErrorBox(name);
    QVERIFY2(item && item->isVisible(), qPrintable(name));
    // Once the box has grown to its place.
    QTRY_COMPARE(inErrorBox(QStringLiteral("popupBox"))->scale(), 1.0);
    // The position is computed after a frame at full size: while the box still grows, its parts
    // are drawn smaller and elsewhere, and the click could miss.
    QVERIFY(m_Scene->waitForFrame());
    QTest::mouseClick(m_Scene->view(), Qt::LeftButton, Qt::NoModifier, m_Scene->viewPos(item));
}

// Tests the two types by themselves, without session or window, so a fault here is told apart from
// one in how the window fills the list.
void TestCallSettings::tabDetailAndList()
{
    CallSettingsTabDetail fresh(nullptr);
    QCOMPARE(fresh.tabTitle(), QString());
    QCOMPARE(fresh.tabType(), CallSettingsTabDetail::HalcyraAnywhereTab);
    QSignalSpy titleChanged(&fresh, &CallSettingsTabDetail::tabTitleChanged);
    QSignalSpy typeChanged(&fresh, &CallSettingsTabDetail::tabTypeChanged);
    // Both values equal those of a fresh detail, so neither setter may signal; the bindings that
    // listen would otherwise run for nothing. Only the real changes further down count, one signal
    // each.
    fresh.setTabType(CallSettingsTabDetail::HalcyraAnywhereTab);
    fresh.setTabTitle(QString());
    QCOMPARE(titleChanged.count() + typeChanged.count(), 0);
    fresh.setTabType(CallSettingsTabDetail::HideNumberTab);
    fresh.setTabTitle(QStringLiteral("Hide Number"));
    QCOMPARE(typeChanged.count(), 1);
    QCOMPARE(titleChanged.count(), 1);

    CallSettingsTabDetailList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QHash<int, QByteArray> roles = list.roleNames();
    // The numbers are written out on purpose: Qt::UserRole is 256, so the roles run from 257. QML
    // reaches the values by the role names, so a renamed role would leave its delegates without
    // data.
    QCOMPARE(roles.value(257), QByteArray("tabTitle"));
    QCOMPARE(roles.value(258), QByteArray("tabType"));
    QCOMPARE(roles.value(259), QByteArray("callSettingsTabObject"));

    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    // Each title is the number of its type. The second tab, do not disturb, is type 3, so row 1
    // must read "3" as its title and 3 as its type.
    for (int type : {CallSettingsTabDetail::CallForwardingTab, CallSettingsTabDetail::DoNotDisturbTab}) {
        auto* tab = new CallSettingsTabDetail(nullptr);
        tab->setTabType(CallSettingsTabDetail::TabType(type));
        tab->setTabTitle(QString::number(type));
        // The list takes the object over: removing its row deletes it, as the end of this test
        // shows.
        list.appendTab(tab);
    }
    QCOMPARE(inserted.count(), 2);
    // Each append reports an inserted row and then one data change for that same row; the second
    // change therefore names row 1.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 1);
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.index(1).data(257).toString(), QStringLiteral("3"));
    QCOMPARE(list.index(1).data(258).toInt(), 3);
    auto* object = list.index(0).data(259).value<CallSettingsTabDetail*>();
    QVERIFY(object);
    QCOMPARE(object->tabType(), CallSettingsTabDetail::CallForwardingTab);
    // With two rows, index(2) lies past the end and comes back invalid. Both this and the plain
    // invalid index must give an empty value, not a read outside the list.
    QVERIFY(!list.data(list.index(2), 257).isValid());
    QVERIFY(!list.data(QModelIndex(), 257).isValid());
    QCOMPARE(list.rowOfType(3), 1);
    // No tab of type 5 was added, and -1 is the answer for a type that is not listed.
    QCOMPARE(list.rowOfType(5), -1);

    // Rows that are not there are not removed.
    QVERIFY(!list.removeRows(1, 2));
    // A request that is partly or wholly out of range is refused as a whole: (1, 2) would need row
    // 2, and row 1 stays too. A count of 0 is refused as well, since it would announce a removal
    // from row 0 to row -1.
    QVERIFY(!list.removeRows(-1, 1));
    QVERIFY(!list.removeRows(0, 0));
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QPointer<CallSettingsTabDetail> gone(object);
    QVERIFY(list.removeRows(0, 1));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.index(0).data(258).toInt(), 3);
    // Waits instead of checking at once, so the object may live on for a turn of the event loop
    // after its row has gone.
    QTRY_VERIFY(!gone);
}

void TestCallSettings::tabsFollowTheServicesOffered_data()
{
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<bool>("withServices");
    QTest::addColumn<QStringList>("expected");

    const QByteArray others = ", 'doNotDisturb': {}, 'hideNumber': {}, 'remoteOffice': {}";
    QTest::newRow("everything offered") << everything() << true << AllTitles;
    // mid(2) drops the leading comma and space, which would otherwise stand first inside the
    // braces. The controller is there but offers none of the four kinds of forwarding, so "Forward
    // Calls" is missing.
    QTest::newRow("no forwarding service") << account(others.mid(2)) << true
                                           << QStringList {"Halcyra Anywhere", "Halcyra Remote Office",
                                                  "Do Not Disturb", "Hide Number", "Simultaneous Ring Personal"};
    // Any one of the four kinds should be enough for the tab; this row and the next try the two
    // that are easiest to forget in such a condition.
    QTest::newRow("forwarding when unreachable alone")
        << account("'forwardNotReachable': {}", false, false) << true << QStringList {"Forward Calls"};
    QTest::newRow("forwarding when unanswered alone") << account("'forwardNoAnswer': {}, 'hideNumber': {}", false,
        true) << true << QStringList {"Forward Calls", "Hide Number", "Simultaneous Ring Personal"};
    // Without a controller the three tabs that depend on it go, yet "Forward Calls" stays. That
    // differs from a controller which is there and offers no forwarding.
    QTest::newRow("no supplementary-services controller")
        << everything() << false << QStringList {"Halcyra Anywhere", "Forward Calls", "Simultaneous Ring Personal"};
    QTest::newRow("nothing offered") << account("", false, false) << true << QStringList {};
    // The account has no "callServices" member at all, in contrast to the empty object of the row
    // above, and here forwarding keeps its tab.
    QTest::newRow("no call settings at all")
        << SimFixtures::oneAccount(SimFixtures::json("'services': ['sip', 'xmpp']")) << true
        << QStringList {"Forward Calls"};
}

void TestCallSettings::tabsFollowTheServicesOffered()
{
    QFETCH(QByteArray, fixture);
    QFETCH(bool, withServices);
    QFETCH(QStringList, expected);
    open(fixture, withServices);
    QCOMPARE(titles(m_Window->tabs()), expected);
    // The flag is a second answer to the same question, so it has to agree with the list in each
    // row: true exactly when "Forward Calls" is absent.
    const bool noForwarding = !expected.contains(QStringLiteral("Forward Calls"));
    QCOMPARE(m_Window->isForwardingUnavailable(), noForwarding);
    // The scene lists the same tabs, each row's detail made by this window.
    QTRY_COMPARE(evaluate(QStringLiteral("tabList.count")).toInt(), expected.size());
    for (int row = 0; row < m_Window->tabs()->rowCount(); ++row)
        QCOMPARE(m_Window->tabs()->tabAt(row)->window(), m_Window.data());
    // The first tab's page shows; with no tab, none does.
    QTRY_COMPARE(evaluate(QStringLiteral("state")).toString().isEmpty(), expected.isEmpty());
    if (!expected.isEmpty())
        QTRY_COMPARE(evaluate(QStringLiteral("tabList.currentIndex")).toInt(), 0);
}

void TestCallSettings::tabsArriveWithTheServicesList()
{
    // The list of services comes only after the window opened: so do their tabs, and the
    // controller's services are marked not fetched for the pages.
    m_Sim.load(everything());
    // Held before the sign-in, because the sign-in itself asks for the list; a later hold could
    // come after the answer.
    m_Sim.service->hold(Request::FetchCallServices);
    m_Sim.signIn(User, QStringLiteral("p"));
    auto* services = m_Sim.session->getSupplementaryServicesController();
    QVERIFY(!services->isReady());
    // Built by hand because open() waits until the list is there. The window is never shown: its
    // model and its signals are enough for this test.
    m_Window = new CallSettings(m_Sim.session.get(), false, nullptr);
    m_Tester = std::make_unique<QAbstractItemModelTester>(
        m_Window->tabs(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Only the two tabs that do not depend on the list are there. "Forward Calls" is absent too,
    // since the controller exists but is not ready. The outer parentheses keep the commas of the
    // braces from splitting the macro's arguments.
    QCOMPARE(titles(m_Window->tabs()), (QStringList {"Halcyra Anywhere", "Simultaneous Ring Personal"}));
    // Set up before the release, so that a signal sent as soon as the list arrives is counted.
    QSignalSpy unblocked(m_Window.data(), &CallSettings::unblockUi);
    m_Sim.service->release(Request::FetchCallServices);
    QTRY_COMPARE(titles(m_Window->tabs()), AllTitles);
    QVERIFY(!unblocked.isEmpty());
}

void TestCallSettings::showTabOpensThePageOfItsNumber_data()
{
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<int>("page");
    // -1: nothing changes.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("pageName");

    // Page numbers and rows are two separate orders. The rows below follow AllTitles, so page 3,
    // simultaneous ring, is found at row 5 and page 4, call forwarding, at row 2.
    QTest::newRow("0 the first page") << everything() << 0 << 0 << "halcyraAnywhere";
    QTest::newRow("1 anywhere") << everything() << 1 << 0 << "halcyraAnywhere";
    QTest::newRow("2 remote office") << everything() << 2 << 1 << "remoteOffice";
    QTest::newRow("3 simultaneous ring") << everything() << 3 << 5 << "simultaneousRingPersonal";
    QTest::newRow("4 call forwarding") << everything() << 4 << 2 << "callForwarding";
    QTest::newRow("5 do not disturb") << everything() << 5 << 3 << "doNotDisturb";
    QTest::newRow("6 hide number") << everything() << 6 << 4 << "hideNumber";
    // 7 is no page number, and the window falls back to the first row. A known number whose tab is
    // missing is another case: there nothing moves, as the last two rows expect.
    QTest::newRow("7 unknown: the first page") << everything() << 7 << 0 << "halcyraAnywhere";
    // This account has three tabs: forwarding at row 0, hide number at row 1 and simultaneous ring
    // at row 2. The same page number now leads to another row, which shows that the row is looked
    // up and not fixed.
    const QByteArray noAnywhere = account(QByteArray(AllForwarding) + ", 'hideNumber': {}", false, true);
    QTest::newRow("0 without anywhere") << noAnywhere << 0 << 0 << "callForwarding";
    QTest::newRow("6 without anywhere") << noAnywhere << 6 << 1 << "hideNumber";
    QTest::newRow("2 without remote office") << noAnywhere << 2 << -1 << "";
    QTest::newRow("1 without anywhere") << noAnywhere << 1 << -1 << "";
}

void TestCallSettings::showTabOpensThePageOfItsNumber()
{
    QFETCH(QByteArray, fixture);
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(QString, pageName);
    open(fixture);
    // Away from the first page first, so that a change shows.
    const int last = m_Window->tabs()->rowCount() - 1;
    // The scene must have made the row before it can be clicked. Both fixtures offer simultaneous
    // ring, which comes last: row 5 of six tabs, or row 2 of three.
    QTRY_COMPARE(evaluate(QStringLiteral("tabList.count")).toInt(), last + 1);
    m_Scene->click(QStringLiteral("tab_%1").arg(last));
    QTRY_COMPARE(m_Window->currentPage(), QStringLiteral("simultaneousRingPersonal"));

    // Created after the click, so what the click itself may signal is not counted.
    QSignalSpy changeTab(m_Window.data(), &CallSettings::changeTab);
    m_Window->showTab(page);
    if (row < 0) {
        QCOMPARE(changeTab.count(), 0);
        QCOMPARE(m_Window->currentPage(), QStringLiteral("simultaneousRingPersonal"));
        return;
    }
    QCOMPARE(changeTab.count(), 1);
    // The signal carries the tab's type first and its row second. The next line checks the type
    // against the model's own tab at that row, so the two cannot drift apart.
    QCOMPARE(changeTab.first().at(1).toInt(), row);
    QCOMPARE(m_Window->tabs()->tabAt(row)->tabType(), changeTab.first().at(0).toInt());
    // Compared without waiting: showTab() has changed the page by the time it returns. Only the
    // visibility of the pages further down may take longer.
    QCOMPARE(m_Window->currentPage(), pageName);
    QCOMPARE(evaluate(QStringLiteral("tabList.currentIndex")).toInt(), row);
    QTRY_VERIFY(m_Scene->item(pageName + QStringLiteral("Page"))->isVisible());
    // When simultaneous ring is itself the page asked for, it has to stay visible, so the check
    // that the old page is hidden does not apply.
    if (pageName != QStringLiteral("simultaneousRingPersonal"))
        QTRY_VERIFY(!m_Scene->item(QStringLiteral("simultaneousRingPersonalPage"))->isVisible());
}

void TestCallSettings::showTabWithoutTabsDoesNothing()
{
    open(account("", false, false));
    QCOMPARE(m_Window->tabs()->rowCount(), 0);
    QSignalSpy changeTab(m_Window.data(), &CallSettings::changeTab);
    // Covers 0 as well, which asks for the first page: with an empty list there is no row 0 to
    // fall back to.
    for (int page = 0; page <= 6; ++page)
        m_Window->showTab(page);
    QCOMPARE(changeTab.count(), 0);
    QCOMPARE(m_Window->currentPage(), QString());
}

void TestCallSettings::windowHasAFixedSize()
{
    open(everything());
    QCOMPARE(m_Window->windowTitle(), QStringLiteral("Call Settings"));
    QVERIFY(!m_Window->resizable());
    QCOMPARE(m_Window->minimumSize(), QSize(625, 450));
    QCOMPARE(m_Window->maximumSize(), QSize(625, 450));
    QCOMPARE(m_Window->size(), QSize(625, 450));
    // Minimum and maximum are equal, so a resize from code is held to the same size, not just one
    // by the user's mouse.
    m_Window->resize(900, 700);
    QCOMPARE(m_Window->size(), QSize(625, 450));
    // The list of tabs is 200 pixels wide, its rows 40 high.
    QCOMPARE(m_Scene->item(QStringLiteral("tabList"))->width(), 200.0);
    QCOMPARE(m_Scene->item(QStringLiteral("tab_0"))->height(), 40.0);
}

void TestCallSettings::errorsBecomeTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A server error is the server's text, a line break and the code. The next row shows that an
    // empty text keeps the line break in front of "Error Code:11".
    QTest::newRow("server error") << int(IvqComponent::ServerError) << 1234 << "Service down"
                                  << "Service down\nError Code:1234";
    QTest::newRow("server error without text") << int(IvqComponent::ServerError) << 11 << ""
                                               << "\nError Code:11";
    // The text "ignored" must not turn up in this row and the two after it: these errors have
    // wording of their own, which wins over the server's, and their code is not shown either.
    QTest::newRow("credentials missing") << int(IvqComponent::CredentialsMissing) << 1 << "ignored"
                                         << "Please set your credentials";
    QTest::newRow("authentication failed") << int(IvqComponent::AuthenticationFailed) << 2 << "ignored"
                                           << "Authentication failed";
    QTest::newRow("network error") << int(IvqComponent::NetworkError) << 12 << "ignored"
                                   << "Network error";
    // No text of the program's own: the server's.
    QTest::newRow("not found") << int(IvqComponent::NotFound) << 10 << "No such location"
                               << "No such location";
    // Neither: never an empty box.
    QTest::newRow("not found without a text") << int(IvqComponent::NotFound) << 404 << ""
                                              << "The entry is no longer on the server.";
    QTest::newRow("no error text at all") << int(IvqComponent::NoError) << 0 << ""
                                          << "The server could not carry out the change.";
}

void TestCallSettings::errorsBecomeTexts()
{
    QFETCH(int, error);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    open(everything());
    QSignalSpy shown(m_Window.data(), &CallSettings::showErrorMessage);
    // Calls the slot directly in place of provoking each failure at the service, so any pair of
    // error and code can be tried. The cast is needed because the test table holds plain numbers.
    m_Window->onFetchFailed(IvqComponent::Error(error), IvqErrorInfo(code, text));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.first().first().toString(), expected);
    // The user reads it in the dialog's box, as plain text.
    QTRY_VERIFY(errorBoxShown());
    QCOMPARE(errorBoxText(QStringLiteral("popupTitle")), QStringLiteral("Server Error"));
    QCOMPARE(errorBoxText(QStringLiteral("popupMessage")), expected);
    // Plain text matters because part of the message comes from the server: markup in it is shown
    // as characters and not rendered.
    QCOMPARE(inErrorBox(QStringLiteral("popupMessage"))->property("textFormat").toInt(), int(Qt::PlainText));
    // There is nothing to choose, only something to acknowledge, so the box offers no second
    // button.
    QVERIFY(!inErrorBox(QStringLiteral("popupCancel"))->isVisible());
}

void TestCallSettings::refusedServicesListShowsTheServersText()
{
    // The list fails at sign-in, and again when the window asks for it.
    m_Sim.load(everything());
    // Each call makes one request fail, so it is set once before the sign-in and again before the
    // window is built. The markup in the text is there to show that it reaches the box unchanged.
    m_Sim.service->failNext(Request::FetchCallServices, RequestError(RequestError::Refused, "Service <b>down</b>"));
    m_Sim.signIn(User, QStringLiteral("p"));
    auto* services = m_Sim.session->getSupplementaryServicesController();
    QTRY_COMPARE(m_Sim.service->requests(Request::FetchCallServices).size(), 1);
    QVERIFY(!services->isReady());
    m_Sim.service->failNext(Request::FetchCallServices, RequestError(RequestError::Refused, "Service <b>down</b>"));
    m_Window = new CallSettings(m_Sim.session.get(), false, nullptr);
    m_Window->showAndActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window));
    m_Scene = std::make_unique<QmlScene>(m_Window.data());
    // Two requests in all: the one of the sign-in and the one the window makes because the
    // controller was not ready.
    QTRY_COMPARE(m_Sim.service->requests(Request::FetchCallServices).size(), 2);
    // The refusal arrives as a server error, so the text gets the code line, with the numeric
    // value of RequestError::Refused as its code.
    const QString expected = QStringLiteral("Service <b>down</b>\nError Code:%1").arg(int(RequestError::Refused));
    QTRY_COMPARE(errorBoxText(QStringLiteral("popupMessage")), expected);
    QVERIFY(errorBoxShown());
}

void TestCallSettings::oneMessageAtATime()
{
    open(everything());
    m_Window->onFetchFailed(IvqComponent::NetworkError, IvqErrorInfo());
    QTRY_VERIFY(errorBoxShown());
    // Sent while the first message is still up; it must not replace what the user is reading.
    m_Window->onFetchFailed(IvqComponent::ServerError, IvqErrorInfo(5, QStringLiteral("second")));
    QCOMPARE(errorBoxText(QStringLiteral("popupMessage")), QStringLiteral("Network error"));
    // Once the first is acknowledged, the next one shows.
    clickInErrorBox(QStringLiteral("popupOk"));
    // The box closes and stays closed, which shows that the second error was dropped and not
    // queued. That is why the test has to send it again to see it.
    QTRY_VERIFY(!errorBoxShown());
    m_Window->onFetchFailed(IvqComponent::ServerError, IvqErrorInfo(5, QStringLiteral("second")));
    QTRY_COMPARE(errorBoxText(QStringLiteral("popupMessage")), QStringLiteral("second\nError Code:5"));
}

void TestCallSettings::authenticationFailureClosesTheWindowOnOk()
{
    open(everything());
    m_Window->onFetchFailed(IvqComponent::AuthenticationFailed, IvqErrorInfo(2, QString()));
    QTRY_VERIFY(errorBoxShown());
    // The overlay dims the dialog without its wait animation while the box asks.
    QVERIFY(m_Scene->item(QStringLiteral("blockingOverlay"))->isVisible());
    QVERIFY(!m_Scene->property(QStringLiteral("blockingOverlay"), "wheelVisible").toBool());
    // The failure alone does not close the window: the user gets to read the reason first, and the
    // click on OK is what ends it.
    QVERIFY(m_Window->isVisible());
    clickInErrorBox(QStringLiteral("popupOk"));
    QTRY_VERIFY(!m_Window);
}

void TestCallSettings::otherErrorsLeaveTheWindowOpen()
{
    open(everything());
    // Checked before the error, so that the overlay's disappearance at the end is a return to the
    // normal state and not a coincidence.
    QVERIFY(!m_Scene->item(QStringLiteral("blockingOverlay"))->isVisible());
    m_Window->onFetchFailed(IvqComponent::NetworkError, IvqErrorInfo());
    QTRY_VERIFY(errorBoxShown());
    clickInErrorBox(QStringLiteral("popupOk"));
    QTRY_VERIFY(!errorBoxShown());
    QTRY_VERIFY(!m_Scene->item(QStringLiteral("blockingOverlay"))->isVisible());
    QVERIFY(m_Window && m_Window->isVisible());
}

void TestCallSettings::helpTopicIsThePageShown()
{
    m_Sim.load(everything());
    m_Sim.signIn(User, QStringLiteral("p"));
    QTRY_VERIFY(m_Sim.session->getSupplementaryServicesController()->isReady());
    // Built without open(), which shows the window and with it the first page; the empty topic can
    // be seen only before that.
    m_Window = new CallSettings(m_Sim.session.get(), false, nullptr);
    // No page has shown yet.
    QCOMPARE(m_Window->helpContext(), QString());
    m_Window->showAndActivate();
    QTRY_COMPARE(m_Window->helpContext(), QStringLiteral("halcyraAnywhere"));
    // The topic follows showTab() at once, so it is compared without waiting, while the first page
    // above arrives only some time after showing.
    m_Window->showTab(4);
    QCOMPARE(m_Window->helpContext(), QStringLiteral("callForwarding"));
    m_Window->showTab(5);
    QCOMPARE(m_Window->helpContext(), QStringLiteral("doNotDisturb"));
}

void TestCallSettings::remoteOfficeNumberAttribute()
{
    open(everything());
    QCOMPARE(m_Window->getNumberAttribute(), QStringLiteral("remoteOfficeNumber"));
    // The same question asked from the QML side, through the "dialog" object the pages use.
    QCOMPARE(evaluate(QStringLiteral("dialog.getNumberAttribute()")).toString(), QStringLiteral("remoteOfficeNumber"));
    // Takes the first window and session down so that open() can start afresh within one test. Qt
    // Test calls cleanup() once more at the end.
    cleanup();
    open(everything(), false);
    QCOMPARE(m_Window->getNumberAttribute(), QString());
}

void TestCallSettings::closesWhenTheSessionSignsOut()
{
    open(everything());
    m_Sim.session->signOut();
    QTRY_VERIFY(!m_Window);
}

void TestCallSettings::closesWhenTheSessionGoes()
{
    open(everything());
    // Shows that the controllers were there to begin with; otherwise the null checks after the
    // session has gone would prove nothing.
    QCOMPARE(
        evaluate(QStringLiteral("root.ssController !== null && root.anywhereController !== null")), QVariant(true));
    // The client deletes a session that failed without signing out: its controllers go with it.
    m_Sim.session.reset();
    // The window outlives its session for a moment, since it closes on a later turn. The checks
    // that follow use just this stretch, in which it must manage without any controller.
    QVERIFY(m_Window);
    // Until the window has gone its scene reads no controller, and nothing reaches one.
    QCOMPARE(evaluate(QStringLiteral("root.ssController === null && root.anywhereController === null "
                                     "&& root.ringController === null")),
        QVariant(true));
    // Rebuilding the tabs now must not touch the deleted controllers. They count as missing, so
    // the result is the forwarding tab alone, as for a session without them.
    m_Window->buildTabs();
    QCOMPARE(titles(m_Window->tabs()), QStringList {"Forward Calls"});
    m_Window->showTab(4);
    QTRY_VERIFY(!m_Window);
}

void TestCallSettings::otherSessionsStatesLeaveItOpen()
{
    open(everything());
    // Another session object holding the very same controllers: the window has to tell sessions
    // apart by the object itself, not by what they offer.
    ControllersSession other(*m_Sim.session, true);
    m_Window->sessionStateChange(&other, SessionManagerBase::SigningOut);
    m_Window->sessionStateChange(m_Sim.session.get(), SessionManagerBase::ConnectionLost);
    m_Window->sessionStateChange(m_Sim.session.get(), SessionManagerBase::SignedIn);
    // Gives a close that was wrongly put off to a later turn the chance to happen before the
    // window is checked.
    QCoreApplication::processEvents();
    QVERIFY(m_Window && m_Window->isVisible());
    // Its own session's sign-out closes it on the next turn, not while the session tells.
    m_Window->sessionStateChange(m_Sim.session.get(), SessionManagerBase::SigningOut);
    QVERIFY(m_Window && m_Window->isVisible());
    QTRY_VERIFY(!m_Window);
}

void TestCallSettings::languageChangeBuildsTheTabsAgain()
{
    open(everything());
    // One signal for the whole rebuild means the old rows go in a single step and not one at a
    // time.
    QSignalSpy reset(m_Window->tabs(), &QAbstractItemModel::rowsRemoved);
    m_Window->showTab(5);
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers the event before it returns, so the rebuilt model can be compared at
    // once. The scene catches up later and is waited for.
    QCoreApplication::sendEvent(m_Window, &change);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(titles(m_Window->tabs()), AllTitles);
    // The page shown stays, its row selected again.
    QTRY_COMPARE(evaluate(QStringLiteral("tabList.count")).toInt(), AllTitles.size());
    QTRY_COMPARE(evaluate(QStringLiteral("tabList.currentIndex")).toInt(), 3);
    QCOMPARE(m_Window->currentPage(), QStringLiteral("doNotDisturb"));
}

// A language chosen while the window is open: the pages' texts follow it, not only the tabs'.
void TestCallSettings::languageChangeReachesThePagesTexts()
{
    open(everything());
    QCOMPARE(
        m_Scene->property(QStringLiteral("forwardAlways"), "label").toString(), QStringLiteral("Always forward: "));
    const QString alertAll = QStringLiteral("Alert all enabled locations for Click-To-Dial");
    QCOMPARE(m_Scene->property(QStringLiteral("alertAllBox"), "label").toString(), alertAll);
    // This translator puts the texts of one context between "<" and ">", which makes a
    // retranslated text recognisable without a real language file. For qsTr() the context is the
    // name of the QML file, so two pages need two translators.
    MarkingTranslator forwarding("Forwarding");
    MarkingTranslator anywhere("HalcyraAnywhere");
    QCoreApplication::installTranslator(&forwarding);
    QCoreApplication::installTranslator(&anywhere);
    QTRY_COMPARE(
        m_Scene->property(QStringLiteral("forwardAlways"), "label").toString(), QStringLiteral("<Always forward: >"));
    // No wait is needed here: both translators were installed before the wait above began, and the
    // first page's text has already changed.
    QCOMPARE(m_Scene->property(QStringLiteral("alertAllBox"), "label").toString(), "<" + alertAll + ">");
    QCoreApplication::removeTranslator(&forwarding);
    QCoreApplication::removeTranslator(&anywhere);
    // Removing a translator is a language change too, and the text has to come back unmarked.
    QTRY_COMPARE(
        m_Scene->property(QStringLiteral("forwardAlways"), "label").toString(), QStringLiteral("Always forward: "));
}

void TestCallSettings::errorShownFollowsALanguageChange_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QString>("text");

    // The two rows differ in where the wording comes from: one text belongs to the string helper's
    // context, the other to the window's own. Each row marks only that context, so the message has
    // to be worded again from its true source.
    QTest::newRow("platform's text") << int(IvqComponent::NetworkError) << "" << QByteArray("Utils::StringHelper")
                                     << "Network error";
    QTest::newRow("window's own text") << int(IvqComponent::NotFound) << "" << QByteArray("QML::CallSettings")
                                       << "The entry is no longer on the server.";
}

// A language chosen while the box is open: the error on screen is worded in it, and a second error
// that came meanwhile does not take the first one's place.
void TestCallSettings::errorShownFollowsALanguageChange()
{
    QFETCH(int, error);
    QFETCH(QString, serverText);
    QFETCH(QByteArray, context);
    QFETCH(QString, text);
    open(everything());
    m_Window->onFetchFailed(IvqComponent::Error(error), IvqErrorInfo(7, serverText));
    QTRY_VERIFY(errorBoxShown());
    QCOMPARE(errorBoxText(QStringLiteral("popupMessage")), text);
    // Comes while the box is open and is dropped. Had the window remembered it as the latest
    // error, the language change below would put "second" on screen in place of the first text.
    m_Window->onFetchFailed(IvqComponent::ServerError, IvqErrorInfo(5, QStringLiteral("second")));
    MarkingTranslator marking(context.constData());
    QCoreApplication::installTranslator(&marking);
    QTRY_COMPARE(errorBoxText(QStringLiteral("popupMessage")), "<" + text + ">");
    QCoreApplication::removeTranslator(&marking);
    QTRY_COMPARE(errorBoxText(QStringLiteral("popupMessage")), text);
    QVERIFY(errorBoxShown());
    // Once acknowledged, the next error shown is the one a change words again.
    clickInErrorBox(QStringLiteral("popupOk"));
    QTRY_VERIFY(!errorBoxShown());
    // "third" and not "second", so that a leftover of the dropped error could not pass for this
    // one.
    m_Window->onFetchFailed(IvqComponent::ServerError, IvqErrorInfo(5, QStringLiteral("third")));
    QTRY_VERIFY(errorBoxShown());
    // The server's text has no translation, so the box reads the same before and after the change.
    // The signal is the only sign that the message was worded again.
    QSignalSpy retold(m_Window.data(), &CallSettings::errorMessageRetold);
    QCoreApplication::installTranslator(&marking);
    // wait() notices only signals sent after it is called, so this relies on the window retelling
    // the error on a later turn, not inside installTranslator().
    QVERIFY(retold.wait());
    QCOMPARE(retold.last().first().toString(), QStringLiteral("third\nError Code:5"));
    QCOMPARE(errorBoxText(QStringLiteral("popupMessage")), QStringLiteral("third\nError Code:5"));
    QCoreApplication::removeTranslator(&marking);
}

// Escape while a number is typed leaves the field, keeping the number and its editor; the next
// Escape closes the window.
void TestCallSettings::escapeLeavesTheNumberBeingTypedFirst()
{
    open(everything());
    m_Window->showTab(4);
    QTRY_COMPARE(m_Window->currentPage(), QStringLiteral("callForwarding"));
    QQuickItem* busy = m_Scene->item(QStringLiteral("forwardBusy"));
    QVERIFY(busy);
    // Searched for within the row of forwardBusy, so that a button or field of the same name in
    // another row is not taken.
    QQuickItem* edit = SceneItems::named(busy, QStringLiteral("editButton"));
    // The button may appear before it can be used, and a click on it while disabled would do
    // nothing.
    QTRY_VERIFY(edit->isVisible() && edit->property("enabled").toBool());
    QVERIFY(m_Scene->waitForFrame());
    QTest::mouseClick(m_Scene->view(), Qt::LeftButton, Qt::NoModifier, m_Scene->viewPos(edit));
    QQuickItem* input = SceneItems::named(busy, QStringLiteral("numberInput"));
    QTRY_VERIFY(input->isVisible());
    input->forceActiveFocus();
    QTRY_VERIFY(input->hasActiveFocus());
    QTest::keyClicks(m_Scene->view(), QStringLiteral("77"));
    // The field may already hold a number, so the test looks only at the end for the typed digits,
    // and keeps the whole text to compare after Escape.
    const QString typed = input->property("text").toString();
    QVERIFY2(typed.endsWith(QLatin1String("77")), qPrintable(typed));

    QTest::keyClick(m_Scene->view(), Qt::Key_Escape);
    // Checked before the pointer is used: had this first Escape closed the window, it might
    // already be null.
    QVERIFY(m_Window);
    QVERIFY(m_Window->isVisible());
    QVERIFY(!input->hasActiveFocus());
    QCOMPARE(input->property("text").toString(), typed);
    QVERIFY(SceneItems::named(busy, QStringLiteral("editForm"))->isVisible());

    QTest::keyClick(m_Scene->view(), Qt::Key_Escape);
    // Closing may also delete the window, so either a null pointer or a hidden window counts as
    // closed.
    QTRY_VERIFY(!m_Window || !m_Window->isVisible());
}

// What the anywhere and simultaneous-ring pages ask through the dialog's signals reaches the
// service through their controllers, once each.
void TestCallSettings::pageSignalsReachTheirControllers()
{
    open(everything());
    // Lets the requests from opening the window finish first. Together with clearing the record
    // below, this makes the later counts start from zero.
    QTRY_COMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
    auto* anywhere = m_Sim.session->getHalcyraAnywhereController();
    QVERIFY(anywhere);
    m_Sim.service->clearRequests();
    QObject* root = m_Scene->root();

    // Invoked by name on the root item, as a page's call would arrive. invokeMethod() returns
    // false when no method has this name and these argument types, so a changed signature fails
    // here and not in the wait below.
    QVERIFY(QMetaObject::invokeMethod(root, "fetchLocationDetails", Q_ARG(int, 0)));
    QTRY_COMPARE(m_Sim.service->requests(Request::FetchAnywhereLocationDetails).size(), 1);
    // The pages speak in rows, the service in ids. The id is taken from the request itself and
    // then mapped back to row 0, so the test does not depend on how the service numbers its
    // locations.
    const int id = m_Sim.service->requests(Request::FetchAnywhereLocationDetails)
                       .first()
                       .payload.value(QStringLiteral("id"))
                       .toInt();
    QCOMPARE(anywhere->rowOfLocation(id), 0);
    QTRY_COMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);

    QVERIFY(QMetaObject::invokeMethod(root, "saveLocation", Q_ARG(int, 0), Q_ARG(bool, false)));
    QTRY_COMPARE(m_Sim.service->requests(Request::SaveAnywhereLocationDetails).size(), 1);
    // Saving row 0 must name the same location as fetching it did.
    QCOMPARE(m_Sim.service->requests(Request::SaveAnywhereLocationDetails)
                 .first()
                 .payload.value(QStringLiteral("id"))
                 .toInt(),
        id);

    QVERIFY(QMetaObject::invokeMethod(root, "addLocation", Q_ARG(QString, QStringLiteral("+49 30 77"))));
    QTRY_COMPARE(m_Sim.service->requests(Request::AddAnywhereLocation).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::AddAnywhereLocation)
                 .first()
                 .payload.value(QStringLiteral("phoneNumber"))
                 .toString(),
        QStringLiteral("+49 30 77"));

    // In spite of the name so close to saveLocation, this one goes to the simultaneous ring. Its
    // request carries the ring's whole list, here the one location of the fixture.
    QVERIFY(QMetaObject::invokeMethod(root, "saveLocations"));
    QTRY_COMPARE(m_Sim.service->requests(Request::SaveSimultaneousRing).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::SaveSimultaneousRing)
                 .first()
                 .payload.value(QStringLiteral("locations"))
                 .toList()
                 .size(),
        1);
    // Counted again once nothing is pending, because a second request sent by mistake could come
    // after the first count had already passed.
    QTRY_COMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
    QCOMPARE(m_Sim.service->requests(Request::AddAnywhereLocation).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::SaveSimultaneousRing).size(), 1);
}

void TestCallSettings::keyboardAloneReachesEveryControlOfEachPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("pageName");
    // These are the page numbers of showTab(), not rows. 0 is left out, since it opens the first
    // page, which row 1 already covers.
    QTest::newRow("anywhere") << 1 << "halcyraAnywhere";
    QTest::newRow("remote office") << 2 << "remoteOffice";
    QTest::newRow("simultaneous ring") << 3 << "simultaneousRingPersonal";
    QTest::newRow("call forwarding") << 4 << "callForwarding";
    QTest::newRow("do not disturb") << 5 << "doNotDisturb";
    QTest::newRow("hide number") << 6 << "hideNumber";
}

// By keyboard alone: on each page Tab goes round every control the window shows (the page tabs
// and the page's own), each showing it has the keys.
void TestCallSettings::keyboardAloneReachesEveryControlOfEachPage()
{
    QFETCH(int, page);
    QFETCH(QString, pageName);
    open(everything());
    // A page may show or enable further controls as answers arrive, so the walk starts after the
    // last answer.
    QTRY_COMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
    m_Window->showTab(page);
    QTRY_COMPARE(m_Window->currentPage(), pageName);
    QVERIFY(m_Scene->waitForFrame());
    // Keyboard focus needs the active window; without it no control would get the keys and each
    // would look unreachable.
    m_Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Window));
    // The check returns its findings as text, empty when there are none, and that text becomes the
    // failure message.
    const QString faults = KeyboardReach::check(m_Window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

// The test class is declared in a source file and not in a header, so the code that moc generates
// for it has to be included at the end, after the class is known.
ZARN_QML_TEST_MAIN(TestCallSettings)
#include "tst_call_settings.moc"
