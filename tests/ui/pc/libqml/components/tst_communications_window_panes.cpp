// The panes of a communications window over a live service: the strip shows one panel at a time in
// its order and its panels ask the service; the footer follows the call (state text, controls), its
// buttons ask the service and its Park button opens the park panel; keys typed in the window become
// tones; the call card names the party and the call's state, and it and the strip show other
// people's names as plain text.
#include "Providers/factory.h"
#include "libqml/components/communications/communication_window_dialpad.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/notifications_widget.h"
#include "libqml/items/qml_pixmap.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/tab_walk.h"
#include "vorn/actions/action.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/requests/request_channel.h"
#include "vorn/settings/settings.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

const QString User = QStringLiteral("x@example.net");
// Has to stay equal to the number of contact 1 in Contacts: the call card finds Ada's name through
// it, and callAt calls this number when a test names no other.
const QString AdaNumber = QStringLiteral("+49 30 1");
// Has to stay equal to the number of contact 2 in Contacts, as the avatar and Add tests expect it
// to lead to Bo and to id 2.
const QString BoNumber = QStringLiteral("+49 30 2");

// The tests lean on the details here. Ada's name carries bold tags so that a text drawn as markup
// would show; Bo is the only match for "Bo", so his result list has exactly one row; and neither
// contact has a picture, so the call card has to fall back to initials.
const QByteArray Contacts = SimFixtures::json("'contacts': ["
                                              "{'id': 1, 'name': '<b>Ada</b>', 'numbers': {'work': '+49 30 1'}},"
                                              "{'id': 2, 'name': 'Bo', 'numbers': {'work': '+49 30 2'}}]");

// The strip's panels in their order.
const QStringList StripPanels
    = {"answerPanel", "sharePanel", "transferButtonPanel", "transferPanel", "parkPanel", "addParticipantsPanel"};

} // namespace

// The tests follow one path: callAt brings a call to a state, open shows the window on it and
// forgets the requests made so far, then the test works the panes with clicks, keys or the strip's
// own methods and reads back what shows (paneItem, shownStripPanels) and what the service was
// asked (requests). The call has to reach its state before open, or the requests that brought it
// there would be counted as the test's own.
class TestCommunicationsWindowPanes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before everything else, and init and cleanup around each test
    // function and each row of its data, so no row sees the calls or panels of another.
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs the functions by name: the one ending in _data fills a table, and the test
    // then runs once for each row, fetching its columns with QFETCH under the same names and
    // types.
    void stripShowsOnePanelInItsOrder_data();
    void stripShowsOnePanelInItsOrder();
    void answerButtonsAnswer();
    void parkPanelParks_data();
    void parkPanelParks();
    void transferPanelTransfers();
    void stripPanelsByKeyboardAlone();
    void disabledStripButtonPassesTheKeysOn();
    void footerFollowsTheCall_data();
    void footerFollowsTheCall();
    void footerButtonsAsk();
    void footerParkButtonOpensThePanel();
    void keysTypedInTheWindowAreTones();
    void namesArePlainText();
    void callCardNamesThePartyAndTheState();
    void callCardAvatarShowsWhatThereIs_data();
    void callCardAvatarShowsWhatThereIs();
    void addButtonAddsWhoIsChosen_data();
    void addButtonAddsWhoIsChosen();
    void panelAskedForShowsAlone_data();
    void panelAskedForShowsAlone();
    void addPeopleOpensAfreshAfterThePark();

private:
    CommunicationSession* ringingIn(const QString& address);
    CommunicationSession* placed(const QString& address);
    // Brings a call to the step: "ringing in", "ringing out", "connected", "held".
    CommunicationSession* callAt(const QString& step, const QString& address = AdaNumber);
    QML::CommunicationsWindow* open(CommunicationSession* session);
    QQuickItem* paneItem(const QString& pane, const QString& name) const;
    QStringList shownStripPanels() const;
    // Gives the requests of one kind in the order the service got them, counted from the
    // clearRequests in open. A request reaches the service with a delay, so the tests wait for the
    // size before they take first() or last().
    QList<Request> requests(Request::Kind kind) const { return m_Rig->sim.service->requests(kind); }
    void click(const QString& pane, const QString& name);
    Vorn::Controllers::CommsSessionController* controller() const { return m_Rig->controller(); }
    // The far side of the calls: through it a test makes a call ring in or lets the called party
    // pick up, which the window's own buttons can't do.
    Vorn::Sim::CallsDomain& calls() const { return m_Rig->calls(); }

    // Declared before m_Rig and held by value, so it is there before the first rig is built and is
    // destroyed after the last one.
    QML::Style m_Style;
    // Null outside a test: init builds it and cleanup drops it, so the helpers, which use it
    // unchecked, may run only between the two.
    std::unique_ptr<CommsWindowRig> m_Rig;
};

void TestCommunicationsWindowPanes::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    // Lets QSignalSpy store the session pointer that addParticipant carries;
    // addButtonAddsWhoIsChosen reads it back out of a QVariant.
    qRegisterMetaType<CommunicationSession*>();
    // Has to come before the first window, since a QML file that imports these types can only load
    // once they are registered.
    QML::registerQmlTypes();
}

void TestCommunicationsWindowPanes::init()
{
    m_Rig = std::make_unique<CommsWindowRig>();
    // The contacts come with the sign-in, before any call is made, so the party of each call can
    // be matched with them.
    m_Rig->signIn(SimFixtures::oneAccount(Contacts));
}

void TestCommunicationsWindowPanes::cleanup()
{
    // Takes the rig down as soon as the test is over, also after a failed one. Left to the next
    // init, the last rig would live on until the test object itself is destroyed.
    m_Rig.reset();
}

CommunicationSession* TestCommunicationsWindowPanes::ringingIn(const QString& address)
{
    // The simulated service starts the call, and the client hears of it only through the event
    // loop; hence the wait for the session. The tests check the result for null.
    return m_Rig->waitForSession(calls().ringIn(User, address));
}

CommunicationSession* TestCommunicationsWindowPanes::placed(const QString& address)
{
    return m_Rig->place(address);
}

