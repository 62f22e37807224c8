// The notification strip of a communications window, built alone in a plain host window over a
// live service: whether it shows and how high it is for each call state and open panel, the
// consultation's "Transfer" flag, the window brought forward for a call waiting for an answer, and
// the panels closing when the call ends.
#include "libqml/components/communications/notifications_widget.h"
#include "libqml/utils/style.h"
#include "support/comms_sessions.h"
#include "support/qml_test_main.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/service.h"

#include <QPointer>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <memory>

using QML::NotificationsWidget;
using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

// The account the fixture signs in. The service calls below name it too, so a call rings or
// connects for the same user whose session list the tests read.
const QString User = QStringLiteral("x@example.net");
// Two numbers, so that a test can hold two calls with different parties: callAt() dials the first
// unless told otherwise, and the second serves the waiting call and the consultation.
const QByteArray Contacts = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada', 'numbers': {'work': '+49 30 1'}},"
                                              "{'id': 2, 'name': 'Bo', 'numbers': {'work': '+49 30 2'}}]");

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each row
// gets its own sign-in, host window and strip. A test brings a call to a state with callAt(), puts
// a strip on its session with makeStrip(), then changes flags or the call and reads the strip's
// visibility, height and signals.
class TestNotificationsWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void onePanelAtATimeInItsOrder_data();
    void onePanelAtATimeInItsOrder();
    void panelWritesSignalOnlyChanges();
    void triggersOpenAPanelAndAskForALayout();
    void closingAPanelFallsBackToTheNext();
    void callWaitingBringsTheWindowForward();
    void hiddenWindowShowsNoStrip();
    void consultationShowsTheTransferButton_data();
    void consultationShowsTheTransferButton();
    void endedCallClosesEveryPanel();
    void goneSessionChangesNothing();

private:
    // Rings on the service side, then looks the session up by what ringIn() returned; callers
    // check the result for null.
    CommunicationSession* ringingIn(const QString& address);
    CommunicationSession* placed(const QString& address);
    // Brings the session's call to the named step: "ringing in", "ringing out", "connected", "held".
    CommunicationSession* callAt(const QString& step, const QString& address = QStringLiteral("+49 30 1"));
    // Runs the event loop until the session reports the state; false if the wait times out, which
    // callAt() turns into a null session.
    bool waitForState(CommunicationSession* session, int state);
    void makeStrip(CommunicationSession* session);
    Vorn::Controllers::CommsSessionController* controller() const { return m_Sim.session->getCommsSessionController(); }
    Vorn::Sim::CallsDomain& calls() const { return m_Sim.service->calls(); }

    // Not used by name in the tests. As the first member it is constructed before the others and
    // destroyed after them.
    QML::Style m_Style;
    SimSession m_Sim;
    std::unique_ptr<QWidget> m_Host;
    // Does not own the strip: the host window is its parent and deletes it, after which this
    // pointer reads null.
    QPointer<NotificationsWidget> m_Strip;
};

void TestNotificationsWidget::init()
{
    // The account and its contacts are loaded before the sign-in, and the host is built last, so a
    // strip can only be made over a signed-in service.
    m_Sim.load(SimFixtures::oneAccount(Contacts));
    m_Sim.signIn(User, QStringLiteral("p"));
    m_Host = std::make_unique<QWidget>();
    m_Host->resize(480, 400);
}

void TestNotificationsWidget::cleanup()
{
    // The host goes first and takes its strips along, while the sessions they were built on still
    // exist; resetting the service first would turn that order round.
    m_Host.reset();
    m_Sim.reset();
}

CommunicationSession* TestNotificationsWidget::ringingIn(const QString& address)
{
    return listedSession(controller(), calls().ringIn(User, address));
}

CommunicationSession* TestNotificationsWidget::placed(const QString& address)
{
    // The count before the request is what reveals the new session, since the list may already
    // hold a call: with one call listed, the wait ends at two.
    const int before = controller()->commsList().size();
    controller()->getRequestChannel()->send(Request::StartCall,
        {{QStringLiteral("addresses"), QStringList {address}}, {QStringLiteral("media"), QStringLiteral("audio")}},
        controller(), nullptr, nullptr);
    if (!QTest::qWaitFor([&] { return controller()->commsList().size() > before; }))
        return nullptr;
    // Relies on a new session being added at the end of the list.
    return controller()->commsList().last();
}

