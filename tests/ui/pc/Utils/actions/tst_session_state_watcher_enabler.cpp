/*
 * Checks how a watcher turns the state of a session and its sub-sessions into one boolean, and how
 * that boolean reaches an aggregation enabler and from there a QAction. The initial-value test
 * sets up the session first and reads the result from the action; the event test starts from a
 * fully connected session, applies one change at a time and checks a signal spy after each. Kind 2
 * depends on the session's connection alone, while kinds 0 and 1 also depend on the sub-session
 * whose type has the same number. The watcher is given a pointer to the manager, so the manager is
 * declared first and destroyed last.
 */
#include "Utils/actions/session_state_watcher_enabler.h"

#include "Utils/actions/aggregation_enabler.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

using Utils::AggregationEnabler;
using Utils::SessionStateWatcherEnabler;
using Vorn::Sessions::SessionManagerBase;
using Vorn::Sessions::SubSession;

namespace {

// All three are -1 but serve different columns: NoSubSession the state column, None
// Event::emitted, and Reconnection Event::subSession. Reconnection has to differ from the
// sub-session types, or apply() would take a sub-session's event for one of the whole session.
const int NoSubSession = -1;
const int None = -1;
const int Reconnection = -1;

// What the session does next, and what the watcher must emit for it (-1 nothing, 0 false, 1 true).
// subSession Reconnection: value 1 starts reconnection, 0 ends it; otherwise value is the new
// state of the sub-session of that type.
struct Event
{
    int subSession;
    int value;
    int emitted;
};

// A session with the three sub-sessions, all connected.
struct Session
{
    // These states are set before a watcher exists, so a watcher built on this session starts from
    // true and hears none of these changes.
    Session()
    {
        for (SubSession::Type type : {SubSession::SIP, SubSession::XMPP, SubSession::IVQ}) {
            auto* subSession = new SubSession(type, nullptr);
            subSession->setState(SubSession::Connected);
            manager.addSubSession(subSession);
        }
        manager.setConnected(true);
    }

    // Reconnecting is the inverse of connected: {Reconnection, 1, 0} calls setConnected(false),
    // and value 0 calls setConnected(true).
    void apply(const Event& event)
    {
        if (event.subSession == Reconnection)
            manager.setConnected(event.value == 0);
        else
            manager.getSubSession(event.subSession)->setState(SubSession::State(event.value));
    }

    SessionManagerBase manager;
};

} // namespace

// QTest carries column values by metatype, so addColumn() and QFETCH need this type declared. The
// macro specialises a template and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<Event>)

class TestSessionStateWatcherEnabler : public QObject
{
    Q_OBJECT

private slots:
    void initialValue_data();
    void initialValue();
    void events_data();
    void events();
    void bindEnabler();
    void bindNullEnabler();
};

void TestSessionStateWatcherEnabler::initialValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("state"); // of the sub-session of type kind
    QTest::addColumn<bool>("value");

    QTest::newRow("kind 2, connected") << 2 << true << NoSubSession << true;
    QTest::newRow("kind 2, reconnecting") << 2 << false << NoSubSession << false;
    QTest::newRow("kind 2 ignores the IVQ sub-session") << 2 << true << int(SubSession::None) << true;
    QTest::newRow("kind 0, connected") << 0 << true << int(SubSession::Connected) << true;
    QTest::newRow("kind 0, sub-session connecting") << 0 << true << int(SubSession::Connecting) << false;
    // A missing sub-session does not hold the value down: the connected session alone gives true.
    QTest::newRow("kind 0 without its sub-session") << 0 << true << NoSubSession << true;
    QTest::newRow("kind 1, sub-session reconnecting") << 1 << true << int(SubSession::Reconnecting) << false;
    QTest::newRow("kind 1, session reconnecting") << 1 << false << int(SubSession::Connected) << false;
}

void TestSessionStateWatcherEnabler::initialValue()
{
    QFETCH(int, kind);
    QFETCH(bool, connected);
    QFETCH(int, state);
    QFETCH(bool, value);

    SessionManagerBase manager;
    // Connection and sub-session are in place before the watcher is built, so it has to find its
    // value from the current state, with no change to prompt it.
    manager.setConnected(connected);
    if (state != NoSubSession) {
        auto* subSession = new SubSession(SubSession::Type(kind), nullptr);
        subSession->setState(SubSession::State(state));
        manager.addSubSession(subSession);
    }
    SessionStateWatcherEnabler watcher(&manager, kind);

    // The watcher's value shows in what it reports to an aggregation enabler.
    AggregationEnabler enabler;
    // A new QAction is enabled, so a row that expects false passes only if the watcher's value has
    // gone through the enabler.
    QAction action(nullptr);
    enabler.bindAction(&action, AggregationEnabler::BindEnabled);
    QVERIFY(watcher.bindEnabler(&enabler));
    QCOMPARE(action.isEnabled(), value);
}