// Climbs from state to state and stops at the one asked for: "held" is placed, connected and then
// put on hold. Returns null when a state isn't reached in time. A step it doesn't know runs
// through to the end and gives a held call, so a misspelt name in a data row doesn't fail here.
CommunicationSession* TestCommunicationsWindowPanes::callAt(const QString& step, const QString& address)
{
    // The only step with an incoming call. The others start from a call placed by the user, so
    // "connected" is an outgoing call that was picked up.
    if (step == QLatin1String("ringing in"))
        return ringingIn(address);
    CommunicationSession* session = placed(address);
    // A placed call rings out until connectCall below, so there is nothing more to do for this
    // step. A null session leaves here too, before it is used.
    if (!session || step == QLatin1String("ringing out"))
        return session;
    // The called party picks up at the service; the session learns of it later, so its state is
    // polled while events run.
    calls().connectCall(User, session->getId());
    if (!QTest::qWaitFor([session] { return session->callState() == CallBasePtr::InACall; }))
        return nullptr;
    if (step == QLatin1String("connected"))
        return session;
    // Hold is asked for from the client's side, through the call itself, unlike the pick-up above,
    // which comes from the service.
    session->getCall()->hold();
    return QTest::qWaitFor([session] { return session->callState() == CallBasePtr::OnHold; }) ? session : nullptr;
}

// Shows the window on the session and returns it once it is on screen and quiet, or null when
// either takes too long. Everything a test counts with requests starts from here.
QML::CommunicationsWindow* TestCommunicationsWindowPanes::open(CommunicationSession* session)
{
    m_Rig->open(session);
    // The same size for each test, so the panes are laid out alike whenever positions and heights
    // are read from them.
    m_Rig->window->resize(640, 480);
    m_Rig->window->showAndActivate();
    if (!QTest::qWaitForWindowExposed(m_Rig->window.data()))
        return nullptr;
    // Waits until the requests still under way are answered. Cleared earlier, the list could still
    // gain one that belongs to the setting up of the call or the window.
    if (!QTest::qWaitFor([this] { return m_Rig->sim.session->getRequestChannel()->pendingCount() == 0; }))
        return nullptr;
    // From now on only the test's own doings are counted. footerButtonsAsk relies on it: it
    // expects no StartCall at the end, although its call was placed just before.
    m_Rig->sim.service->clearRequests();
    return m_Rig->window;
}

// Returns null when the pane is no QQuickWidget, has no root yet or holds no such item, so tests
// can poll it while the QML loads. An empty name gives the pane's root, which namesArePlainText
// uses to search the whole strip.
QQuickItem* TestCommunicationsWindowPanes::paneItem(const QString& pane, const QString& name) const
{
    auto* view = qobject_cast<QQuickWidget*>(m_Rig->window->pane(pane));
    if (!view || !view->rootObject())
        return nullptr;
    // "panel/name" looks for the name inside the panel only.
    QQuickItem* scope = view->rootObject();
    // Each part narrows the search to what the part before it found.
    // "transferPanel/selectionSearchField" finds the transfer panel first and then the field
    // within it; the panel for adding people has a field of the same name, so the bare name would
    // not say which is meant.
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        scope = SceneItems::named(scope, part);
        if (!scope)
            return nullptr;
    }
    return scope;
}

// Lists the panels in the order of StripPanels, whatever order they opened in. Two panels showing
// at once give a list of two, so comparing with a list of one also proves that no other panel
// shows. A panel that isn't found counts as not shown.
QStringList TestCommunicationsWindowPanes::shownStripPanels() const
{
    QStringList shown;
    for (const QString& panel : StripPanels) {
        QQuickItem* item = paneItem(QStringLiteral("NotificationsWidget"), panel);
        // An item's isVisible is false also when a parent is hidden, so a panel inside a hidden
        // parent isn't counted.
        if (item && item->isVisible())
            shown << panel;
    }
    return shown;
}

// Clicks the middle of an item as the mouse would, so whatever lies on top there gets the click.
// The checks return from this function only: after a failed one the calling test runs on, already
// marked as failed.
void TestCommunicationsWindowPanes::click(const QString& pane, const QString& name)
{
    auto* view = qobject_cast<QQuickWidget*>(m_Rig->window->pane(pane));
    QQuickItem* item = paneItem(pane, name);
    QVERIFY2(view && item, qPrintable(name));
    QVERIFY2(item->isVisible(), qPrintable(name));
    // The view's scene begins at the widget's top left corner, so scene coordinates serve as
    // widget coordinates. An item of 80 by 30 at (100, 20) is clicked at (140, 35).
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
}

void TestCommunicationsWindowPanes::stripShowsOnePanelInItsOrder_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("open");
    // When true, a connected call to Bo is made first and tied to the shown one as its transfer
    // partner.
    QTest::addColumn<bool>("consultation");
    // The one panel expected; empty means that the strip itself has to be hidden.
    QTest::addColumn<QString>("panel");

    const QStringList none;
    QTest::newRow("ringing in") << "ringing in" << none << false << "answerPanel";
    // All three input panels are switched on here, and the answer panel still has to win. The rows
    // below drop the winner each time to show who comes next: transfer, then park, then add.
    QTest::newRow("ringing in before open panels")
        << "ringing in" << QStringList {"transfer", "park", "add"} << false << "answerPanel";
    QTest::newRow("connected, nothing open") << "connected" << none << false << "";
    QTest::newRow("transfer before park and add")
        << "connected" << QStringList {"transfer", "park", "add"} << false << "transferPanel";
    QTest::newRow("park before add") << "connected" << QStringList {"park", "add"} << false << "parkPanel";
    QTest::newRow("add alone") << "connected" << QStringList {"add"} << false << "addParticipantsPanel";
    QTest::newRow("held, park") << "held" << QStringList {"park"} << false << "parkPanel";
    QTest::newRow("consultation's transfer button") << "connected" << none << true << "transferButtonPanel";
    // A consultation puts the transfer button ahead even of panels that are switched on.
    QTest::newRow("transfer button before the panels")
        << "connected" << QStringList {"transfer", "park"} << true << "transferButtonPanel";
}