bool TestNotificationsWidget::waitForState(CommunicationSession* session, int state)
{
    return QTest::qWaitFor([session, state] { return session->callState() == state; });
}

// The outgoing steps build on each other: "ringing out" is a placed call, "connected" goes on from
// there and "held" from "connected". Null means that some step did not arrive in time. A step name
// that matches none of the first three is treated as "held".
CommunicationSession* TestNotificationsWidget::callAt(const QString& step, const QString& address)
{
    if (step == QLatin1String("ringing in"))
        return ringingIn(address);
    CommunicationSession* session = placed(address);
    // One exit for two cases: a call that could not be placed returns null, and "ringing out"
    // returns the session without waiting for a particular call state.
    if (!session || step == QLatin1String("ringing out"))
        return session;
    // The service connects the call, and the session learns of it through the event loop, hence
    // the wait before going on to hold it.
    calls().connectCall(User, session->getId());
    if (!waitForState(session, CallBasePtr::InACall))
        return nullptr;
    if (step == QLatin1String("connected"))
        return session;
    session->getCall()->hold();
    return waitForState(session, CallBasePtr::OnHold) ? session : nullptr;
}

void TestNotificationsWidget::makeStrip(CommunicationSession* session)
{
    m_Strip = new NotificationsWidget(session, m_Host.get());
}

void TestNotificationsWidget::onePanelAtATimeInItsOrder_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("height");

    // Heights are written as numbers here, while other tests use the widget's constants, so
    // changing a constant fails these rows. A button row is 40, the park panel 110, a contact
    // panel (transfer or add) 115, and a strip with nothing to show keeps 75.
    const QStringList none;
    QTest::newRow("ringing in") << "ringing in" << none << true << 40;
    // An open panel outranks the button row of a ringing call: 110, not 40.
    QTest::newRow("ringing in, park open") << "ringing in" << QStringList {"park"} << true << 110;
    // A hidden strip still has a height, the default 75, so visibility and height are checked
    // separately.
    QTest::newRow("ringing out") << "ringing out" << none << false << 75;
    QTest::newRow("connected") << "connected" << none << false << 75;
    QTest::newRow("connected, transfer open") << "connected" << QStringList {"transfer"} << true << 115;
    QTest::newRow("connected, park open") << "connected" << QStringList {"park"} << true << 110;
    QTest::newRow("connected, add open") << "connected" << QStringList {"add"} << true << 115;
    // Add wins over park: 115, not 110. The next row shows the same for transfer over park.
    // Transfer against add is not covered, as both are 115 high and the height could not tell them
    // apart.
    QTest::newRow("connected, park and add open") << "connected" << QStringList {"park", "add"} << true << 115;
    QTest::newRow("connected, park and transfer open")
        << "connected" << QStringList {"transfer", "park"} << true << 115;
    QTest::newRow("held, park open") << "held" << QStringList {"park"} << true << 110;
    // The same call without a panel hides the strip, so here the open panel alone makes it show.
    QTest::newRow("ringing out, transfer open") << "ringing out" << QStringList {"transfer"} << true << 115;
}