void TestSessionStateWatcherEnabler::events_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<Event>>("events");

    const int SIP = SubSession::SIP, XMPP = SubSession::XMPP, IVQ = SubSession::IVQ;
    QTest::newRow("kind 2 follows reconnection only")
        << 2
        << QVector<Event> {{Reconnection, 1, 0}, {SIP, SubSession::Reconnecting, None}, {XMPP, SubSession::None, None},
               {IVQ, SubSession::Disconnecting, None}, {Reconnection, 0, 1}, {SIP, SubSession::Connecting, None}};
    // The sub-session's drop gives false at once. The session's own reconnection then changes
    // nothing, and SIP coming back is not enough while the session is still reconnecting; true
    // comes only when that ends.
    QTest::newRow("kind 0 drops before the session reconnects")
        << 0
        << QVector<Event> {{SIP, SubSession::Reconnecting, 0}, {Reconnection, 1, None},
               {SIP, SubSession::Connected, None}, {Reconnection, 0, 1}};
    QTest::newRow("kind 0 ignores other sub-sessions")
        << 0 << QVector<Event> {{XMPP, SubSession::Disconnecting, None}, {IVQ, SubSession::None, None}};
    // Connecting and Reconnecting both count as false, so the second step is silent; only
    // Connected brings true back.
    QTest::newRow("kind 1 reports changes of its value only")
        << 1
        << QVector<Event> {{XMPP, SubSession::Connecting, 0}, {XMPP, SubSession::Reconnecting, None},
               {XMPP, SubSession::Connected, 1}, {Reconnection, 1, 0}, {Reconnection, 0, 1}};
}

void TestSessionStateWatcherEnabler::events()
{
    QFETCH(int, kind);
    QFETCH(QVector<Event>, events);

    Session session;
    SessionStateWatcherEnabler watcher(&session.manager, kind);
    // The spy is attached after construction, so it holds only what the steps cause.
    QSignalSpy spy(&watcher, &SessionStateWatcherEnabler::sessionEnabled);

    for (int step = 0; step < events.size(); ++step) {
        const Event& event = events.at(step);
        session.apply(event);
        const QByteArray where = "step " + QByteArray::number(step);
        if (event.emitted == None) {
            QVERIFY2(spy.isEmpty(), where);
        } else {
            QVERIFY2(spy.size() == 1, where);
            // Taking the signal out leaves the spy empty, so the next step again expects either
            // nothing or exactly one.
            QVERIFY2(spy.takeFirst().at(0).toBool() == (event.emitted == 1), where);
        }
    }
}

void TestSessionStateWatcherEnabler::bindEnabler()
{
    Session session;
    SessionStateWatcherEnabler watcher(&session.manager, 2);
    AggregationEnabler enabler;
    QAction action(nullptr);
    enabler.bindAction(&action, AggregationEnabler::BindEnabled);
    QVERIFY(watcher.bindEnabler(&enabler));
    QVERIFY(action.isEnabled());

    session.manager.setConnected(false);
    QVERIFY(!action.isEnabled());
    session.manager.setConnected(true);
    QVERIFY(action.isEnabled());

    // Another source's false keeps the action disabled whatever the session does.
    QObject offer;
    // The second argument identifies the source: this false is kept apart from the watcher's
    // value, and the action needs both to be true.
    enabler.setEnabledFor(false, &offer);
    session.manager.setConnected(false);
    session.manager.setConnected(true);
    QVERIFY(!action.isEnabled());
    // The session is connected again by now, so lifting the other source's false enables the
    // action at once.
    enabler.setEnabledFor(true, &offer);
    QVERIFY(action.isEnabled());
}

void TestSessionStateWatcherEnabler::bindNullEnabler()
{
    Session session;
    SessionStateWatcherEnabler watcher(&session.manager, 2);
    QVERIFY(!watcher.bindEnabler(nullptr));
}

// The test class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestSessionStateWatcherEnabler)
#include "tst_session_state_watcher_enabler.moc"