void TestCommunicationsWindowPanes::stripShowsOnePanelInItsOrder()
{
    QFETCH(QString, step);
    QFETCH(QStringList, open);
    QFETCH(bool, consultation);
    QFETCH(QString, panel);

    // Made before the call under test, and null in the rows without a consultation, which then
    // skip the tying below.
    CommunicationSession* first = consultation ? callAt(QStringLiteral("connected"), BoNumber) : nullptr;
    CommunicationSession* session = callAt(step);
    QVERIFY(session);
    if (first) {
        // Each session is told of the other, with the flag set on one side only; the window opens
        // on the session that gets true.
        first->setCallTransferAssociatedSession(session, false);
        session->setCallTransferAssociatedSession(first, true);
    }
    // Spelled with this because the fetched column named open hides the method.
    QVERIFY(this->open(session));
    auto* strip = qobject_cast<QML::NotificationsWidget*>(m_Rig->window->pane(QStringLiteral("NotificationsWidget")));
    QVERIFY(strip);
    // The flags are set directly, not through the Triggered methods, as asking for a panel
    // replaces the one already open (see panelAskedForShowsAlone) and several couldn't be on
    // together.
    strip->setCallTransferVisible(open.contains(QLatin1String("transfer")));
    strip->setCallParkVisible(open.contains(QLatin1String("park")));
    strip->setAddParticipantsVisible(open.contains(QLatin1String("add")));
    // Lets the strip decide again with all flags in place, so the result doesn't hang on the order
    // in which they were set.
    strip->checkIfNeedsToBeVisible();

    QTRY_COMPARE(shownStripPanels(), panel.isEmpty() ? QStringList() : QStringList {panel});
    // With no panel to show, the strip's widget has to be hidden as a whole and not remain as an
    // empty bar.
    QCOMPARE(strip->isVisible(), !panel.isEmpty());
}

void TestCommunicationsWindowPanes::answerButtonsAnswer()
{
    CommunicationSession* session = callAt(QStringLiteral("ringing in"));
    QVERIFY(session);
    QVERIFY(open(session));
    QTRY_COMPARE(shownStripPanels(), QStringList {"answerPanel"});
    QCOMPARE(paneItem(QStringLiteral("NotificationsWidget"), QStringLiteral("answerAudio"))
                 ->property("label")
                 .value<QObject*>()
                 ->property("text")
                 .toString(),
        QStringLiteral("Audio"));
    // Goes through the mouse and not through a method of the strip, so the button's wiring to the
    // service is tested as well.
    click(QStringLiteral("NotificationsWidget"), QStringLiteral("answerAudio"));
    QTRY_COMPARE(requests(Request::AnswerCall).size(), 1);
    QCOMPARE(requests(Request::AnswerCall).first().payload.value("session").toInt(), session->getId());
    QCOMPARE(requests(Request::AnswerCall).first().payload.value("media").toString(), QStringLiteral("audio"));
    // Once answered the strip has nothing to show.
    QTRY_COMPARE(session->callState(), int(CallBasePtr::InACall));
    // The panel leaves because the call's state changed; nothing in the test closes it.
    QTRY_VERIFY(shownStripPanels().isEmpty());
}

void TestCommunicationsWindowPanes::parkPanelParks_data()
{
    QTest::addColumn<QString>("typed");
    // What the request should carry. Empty stands for parking at the user's own extension.
    QTest::addColumn<QString>("extension");

    QTest::newRow("own extension") << ""
                                   << "";
    QTest::newRow("typed extension") << "4711"
                                     << "4711";
    // The keys are typed one by one and the field refuses the letter: "4", then "a" dropped, then
    // "7" leaves "47".
    QTest::newRow("letters are no extension") << "4a7"
                                              << "47";
}

void TestCommunicationsWindowPanes::parkPanelParks()
{
    QFETCH(QString, typed);
    QFETCH(QString, extension);

    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    QVERIFY(open(session));
    auto* strip = qobject_cast<QML::NotificationsWidget*>(m_Rig->window->pane(QStringLiteral("NotificationsWidget")));
    strip->callParkTriggered();
    QTRY_COMPARE(shownStripPanels(), QStringList {"parkPanel"});
    // With nothing typed the field isn't touched, so the panel parks with the choice it opens
    // with.
    if (!typed.isEmpty()) {
        // Key presses go to the item that has the focus, so the field is clicked first.
        click(QStringLiteral("NotificationsWidget"), QStringLiteral("parkExtensionField"));
        QTest::keyClicks(strip, typed);
    }
    click(QStringLiteral("NotificationsWidget"), QStringLiteral("parkButton"));
    QTRY_COMPARE(requests(Request::ParkCall).size(), 1);
    const Request park = requests(Request::ParkCall).first();
    QCOMPARE(park.payload.value("session").toInt(), session->getId());
    QCOMPARE(park.payload.value("extension").toString(), extension);
    // No wait here: by the time the service has the request, the panel must already have closed
    // itself.
    QVERIFY(!strip->callParkVisible());
}

void TestCommunicationsWindowPanes::transferPanelTransfers()
{
    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    QVERIFY(open(session));
    auto* strip = qobject_cast<QML::NotificationsWidget*>(m_Rig->window->pane(QStringLiteral("NotificationsWidget")));
    strip->transferCallTriggered();
    QTRY_COMPARE(shownStripPanels(), QStringList {"transferPanel"});
    QCOMPARE(strip->height(), QML::NotificationsWidget::ContactPanelHeight);
    // The number box is as tall as its text needs, and inside the strip.
    QQuickItem* numbers = paneItem(
        QStringLiteral("NotificationsWidget"), QStringLiteral("transferPanel/commWindowNumberSelectorCombo"));
    QVERIFY(numbers);
    // A box lower than its implicit height would cut off its text; the message gives both heights
    // when it fails.
    QVERIFY2(numbers->height() >= numbers->implicitHeight(),
        qPrintable(QStringLiteral("%1 < %2").arg(numbers->height()).arg(numbers->implicitHeight())));
    // Takes the lower edge of the box in the strip's coordinates; beyond the panel's height it
    // would be cut off.
    QVERIFY(numbers->mapToScene(QPointF(0, numbers->height())).y() <= QML::NotificationsWidget::ContactPanelHeight);
    // The panel opens with the keys in its field: the user types the target at once.
    m_Rig->window->activateWindow();
    // An item has active focus only while its window is the active one, so the focus check below
    // would fail without this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_Rig->window));
    QTRY_VERIFY(paneItem(QStringLiteral("NotificationsWidget"), QStringLiteral("transferPanel/selectionSearchField"))
                    ->hasActiveFocus());
    // Typed without clicking the field first; the text can arrive only if the panel gave the field
    // the focus by itself.
    QTest::keyClicks(strip, QStringLiteral("+49 30 9"));
    // No contact has that number, so no result list stands in the way: Return transfers to the text.
    QVERIFY(!paneItem(QStringLiteral("NotificationsWidget"), QStringLiteral("transferPanel"))
                 ->property("item")
                 .value<QQuickItem*>()
                 ->property("listOpen")
                 .toBool());
    QTest::keyClick(strip, Qt::Key_Return);
    QTRY_COMPARE(requests(Request::TransferCall).size(), 1);
    // Looks for the number among all values of the payload, so the test doesn't depend on the key
    // it is sent under.
    QVERIFY(requests(Request::TransferCall).first().payload.values().contains(QStringLiteral("+49 30 9")));
    // The transfer keeps what was typed while the service answers.
    QCOMPARE(paneItem(QStringLiteral("NotificationsWidget"), QStringLiteral("transferPanel/selectionSearchField"))
                 ->property("text")
                 .toString(),
        QStringLiteral("+49 30 9"));
}