void TestNotificationsWidget::onePanelAtATimeInItsOrder()
{
    QFETCH(QString, step);
    QFETCH(QStringList, open);
    QFETCH(bool, shown);
    QFETCH(int, height);

    CommunicationSession* session = callAt(step);
    QVERIFY(session);
    makeStrip(session);
    // A child widget never counts as visible while its window is hidden, so the host must be on
    // screen before isVisible() can tell anything about the strip.
    m_Host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Host.get()));
    m_Strip->setCallTransferVisible(open.contains(QLatin1String("transfer")));
    m_Strip->setCallParkVisible(open.contains(QLatin1String("park")));
    m_Strip->setAddParticipantsVisible(open.contains(QLatin1String("add")));
    // In rows without panels the three writes above change no flag, so the check is asked for
    // directly.
    m_Strip->checkIfNeedsToBeVisible();

    QCOMPARE(m_Strip->isVisible(), shown);
    QCOMPARE(m_Strip->height(), height);
    // Minimum and maximum both equal the height, which means the height is fixed and a layout can
    // neither stretch nor squeeze the strip.
    QCOMPARE(m_Strip->minimumHeight(), height);
    QCOMPARE(m_Strip->maximumHeight(), height);
    // A call under way keeps the panels that were opened.
    QCOMPARE(m_Strip->callTransferVisible(), open.contains(QLatin1String("transfer")));
    QCOMPARE(m_Strip->callParkVisible(), open.contains(QLatin1String("park")));
    QCOMPARE(m_Strip->addParticipantsVisible(), open.contains(QLatin1String("add")));
    // No session here has an associated first call, so the "Transfer" flag stays off whatever
    // panels are open.
    QVERIFY(!m_Strip->callTransferButtonVisible());
}

void TestNotificationsWidget::panelWritesSignalOnlyChanges()
{
    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    makeStrip(session);
    QSignalSpy park(m_Strip.data(), &NotificationsWidget::callParkVisibleChanged);
    QSignalSpy transfer(m_Strip.data(), &NotificationsWidget::callTransferVisibleChanged);
    QSignalSpy add(m_Strip.data(), &NotificationsWidget::addParticipantsVisibleChanged);
    // The flag starts out false, so writing false is no change and must not signal.
    m_Strip->setCallParkVisible(false);
    QCOMPARE(park.count(), 0);
    m_Strip->setCallParkVisible(true);
    // The repeated write is the point: two writes of true give one signal.
    m_Strip->setCallParkVisible(true);
    QCOMPARE(park.count(), 1);
    // Written by property name instead of the setter. A name the class did not declare would only
    // create a dynamic property, and the signal counts below would stay 0.
    m_Strip->setProperty("callTransferVisible", true);
    m_Strip->setProperty("addParticipantsVisible", true);
    QCOMPARE(transfer.count(), 1);
    QCOMPARE(add.count(), 1);

    // Closed in the order transfer, park, add.
    QStringList order;
    connect(m_Strip.data(), &NotificationsWidget::callTransferVisibleChanged, this, [&] { order << "transfer"; });
    connect(m_Strip.data(), &NotificationsWidget::callParkVisibleChanged, this, [&] { order << "park"; });
    connect(m_Strip.data(), &NotificationsWidget::addParticipantsVisibleChanged, this, [&] { order << "add"; });
    // All three panels are open by now, so each one closed changes its flag and leaves an entry in
    // the list.
    m_Strip->closeContactList();
    QCOMPARE(order, (QStringList {"transfer", "park", "add"}));
}

void TestNotificationsWidget::triggersOpenAPanelAndAskForALayout()
{
    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    makeStrip(session);
    m_Host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Host.get()));
    // The test never calls checkIfNeedsToBeVisible() itself: showing the strip, setting its height
    // and asking for a layout must all follow from the trigger.
    QSignalSpy layout(m_Strip.data(), &NotificationsWidget::resizeWindow);

    m_Strip->callParkTriggered();
    QVERIFY(m_Strip->callParkVisible());
    QVERIFY(m_Strip->isVisible());
    QCOMPARE(m_Strip->height(), NotificationsWidget::ParkPanelHeight);
    // At least one request is enough; the number of layouts per trigger is left open. The spy is
    // cleared before the next triggers so that an earlier request cannot satisfy a later check.
    QVERIFY(layout.count() >= 1);

    // Each panel asked for replaces the one open.
    layout.clear();
    m_Strip->transferCallTriggered();
    QVERIFY(m_Strip->callTransferVisible());
    QVERIFY(!m_Strip->callParkVisible());
    QCOMPARE(m_Strip->height(), NotificationsWidget::ContactPanelHeight);
    QVERIFY(m_Strip->isVisible());
    QVERIFY(layout.count() >= 1);

    layout.clear();
    m_Strip->addParticipantsTriggered();
    QVERIFY(m_Strip->addParticipantsVisible());
    // The flags prove the switch here, since the transfer and add panels have the same height.
    QVERIFY(!m_Strip->callTransferVisible());
    QVERIFY(m_Strip->isVisible());
    QVERIFY(layout.count() >= 1);

    // Going back to park also shows that the strip shrinks again, from 115 to 110.
    m_Strip->callParkTriggered();
    QVERIFY(m_Strip->callParkVisible());
    QVERIFY(!m_Strip->addParticipantsVisible());
    QCOMPARE(m_Strip->height(), NotificationsWidget::ParkPanelHeight);
}

void TestNotificationsWidget::closingAPanelFallsBackToTheNext()
{
    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    makeStrip(session);
    m_Host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Host.get()));
    // Two panels open at once by writes to the flags (a trigger closes the other panels).
    m_Strip->setCallParkVisible(true);
    m_Strip->setAddParticipantsVisible(true);
    QCOMPARE(m_Strip->height(), 115);
    // The strip checks again by itself when a panel closes.
    m_Strip->setAddParticipantsVisible(false);
    // Park was open underneath all along, so closing add takes the height from 115 to 110 and the
    // strip stays up. Closing park as well leaves nothing to show: 75 and hidden.
    QCOMPARE(m_Strip->height(), 110);
    QVERIFY(m_Strip->isVisible());
    m_Strip->setCallParkVisible(false);
    QCOMPARE(m_Strip->height(), 75);
    QVERIFY(!m_Strip->isVisible());
}

void TestNotificationsWidget::callWaitingBringsTheWindowForward()
{
    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    makeStrip(session);
    m_Host->showMinimized();
    // The window system may apply the minimized state later, so it is waited for.
    QTRY_VERIFY(m_Host->isMinimized());
    m_Strip->checkIfNeedsToBeVisible();
    // A connected call without a panel needs no attention, so the check must leave the window
    // minimized.
    QVERIFY(m_Host->isMinimized());

    // A second call rings in the same window's session: here, a new session ringing in.
    CommunicationSession* ringing = ringingIn(QStringLiteral("+49 30 2"));
    QVERIFY(ringing);
    // A second strip on the same host, since a strip belongs to one session; m_Strip stays with
    // the connected call. The host owns this one too.
    auto* strip = new NotificationsWidget(ringing, m_Host.get());
    QSignalSpy layout(strip, &NotificationsWidget::resizeWindow);
    strip->checkIfNeedsToBeVisible();
    // Checked without waiting: the window must be restored by the time the check returns.
    QVERIFY(!m_Host->isMinimized());
    QVERIFY(strip->isVisible());
    QCOMPARE(strip->height(), NotificationsWidget::ButtonRowHeight);
    QCOMPARE(layout.count(), 1);

    // Answered: nothing needs attention any more.
    ringing->getCall()->acceptAudioOnly();
    // No check is called after the answer; the strip has to notice the new call state by itself,
    // hide and go back from 40 to 75.
    QTRY_COMPARE(ringing->callState(), int(CallBasePtr::InACall));
    QTRY_VERIFY(!strip->isVisible());
    QCOMPARE(strip->height(), NotificationsWidget::DefaultHeight);
}

void TestNotificationsWidget::hiddenWindowShowsNoStrip()
{
    CommunicationSession* session = callAt(QStringLiteral("ringing in"));
    QVERIFY(session);
    makeStrip(session);
    m_Strip->checkIfNeedsToBeVisible();
    QVERIFY(!m_Strip->isVisible());
    // Unlike the minimized window above, a window that was never shown is not opened by the check.
    QVERIFY(!m_Host->isVisible());
    // The height is already set while hidden, so the strip has its right size once the window
    // appears.
    QCOMPARE(m_Strip->height(), NotificationsWidget::ButtonRowHeight);

    // The check after the window shows (queued, as the window connects it) shows the strip.
    m_Host->show();
    // Called by name through the event loop, so the method must stay a slot or otherwise
    // invokable; a rename would break this only at run time.
    QMetaObject::invokeMethod(m_Strip.data(), "checkIfNeedsToBeVisible", Qt::QueuedConnection);
    QTRY_VERIFY(m_Strip->isVisible());
}