// The strip's panels by keyboard alone: Tab reaches each control of the park panel in the order
// they stand, each framed while it has the keys, Space chooses and parks, and Escape closes the park
// and transfer panels as their [Cancel] does.
void TestCommunicationsWindowPanes::stripPanelsByKeyboardAlone()
{
    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    QVERIFY(open(session));
    auto* strip = qobject_cast<QML::NotificationsWidget*>(m_Rig->window->pane(QStringLiteral("NotificationsWidget")));
    strip->callParkTriggered();
    QTRY_COMPARE(shownStripPanels(), QStringList {"parkPanel"});
    m_Rig->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Rig->window));
    // Looks the control up anew at each use, within the park panel only.
    const auto item = [this](const QString& name) {
        return paneItem(QStringLiteral("NotificationsWidget"), QStringLiteral("parkPanel/") + name);
    };
    // Presses Tab until the target has the keys and tells whether it got there; no press is made
    // if it already has them. The limit of 40 turns a target that Tab can't reach into a failed
    // check instead of an endless loop. Each press goes to the widget that has the focus at that
    // moment, since Tab can move from one pane's widget to another, and to the window if no widget
    // has it.
    const auto tabTo = [this](QQuickItem* target) {
        for (int press = 0; press < 40 && TabWalk::current().item != target; ++press)
            QTest::keyClick(
                QApplication::focusWidget() ? QApplication::focusWidget() : m_Rig->window.data(), Qt::Key_Tab);
        return TabWalk::current().item == target;
    };
    // A control without a frame item counts as not framed.
    const auto framed = [](QQuickItem* control) {
        QQuickItem* frame = SceneItems::named(control, QStringLiteral("keyFocusFrame"));
        return frame && frame->isVisible();
    };
    const QStringList controls {"parkOwnRadio", "parkOtherRadio", "parkExtensionField", "parkButton"};
    // Gathers the stops that Tab makes through the whole window, of which the park panel's
    // controls are only a part.
    const QList<TabWalk::Stop> stops = TabWalk::walk(m_Rig->window);
    QList<QQuickItem*> met;
    for (const TabWalk::Stop& stop : stops)
        met << stop.item.data();
    const QString walked = TabWalk::names(stops).join(QLatin1Char(' '));
    // Starting at -1 also catches a control that was never reached: indexOf then gives -1, which
    // isn't greater. Stops at 3, 4, 6 and 7 pass, as other stops may lie between the four, while
    // 3, 5, 4 fails at the third.
    int last = -1;
    for (const QString& name : controls) {
        const int at = met.indexOf(item(name));
        QVERIFY2(at > last, qPrintable(name + QStringLiteral(" out of order in ") + walked));
        last = at;
    }

    // Escape closes the panel as its [Cancel] does.
    QVERIFY(tabTo(item(QStringLiteral("parkOwnRadio"))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!strip->callParkVisible());
    // The panel's Escape, not the window's, which closes it.
    QVERIFY(m_Rig->window->isVisible());

    // The add-participants panel (the transfer panel's kind): Escape closes it, what was typed and
    // all.
    strip->addParticipantsTriggered();
    QTRY_COMPARE(shownStripPanels(), QStringList {"addParticipantsPanel"});
    const QString addField = QStringLiteral("addParticipantsPanel/selectionSearchField");
    // Typing before the field has the focus would send the keys elsewhere, so the test waits for
    // it first.
    QTRY_VERIFY(paneItem(QStringLiteral("NotificationsWidget"), addField)->hasActiveFocus());
    QTest::keyClicks(strip, QStringLiteral("+49 30 9"));
    QCOMPARE(paneItem(QStringLiteral("NotificationsWidget"), addField)->property("text").toString(),
        QStringLiteral("+49 30 9"));
    // One Escape is enough: no contact has this number, so no result list is open to take the key
    // first, as it does in disabledStripButtonPassesTheKeysOn.
    QTest::keyClick(strip, Qt::Key_Escape);
    QTRY_VERIFY(!strip->addParticipantsVisible());
    QVERIFY(m_Rig->window->isVisible());
    // The field can still be read while its panel is hidden; it has to be emptied on closing, or
    // the text would be back when the panel next opens.
    QCOMPARE(paneItem(QStringLiteral("NotificationsWidget"), addField)->property("text").toString(), QString());

    // The own extension, chosen by Space; passing the extension field on the way to Park leaves
    // the choice.
    strip->callParkTriggered();
    QTRY_COMPARE(shownStripPanels(), QStringList {"parkPanel"});
    QVERIFY(tabTo(item(QStringLiteral("parkOwnRadio"))));
    QVERIFY(framed(item(QStringLiteral("parkOwnRadio"))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(item(QStringLiteral("parkOwnRadio"))->property("selected").toBool());
    QVERIFY(tabTo(item(QStringLiteral("parkButton"))));
    QVERIFY(framed(item(QStringLiteral("parkButton"))));
    // Only the control with the keys may be framed, so the frame has to leave the radio when Tab
    // moves on.
    QVERIFY(!framed(item(QStringLiteral("parkOwnRadio"))));
    QVERIFY(item(QStringLiteral("parkOwnRadio"))->property("selected").toBool());

    // Back to the other extension: Space on its radio puts the keys in its field, and Return on
    // Park parks there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // Two steps back in all: the first goes from parkButton to parkExtensionField, this one on to
    // parkOtherRadio.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(TabWalk::current().item.data(), item(QStringLiteral("parkOtherRadio")));
    QVERIFY(framed(item(QStringLiteral("parkOtherRadio"))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY(item(QStringLiteral("parkExtensionField"))->hasActiveFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4711"));
    // Choosing one radio has to clear the other; with both chosen it would be unclear where the
    // call is parked.
    QVERIFY(!item(QStringLiteral("parkOwnRadio"))->property("selected").toBool());
    QVERIFY(tabTo(item(QStringLiteral("parkButton"))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Exactly one request in the whole test: neither the Escape nor the Space presses before may
    // have parked the call.
    QTRY_COMPARE(requests(Request::ParkCall).size(), 1);
    QCOMPARE(requests(Request::ParkCall).first().payload.value("extension").toString(), QStringLiteral("4711"));
}

// Add, holding the keys, disabled when the field is emptied: the keys go back to the field (and stay
// there when Add is enabled again), and Add is no Tab stop while it is disabled.
void TestCommunicationsWindowPanes::disabledStripButtonPassesTheKeysOn()
{
    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    QVERIFY(open(session));
    auto* strip = qobject_cast<QML::NotificationsWidget*>(m_Rig->window->pane(QStringLiteral("NotificationsWidget")));
    QVERIFY(strip);
    m_Rig->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Rig->window));
    strip->addParticipantsTriggered();
    QTRY_COMPARE(shownStripPanels(), QStringList {"addParticipantsPanel"});
    // Field and button are looked up once and kept, as the panel stays open for the rest of the
    // test.
    QQuickItem* field
        = paneItem(QStringLiteral("NotificationsWidget"), QStringLiteral("addParticipantsPanel/selectionSearchField"));
    QQuickItem* add
        = paneItem(QStringLiteral("NotificationsWidget"), QStringLiteral("addParticipantsPanel/selectionFirstButton"));
    QVERIFY(field && add);
    QTRY_VERIFY(field->hasActiveFocus());
    // Return in the field with the result list open and no row picked gives Add the keys.
    QTest::keyClicks(strip, QStringLiteral("Bo"));
    // The list must be there before Return is pressed, because Return does something else when no
    // list is open: in the transfer panel it transfers to the typed text.
    QTRY_VERIFY(
        paneItem(QStringLiteral("NotificationsWidget"), QStringLiteral("addParticipantsPanel/selectionResult_0")));
    QTest::keyClick(strip, Qt::Key_Return);
    QTRY_VERIFY(add->hasActiveFocus());
    QVERIFY(add->property("enabled").toBool());
    // Noted while Add is enabled, so that the same check after the field is emptied shows a real
    // change.
    QVERIFY(add->activeFocusOnTab());

    // Emptied by setting the property and not by keys: clicking or typing in the field would move
    // the focus there, and the test would no longer show that Add hands it over.
    field->setProperty("text", QString());
    // These checks don't wait: enabling, focus and Tab stop all have to be settled once the text
    // has changed, so that no key press in between is lost.
    QVERIFY(!add->property("enabled").toBool());
    QVERIFY(!add->hasActiveFocus());
    QVERIFY(field->hasActiveFocus());
    QVERIFY(!add->activeFocusOnTab());
    // Typing goes on in the field; Add, enabled again once the list is closed, leaves the keys there.
    QTest::keyClicks(strip, QStringLiteral("Bo"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("Bo"));
    QTRY_VERIFY(
        paneItem(QStringLiteral("NotificationsWidget"), QStringLiteral("addParticipantsPanel/selectionResult_0")));
    // This Escape closes the result list only; the panel stays open and Add becomes available for
    // the typed text.
    QTest::keyClick(strip, Qt::Key_Escape);
    QTRY_VERIFY(add->property("enabled").toBool());
    QVERIFY(field->hasActiveFocus());
    QVERIFY(!add->hasActiveFocus());
}

void TestCommunicationsWindowPanes::footerFollowsTheCall_data()
{
    QTest::addColumn<QString>("step");
    // What the call information reads (a pattern: a connected call shows its running time).
    QTest::addColumn<QString>("info");
    // Muting is offered only during a connected call; held and ringing calls have it disabled.
    QTest::addColumn<bool>("muteEnabled");

    QTest::newRow("ringing out") << "ringing out"
                                 << "^Calling$" << false;
    QTest::newRow("ringing in") << "ringing in"
                                << "^Incoming Call$" << false;
    // Matches 00:00 to 00:09, so the text has to be read within ten seconds of the call being
    // connected.
    QTest::newRow("connected") << "connected"
                               << "^00:0\\d$" << true;
    // A held call shows its state in place of the running time.
    QTest::newRow("held") << "held"
                          << "^On Hold$" << false;
}

void TestCommunicationsWindowPanes::footerFollowsTheCall()
{
    QFETCH(QString, step);
    QFETCH(QString, info);
    QFETCH(bool, muteEnabled);

    CommunicationSession* session = callAt(step);
    QVERIFY(session);
    QVERIFY(open(session));
    const QString footer = QStringLiteral("Footer");
    QTRY_VERIFY(paneItem(footer, QStringLiteral("callInfoText")));
    QVERIFY(paneItem(footer, QStringLiteral("callInfo"))->isVisible());
    // Read once and kept, because the running time may move on between the check and the message.
    const QString shown = paneItem(footer, QStringLiteral("callInfoText"))->property("text").toString();
    QVERIFY2(QRegularExpression(info).match(shown).hasMatch(), qPrintable(shown));
    QCOMPARE(paneItem(footer, QStringLiteral("muteButton"))->property("enabled").toBool(), muteEnabled);
    QVERIFY(paneItem(footer, QStringLiteral("dialpadButton"))->isVisible());
    QVERIFY(paneItem(footer, QStringLiteral("optionsButton"))->isVisible());
}

void TestCommunicationsWindowPanes::footerButtonsAsk()
{
    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    QVERIFY(open(session));
    const QString footer = QStringLiteral("Footer");
    QTRY_VERIFY(paneItem(footer, QStringLiteral("muteButton")));
    click(footer, QStringLiteral("muteButton"));
    QTRY_COMPARE(requests(Request::MuteCall).size(), 1);
    QCOMPARE(requests(Request::MuteCall).first().payload.value("muted").toBool(), true);
    // The second click asks for the opposite of the current state, so the test first waits until
    // the mute has come back from the service and shows on the button.
    QTRY_VERIFY(session->getCall()->isMicrophoneMuted());
    QTRY_VERIFY(paneItem(footer, QStringLiteral("muteButton"))->property("active").toBool());
    click(footer, QStringLiteral("muteButton"));
    // The count includes the first click, so this second request is the one that last() gives.
    QTRY_COMPARE(requests(Request::MuteCall).size(), 2);
    QCOMPARE(requests(Request::MuteCall).last().payload.value("muted").toBool(), false);

    // The lit Call button hangs up.
    const QString callButton = QStringLiteral("footerAction%1").arg(int(Vorn::Actions::Action::Call));
    QTRY_VERIFY(paneItem(footer, callButton));
    QVERIFY(paneItem(footer, callButton)->property("active").toBool());
    click(footer, callButton);
    QTRY_COMPARE(requests(Request::EndCall).size(), 1);
    // The same button stands for calling, so this makes sure that the click ended the call and
    // didn't place another.
    QCOMPARE(requests(Request::StartCall).size(), 0);
}

// The footer's Park button is labelled and opens the park panel, which parks the call.
void TestCommunicationsWindowPanes::footerParkButtonOpensThePanel()
{
    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    QVERIFY(open(session));
    const QString footer = QStringLiteral("Footer");
    // The footer names its buttons by the number of their action, so the name is built from the
    // enumeration and not written out.
    const QString parkButton = QStringLiteral("footerAction%1").arg(int(Vorn::Actions::Action::CallPark));
    QTRY_VERIFY(paneItem(footer, parkButton));
    QCOMPARE(paneItem(footer, parkButton)->property("label").value<QObject*>()->property("text").toString(),
        QStringLiteral("Park"));
    // With the strip empty beforehand, the panel below can only come from the click.
    QVERIFY(shownStripPanels().isEmpty());
    click(footer, parkButton);
    QTRY_COMPARE(shownStripPanels(), QStringList {"parkPanel"});
    // No extension is typed, so only the session is checked below; parkPanelParks covers the
    // extensions.
    click(QStringLiteral("NotificationsWidget"), QStringLiteral("parkButton"));
    QTRY_COMPARE(requests(Request::ParkCall).size(), 1);
    QCOMPARE(requests(Request::ParkCall).first().payload.value("session").toInt(), session->getId());
}

void TestCommunicationsWindowPanes::keysTypedInTheWindowAreTones()
{
    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    QVERIFY(open(session));
    // With the dialpad hidden, the keys have to be handled by the window itself, without the pad's
    // buttons.
    QVERIFY(!m_Rig->window->dialpadVisible());
    QTest::keyClick(m_Rig->window.data(), Qt::Key_5);
    QTest::keyClick(m_Rig->window.data(), Qt::Key_NumberSign);
    // Both tones are awaited together; each key is its own request, and the order of the two has
    // to be that of the typing.
    QTRY_COMPARE(requests(Request::SendDtmf).size(), 2);
    QCOMPARE(requests(Request::SendDtmf).at(0).payload.value("digits").toString(), QStringLiteral("5"));
    QCOMPARE(requests(Request::SendDtmf).at(1).payload.value("digits").toString(), QStringLiteral("#"));
}

void TestCommunicationsWindowPanes::namesArePlainText()
{
    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    QVERIFY(open(session));
    auto* strip = qobject_cast<QML::NotificationsWidget*>(m_Rig->window->pane(QStringLiteral("NotificationsWidget")));
    strip->addParticipantsTriggered();
    QTRY_COMPARE(shownStripPanels(), QStringList {"addParticipantsPanel"});
    // The contact list offers "<b>Ada</b>"; choosing her shows her name as typed, never as markup.
    click(QStringLiteral("NotificationsWidget"), QStringLiteral("addParticipantsPanel/selectionSearchField"));
    QTest::keyClicks(strip, QStringLiteral("Ada"));
    QTRY_VERIFY(
        paneItem(QStringLiteral("NotificationsWidget"), QStringLiteral("addParticipantsPanel/selectionResult_0")));
    QList<QQuickItem*> texts;
    // Gathers the items of the whole strip, not only those of the panel, so a name shown anywhere
    // in it is checked.
    SceneItems::collect(paneItem(QStringLiteral("NotificationsWidget"), QString()), &texts);
    // Counts the matches, as the loop would also pass if the name weren't shown at all.
    int names = 0;
    for (QQuickItem* text : texts) {
        if (text->property("text").toString() == QLatin1String("<b>Ada</b>")) {
            ++names;
            QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        }
    }
    QVERIFY(names >= 1);
    // Down to her row, then Return chooses it.
    int row = -1;
    // Finds Ada's row by the contact behind it and not by a set position, so the order of the list
    // doesn't matter.
    for (int index = 0; index < 3 && row < 0; ++index) {
        QQuickItem* result = paneItem(QStringLiteral("NotificationsWidget"),
            QStringLiteral("addParticipantsPanel/selectionResult_%1").arg(index));
        auto* contact = result ? result->property("contact").value<QObject*>() : nullptr;
        if (contact && contact->property("uiName").toString() == QLatin1String("<b>Ada</b>"))
            row = index;
    }
    QVERIFY(row >= 0);
    // No row is picked when the list opens, so the first Down goes to row 0: row 0 takes one
    // press, row 1 takes two.
    for (int step = 0; step <= row; ++step)
        QTest::keyClick(strip, Qt::Key_Down);
    QTest::keyClick(strip, Qt::Key_Return);
    // The field takes over the chosen name with its tags as ordinary characters; markup would have
    // lost them.
    QTRY_COMPARE(
        paneItem(QStringLiteral("NotificationsWidget"), QStringLiteral("addParticipantsPanel/selectionSearchField"))
            ->property("text")
            .toString(),
        QStringLiteral("<b>Ada</b>"));
    // These two are checked by their format alone, whatever they show at the moment.
    for (const char* name : {"callStatusText", "callLocationText"})
        QCOMPARE(paneItem(QStringLiteral("CallWidget"), QLatin1String(name))->property("textFormat").toInt(),
            int(Qt::PlainText));
}

// The audio call's card says whom the call is with and what it is doing.
void TestCommunicationsWindowPanes::callCardNamesThePartyAndTheState()
{
    CommunicationSession* session = callAt(QStringLiteral("ringing out"));
    QVERIFY(session);
    QVERIFY(open(session));
    const QString card = QStringLiteral("CallWidget");
    QTRY_VERIFY(paneItem(card, QStringLiteral("callPartyName")));
    // Name and state are looked up once and used through all the states below, so the card has to
    // update its texts in place.
    QQuickItem* name = paneItem(card, QStringLiteral("callPartyName"));
    QQuickItem* state = paneItem(card, QStringLiteral("callStateText"));
    QVERIFY(state);
    QCOMPARE(name->property("text").toString(), QStringLiteral("<b>Ada</b>"));
    QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));
    // Visible alone would not do: an item can be visible and still have no width for its text.
    QVERIFY(name->isVisible() && name->width() > 0);
    QCOMPARE(state->property("text").toString(), QStringLiteral("Calling"));

    // From here on nothing is clicked; the card has to follow the call by itself, first when the
    // other side picks up and then when the call is held.
    calls().connectCall(User, session->getId());
    QTRY_COMPARE(state->property("text").toString(), QStringLiteral("Call Active"));
    session->getCall()->hold();
    QTRY_COMPARE(state->property("text").toString(), QStringLiteral("On Hold"));
}

void TestCommunicationsWindowPanes::callCardAvatarShowsWhatThereIs_data()
{
    QTest::addColumn<QString>("address");
    // The initials shown; empty for no avatar frame at all.
    QTest::addColumn<QString>("initials");

    QTest::newRow("a contact without a picture") << BoNumber << "B";
    QTest::newRow("a number outside the list") << "+49 30 9"
                                               << "";
    // What Pull Call from the application's menu calls.
    QTest::newRow("the call pull code") << "*11"
                                        << "";
}

// The call card's avatar: the party's initials where there is no picture; where there are no initials
// either (a number, a service code) no empty frame.
void TestCommunicationsWindowPanes::callCardAvatarShowsWhatThereIs()
{
    QFETCH(QString, address);
    QFETCH(QString, initials);

    CommunicationSession* session = callAt(QStringLiteral("ringing out"), address);
    QVERIFY(session);
    QVERIFY(open(session));
    const QString card = QStringLiteral("CallWidget");
    QTRY_VERIFY(paneItem(card, QStringLiteral("callPartyName")));
    // Waits for the party to be filled in. Before that the frame might be missing only because
    // nothing has arrived yet, and the rows without initials would pass for the wrong reason.
    QTRY_VERIFY(!paneItem(card, QStringLiteral("callPartyName"))->property("text").toString().isEmpty());
    QQuickItem* frame = paneItem(card, QStringLiteral("callAvatar"));
    QVERIFY(frame);
    QTRY_COMPARE(frame->isVisible(), !initials.isEmpty());
    // Without a frame there are no initials to look at, so the rows with a number or a code end
    // here.
    if (initials.isEmpty())
        return;
    QQuickItem* avatar = paneItem(card, QStringLiteral("callAvatarInitials"));
    QVERIFY(avatar);
    // Passes the avatar's fallback name through the function that makes initials: "Bo" gives "B".
    QCOMPARE(QML::QmlPixmap::initials(avatar->property("fallbackName").toString()), initials);
    QCOMPARE(avatar->size(), QSizeF(50, 50));
}

void TestCommunicationsWindowPanes::addButtonAddsWhoIsChosen_data()
{
    QTest::addColumn<QString>("typed");
    // Rows down the result list to the one chosen; -1 chooses none.
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("number");
    // The id that goes out with the number; -1 stands for a number without a contact.
    QTest::addColumn<int>("contactId");

    // One press of Down reaches Bo, the only match; he is added by his number and his id 2.
    QTest::newRow("a contact from the list") << "Bo" << 1 << BoNumber << 2;
    QTest::newRow("a typed number") << "+49 30 9" << -1 << "+49 30 9" << -1;
}

// The strip's Add button, clicked as the user would, adds the contact chosen (at its number) or the
// number typed to the call.
void TestCommunicationsWindowPanes::addButtonAddsWhoIsChosen()
{
    QFETCH(QString, typed);
    QFETCH(int, downs);
    QFETCH(QString, number);
    QFETCH(int, contactId);

    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    QVERIFY(open(session));
    auto* strip = qobject_cast<QML::NotificationsWidget*>(m_Rig->window->pane(QStringLiteral("NotificationsWidget")));
    QVERIFY(strip);
    strip->addParticipantsTriggered();
    QTRY_COMPARE(shownStripPanels(), QStringList {"addParticipantsPanel"});
    const QString field = QStringLiteral("addParticipantsPanel/selectionSearchField");
    const QString add = QStringLiteral("addParticipantsPanel/selectionFirstButton");
    QCOMPARE(paneItem(QStringLiteral("NotificationsWidget"), add)->property("text").toString(), QStringLiteral("Add"));
    click(QStringLiteral("NotificationsWidget"), field);
    QTest::keyClicks(strip, typed);
    QTRY_COMPARE(paneItem(QStringLiteral("NotificationsWidget"), field)->property("text").toString(), typed);
    // Rows count from 0 and presses from 1, so for one press the test waits for selectionResult_0.
    // With -1 the list is left alone and the typed text itself is added.
    if (downs >= 0) {
        QTRY_VERIFY(paneItem(QStringLiteral("NotificationsWidget"),
            QStringLiteral("addParticipantsPanel/selectionResult_%1").arg(downs - 1)));
        for (int step = 0; step < downs; ++step)
            QTest::keyClick(strip, Qt::Key_Down);
        QTest::keyClick(strip, Qt::Key_Return);
    }
    // Add is enabled only once there is someone to add; a click before that would do nothing.
    QTRY_VERIFY(paneItem(QStringLiteral("NotificationsWidget"), add)->property("enabled").toBool());

    // Set up right before the click, so it records only what the click causes and nothing from the
    // choosing.
    QSignalSpy adding(m_Rig->window.data(), &QML::CommunicationsWindow::addParticipant);
    click(QStringLiteral("NotificationsWidget"), add);
    QTRY_COMPARE(adding.count(), 1);
    // The signal carries the session first, then the number and then the contact's id.
    QCOMPARE(adding.at(0).at(0).value<CommunicationSession*>(), session);
    QCOMPARE(adding.at(0).at(1).toString(), number);
    QCOMPARE(adding.at(0).at(2).toInt(), contactId);
}

void TestCommunicationsWindowPanes::panelAskedForShowsAlone_data()
{
    // The panel open first, the one asked for next (by its menu action or footer button).
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("next");

    // Add ranks last in the strip's fixed order, yet it has to replace a panel that ranks higher,
    // as the panel asked for last wins. The rows where park or add follows transfer test the same.
    QTest::newRow("add people over park") << "parkPanel"
                                          << "addParticipantsPanel";
    QTest::newRow("park over add people") << "addParticipantsPanel"
                                          << "parkPanel";
    QTest::newRow("add people over transfer") << "transferPanel"
                                              << "addParticipantsPanel";
    QTest::newRow("park over transfer") << "transferPanel"
                                        << "parkPanel";
    // Transfer would win by rank anyway; what this row adds is that park doesn't come back when
    // transfer is closed.
    QTest::newRow("transfer over park") << "parkPanel"
                                        << "transferPanel";
}

// The strip shows one input panel at a time: the one asked for shows at once, in place of one
// already open, and closing it leaves no panel behind it to come back unasked.
void TestCommunicationsWindowPanes::panelAskedForShowsAlone()
{
    QFETCH(QString, first);
    QFETCH(QString, next);

    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    QVERIFY(open(session));
    auto* strip = qobject_cast<QML::NotificationsWidget*>(m_Rig->window->pane(QStringLiteral("NotificationsWidget")));
    QVERIFY(strip);
    // The method that asks for each panel, kept by panel name so that a row can pick it with the
    // same text that shownStripPanels reports.
    const QHash<QString, void (QML::NotificationsWidget::*)()> ask {
        {QStringLiteral("transferPanel"), &QML::NotificationsWidget::transferCallTriggered},
        {QStringLiteral("parkPanel"), &QML::NotificationsWidget::callParkTriggered},
        {QStringLiteral("addParticipantsPanel"), &QML::NotificationsWidget::addParticipantsTriggered}};
    // The property behind each panel, used to close it by name in the same way.
    const QHash<QString, const char*> flag {{QStringLiteral("transferPanel"), "callTransferVisible"},
        {QStringLiteral("parkPanel"), "callParkVisible"},
        {QStringLiteral("addParticipantsPanel"), "addParticipantsVisible"}};

    (strip->*ask.value(first))();
    QTRY_COMPARE(shownStripPanels(), QStringList {first});
    (strip->*ask.value(next))();
    QTRY_COMPARE(shownStripPanels(), QStringList {next});
    // Closed as its [Cancel] closes it.
    strip->setProperty(flag.value(next), false);
    // If asking for the second panel had merely covered the first, the first would show again now
    // and the strip would stay visible.
    QTRY_VERIFY(!strip->isVisible());
    QCOMPARE(shownStripPanels(), QStringList());
}

// Add people typed into, then the footer's Park button and the park panel given up: Add people opens
// again empty, and what the user types opens its result list.
void TestCommunicationsWindowPanes::addPeopleOpensAfreshAfterThePark()
{
    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    QVERIFY(open(session));
    auto* strip = qobject_cast<QML::NotificationsWidget*>(m_Rig->window->pane(QStringLiteral("NotificationsWidget")));
    QVERIFY(strip);
    const QString pane = QStringLiteral("NotificationsWidget");
    const QString field = QStringLiteral("addParticipantsPanel/selectionSearchField");
    // True only when the list is visible with exactly one row and that row is visible too. One is
    // right for "Bo"; a list left empty or still filled from elsewhere doesn't pass.
    const auto listShows = [this, &pane] {
        QQuickItem* list = paneItem(pane, QStringLiteral("addParticipantsPanel/selectionResults"));
        QQuickItem* row = paneItem(pane, QStringLiteral("addParticipantsPanel/selectionResult_0"));
        return list && list->isVisible() && list->property("count").toInt() == 1 && row && row->isVisible();
    };
    m_Rig->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Rig->window));

    strip->addParticipantsTriggered();
    QTRY_COMPARE(shownStripPanels(), QStringList {"addParticipantsPanel"});
    QTRY_VERIFY(paneItem(pane, field)->hasActiveFocus());
    QTest::keyClicks(strip, QStringLiteral("Bo"));
    // The list is left open on purpose when Park is clicked, so the panel is taken away in the
    // middle of a search.
    QTRY_VERIFY(listShows());

    click(QStringLiteral("Footer"), QStringLiteral("footerAction%1").arg(int(Vorn::Actions::Action::CallPark)));
    QTRY_COMPARE(shownStripPanels(), QStringList {"parkPanel"});
    // Given up as its [Cancel] does.
    strip->setCallParkVisible(false);
    QTRY_COMPARE(shownStripPanels(), QStringList());

    strip->addParticipantsTriggered();
    QTRY_COMPARE(shownStripPanels(), QStringList {"addParticipantsPanel"});
    QTRY_VERIFY(paneItem(pane, field)->hasActiveFocus());
    // The "Bo" typed before has to be gone, though the panel was replaced and not closed by its
    // own button.
    QCOMPARE(paneItem(pane, field)->property("text").toString(), QString());
    // Nobody is chosen in the fresh panel, so Add has to wait for new input.
    QVERIFY(!paneItem(pane, QStringLiteral("addParticipantsPanel/selectionFirstButton"))->property("enabled").toBool());
    // The same text as before, which the list has to treat as new: it must open again even though
    // it was open for "Bo" when the panel went away.
    QTest::keyClicks(strip, QStringLiteral("Bo"));
    QTRY_VERIFY(listShows());
}

// Makes the application object, runs the tests and returns the number of failures. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestCommunicationsWindowPanes)
#include "tst_communications_window_panes.moc"