void TestNotificationsWidget::consultationShowsTheTransferButton_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("buttonShown");

    QTest::newRow("connected") << "connected" << true;
    QTest::newRow("held") << "held" << true;
    // The session is linked to a first call in this row too, but the second party has not
    // answered, so there is nobody to transfer to yet.
    QTest::newRow("ringing out") << "ringing out" << false;
}

void TestNotificationsWidget::consultationShowsTheTransferButton()
{
    QFETCH(QString, step);
    QFETCH(bool, buttonShown);

    CommunicationSession* first = callAt(QStringLiteral("connected"));
    QVERIFY(first);
    CommunicationSession* second = callAt(step, QStringLiteral("+49 30 2"));
    QVERIFY(second);
    // The strip sits on the second session, the one that offers the transfer, not on the first
    // call.
    makeStrip(second);
    m_Host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Host.get()));
    // Set up before the sessions are linked, so that a change of the flag is counted whether the
    // link or the check causes it.
    QSignalSpy flag(m_Strip.data(), &NotificationsWidget::callTransferButtonVisibleChanged);

    // The consultation leg of a transfer: its session takes the call over from the first.
    first->setCallTransferAssociatedSession(second, false);
    second->setCallTransferAssociatedSession(first, true);
    QVERIFY(second->getHasAssociatedFirstCall());
    m_Strip->checkIfNeedsToBeVisible();

    QCOMPARE(m_Strip->callTransferButtonVisible(), buttonShown);
    // One change from false to true, or none at all while the call still rings.
    QCOMPARE(flag.count(), buttonShown ? 1 : 0);
    QCOMPARE(m_Strip->isVisible(), buttonShown);
    QCOMPARE(
        m_Strip->height(), buttonShown ? NotificationsWidget::ButtonRowHeight : NotificationsWidget::DefaultHeight);
}

void TestNotificationsWidget::endedCallClosesEveryPanel()
{
    CommunicationSession* session = callAt(QStringLiteral("connected"));
    QVERIFY(session);
    makeStrip(session);
    m_Host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Host.get()));
    // All three open, by writes to the flags (a trigger closes the other panels).
    m_Strip->setCallTransferVisible(true);
    m_Strip->setCallParkVisible(true);
    m_Strip->setAddParticipantsVisible(true);
    QVERIFY(m_Strip->isVisible());

    session->getCall()->close();
    // Only the first flag is waited for. The plain checks after it require that the other panels
    // have closed in the same go, before the event loop lets this test look again.
    QTRY_VERIFY(!m_Strip->callTransferVisible());
    QVERIFY(!m_Strip->callParkVisible());
    QVERIFY(!m_Strip->addParticipantsVisible());
    QVERIFY(!m_Strip->isVisible());
}

void TestNotificationsWidget::goneSessionChangesNothing()
{
    makeStrip(nullptr);
    m_Host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Host.get()));
    // Taken from the strip as built, because without a session the test only asks that the height
    // does not change.
    const int height = m_Strip->height();
    QSignalSpy layout(m_Strip.data(), &NotificationsWidget::resizeWindow);
    m_Strip->checkIfNeedsToBeVisible();
    QCOMPARE(layout.count(), 0);

    // The panel opens as asked, but without a session the strip neither shows nor changes.
    m_Strip->callParkTriggered();
    QVERIFY(m_Strip->callParkVisible());
    // The trigger still asks for a layout, exactly once, although the check above asked for none.
    QCOMPARE(layout.count(), 1);
    QVERIFY(!m_Strip->isVisible());
    QCOMPARE(m_Strip->height(), height);
    QVERIFY(!m_Strip->callTransferButtonVisible());
}

// The test class is declared in this source file, so its generated moc code has to be included
// below it.
ZARN_QML_TEST_MAIN(TestNotificationsWidget)
#include "tst_notifications_widget.moc"
