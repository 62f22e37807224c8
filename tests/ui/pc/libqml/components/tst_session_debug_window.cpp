// The session debug window over a session's sub-sessions on the simulated service: the count and
// one row per sub-session with its type, state and host, the button that stops a running one and
// starts any other, and the model it follows until the model goes.
#include "libqml/components/session_debug_window.h"
#include "libqml/utils/style.h"
#include "support/qml_scene.h"
#include "support/qml_test_main.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/sessions/sub_session_model.h"

#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Sessions::SubSession;
using Vorn::Sessions::SubSessionModel;

namespace {

const QString User = QStringLiteral("x@example.net");

// The scene's items are named by a prefix and the sub-session type's number, such as "state_" and
// "button_", so this suffix picks the row.
QString key(int type)
{
    return QString::number(type);
}

} // namespace

// Tests that need a scene call open(), which fills m_Window and m_Scene, and those that need real
// sub-sessions call signIn() before it. The two tests of setModel() alone use a local window and
// load no QML.
class TestSessionDebugWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void sameModelTwiceIsOneChange();
    void oldModelIsLetGo();
    void destroyedModelEmptiesTheWindow();
    void rowsOfTheSession_data();
    void rowsOfTheSession();
    void stateTexts_data();
    void stateTexts();
    void reconnectingOneStarts();
    void connectedOneStops();

private:
    // The window over the model, loaded and shown, driven by m_Scene.
    void open(QAbstractItemModel* model);
    void signIn();
    // Reads through m_Scene, so open() must have run first.
    QString text(const QString& objectName) const { return m_Scene->property(objectName, "text").toString(); }

    QML::Style m_Style;
    SimSession m_Sim;
    // Guarded so that it turns null if the window is destroyed, and stays null in tests that never
    // call open(), which makes the delete in cleanup() harmless there.
    QPointer<QML::SessionDebugWindow> m_Window;
    std::unique_ptr<QmlScene> m_Scene;
};

// Tears down from the outside in: the scene drives the window, and the window may still show a
// model that belongs to the simulated session.
void TestSessionDebugWindow::cleanup()
{
    m_Scene.reset();
    delete m_Window;
    m_Sim.reset();
}

void TestSessionDebugWindow::open(QAbstractItemModel* model)
{
    m_Window = new QML::SessionDebugWindow(nullptr);
    QVERIFY(!m_Window->parent());
    QVERIFY(!(m_Window->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(m_Window->loadQML(QString::fromLatin1(QML::SessionDebugWindow::SceneUrl)));
    QCOMPARE(m_Window->size(), QSize(480, 140));
    // The model is set after the QML is loaded, so the scene has to pick it up through the change
    // signal and not just from its first reading.
    m_Window->setModel(model);
    m_Window->show();
    // The scene is handed to m_Scene once the window is really on screen, because the tests go on
    // to click its items.
    QVERIFY(QTest::qWaitForWindowExposed(m_Window));
    m_Scene = std::make_unique<QmlScene>(m_Window.data());
}

// Loads one account and signs the user in. The tests compare the rows right after this without
// waiting, so it has to return with the sub-sessions already connected.
void TestSessionDebugWindow::signIn()
{
    m_Sim.load(SimFixtures::oneAccount("\"loginUrl\": \"https://dm.example.org/x\""));
    m_Sim.signIn(User, QStringLiteral("p"));
}

// The signal is tied to a real change of pointer. The same model twice counts 1, clearing it makes
// 2, and clearing it again stays at 2. The signal carries the new model, null when cleared.
void TestSessionDebugWindow::sameModelTwiceIsOneChange()
{
    QML::SessionDebugWindow window;
    QStringListModel model;
    QSignalSpy changed(&window, &QML::SessionDebugWindow::modelChanged);
    QVERIFY(!window.sessionModel());
    window.setModel(&model);
    window.setModel(&model);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QAbstractItemModel*>(), static_cast<QAbstractItemModel*>(&model));
    QCOMPARE(window.sessionModel(), static_cast<QAbstractItemModel*>(&model));
    // The argument defaults to null, so these two lines ask for the same thing.
    window.setModel();
    window.setModel(nullptr);
    QCOMPARE(changed.count(), 2);
    QVERIFY(!changed.at(1).at(0).value<QAbstractItemModel*>());
}

void TestSessionDebugWindow::oldModelIsLetGo()
{
    QML::SessionDebugWindow window;
    // On the heap so that it can be destroyed in the middle of the test, while the second model is
    // in use.
    auto* first = new QStringListModel;
    QStringListModel second;
    window.setModel(first);
    window.setModel(&second);
    // Attached after both calls to setModel(), so anything it counts comes from destroying the
    // first model. A leftover connection to that model would clear the window or signal here.
    QSignalSpy changed(&window, &QML::SessionDebugWindow::modelChanged);
    // The model held before is no longer followed.
    delete first;
    QCOMPARE(changed.count(), 0);
    QCOMPARE(window.sessionModel(), static_cast<QAbstractItemModel*>(&second));
}

// The window doesn't own the model it shows. When the session destroys it, the window must drop
// its pointer and announce null, or the scene would go on reading a dead object.
void TestSessionDebugWindow::destroyedModelEmptiesTheWindow()
{
    signIn();
    open(m_Sim.session->subSessionModel());
    QCOMPARE(text(QStringLiteral("sessionsCount")), QStringLiteral("Sessions: 3"));
    QVERIFY(m_Scene->item(QStringLiteral("subSession_") + key(SubSession::SIP)));
    QSignalSpy changed(m_Window.data(), &QML::SessionDebugWindow::modelChanged);

    // The model goes with the session.
    m_Sim.session.reset();
    // The window reacts within the destruction itself, so these checks don't wait. The scene's
    // count and rows may need a turn of the event loop, so the later ones do.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!changed.at(0).at(0).value<QAbstractItemModel*>());
    QVERIFY(!m_Window->sessionModel());
    QTRY_COMPARE(text(QStringLiteral("sessionsCount")), QStringLiteral("Sessions: 0"));
    QTRY_VERIFY(!m_Scene->item(QStringLiteral("subSession_") + key(SubSession::SIP)));
}

// The login URL loaded by signIn() has the host dm.example.org. SIP and XMPP show it with their
// own prefix, and IVQ shows it bare.
void TestSessionDebugWindow::rowsOfTheSession_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("host");

    QTest::newRow("SIP") << int(SubSession::SIP) << "Type: SIP"
                         << "CurrentHost: sip.dm.example.org";
    QTest::newRow("XMPP") << int(SubSession::XMPP) << "Type: XMPP"
                          << "CurrentHost: xmpp.dm.example.org";
    QTest::newRow("IVQ") << int(SubSession::IVQ) << "Type: IVQ"
                         << "CurrentHost: dm.example.org";
}

void TestSessionDebugWindow::rowsOfTheSession()
{
    QFETCH(int, type);
    QFETCH(QString, typeText);
    QFETCH(QString, host);
    signIn();
    open(m_Sim.session->subSessionModel());
    QCOMPARE(text(QStringLiteral("sessionsCount")), QStringLiteral("Sessions: 3"));
    QCOMPARE(text(QStringLiteral("type_") + key(type)), typeText);
    QCOMPARE(text(QStringLiteral("state_") + key(type)), QStringLiteral("State: Connected"));
    QCOMPARE(text(QStringLiteral("host_") + key(type)), host);
    // Plain text keeps a host that contains markup from being rendered as such. stateTexts() feeds
    // in a host with tags to check that it comes through letter for letter.
    QCOMPARE(m_Scene->property(QStringLiteral("host_") + key(type), "textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(text(QStringLiteral("buttonText_") + key(type)), QStringLiteral("Stop"));
    QQuickItem* button = m_Scene->item(QStringLiteral("button_") + key(type));
    QVERIFY(button);
    QCOMPARE(QSizeF(button->width(), button->height()), QSizeF(50, 14));
}

// The button offers Stop in two states, Connecting and Connected. The other four offer Start,
// including Disconnecting and Reconnecting, where a host is still shown.
void TestSessionDebugWindow::stateTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<QString>("button");

    QTest::newRow("none") << int(SubSession::None) << "State: None"
                          << "Start";
    QTest::newRow("initialized") << int(SubSession::Initialized) << "State: Initialized"
                                 << "Start";
    QTest::newRow("connecting") << int(SubSession::Connecting) << "State: Connecting"
                                << "Stop";
    QTest::newRow("connected") << int(SubSession::Connected) << "State: Connected"
                               << "Stop";
    QTest::newRow("disconnecting") << int(SubSession::Disconnecting) << "State: Disconnecting"
                                   << "Start";
    QTest::newRow("reconnecting") << int(SubSession::Reconnecting) << "State: Reconnecting"
                                  << "Start";
}

void TestSessionDebugWindow::stateTexts()
{
    QFETCH(int, state);
    QFETCH(QString, stateText);
    QFETCH(QString, button);
    // No session or service is needed here: one sub-session in a model of its own is enough to
    // walk through the states. Both are locals and die before cleanup() deletes the window, so the
    // window also has to outlive its model.
    SubSessionModel model;
    SubSession ivq(SubSession::IVQ, nullptr);
    // The host is set once and stays set through each state, so an empty host in the row comes
    // from the state and not from missing data.
    ivq.setHost(QStringLiteral("<b>ivq</b>.example.org"));
    model.add(&ivq);
    open(&model);
    const QString row = key(SubSession::IVQ);
    QCOMPARE(text(QStringLiteral("sessionsCount")), QStringLiteral("Sessions: 1"));
    // Set after the window is open, so the row has to follow a change in the model and not just
    // show what it found at the start.
    ivq.setState(SubSession::State(state));
    QCOMPARE(text(QStringLiteral("state_") + row), stateText);
    QCOMPARE(text(QStringLiteral("buttonText_") + row), button);
    // This decides whether the host is shown, and it isn't the button's rule. In Reconnecting, for
    // example, the host is shown and the button still says Start.
    const bool running = state != SubSession::None && state != SubSession::Initialized;
    QCOMPARE(text(QStringLiteral("host_") + row),
        QStringLiteral("CurrentHost: ") + (running ? QStringLiteral("<b>ivq</b>.example.org") : QString()));
}

void TestSessionDebugWindow::reconnectingOneStarts()
{
    signIn();
    SubSession* sip = m_Sim.session->getSubSession(SubSession::SIP);
    // The service takes SIP down before the window opens. The session learns of it in its own
    // time, so the test waits for Reconnecting before it looks at the row.
    QVERIFY(m_Sim.service->sessions().setSubSessionUp(User, SubSession::SIP, false));
    QTRY_COMPARE(sip->getState(), SubSession::Reconnecting);
    open(m_Sim.session->subSessionModel());
    const QString row = key(SubSession::SIP);
    QCOMPARE(text(QStringLiteral("state_") + row), QStringLiteral("State: Reconnecting"));
    QCOMPARE(text(QStringLiteral("buttonText_") + row), QStringLiteral("Start"));

    m_Scene->click(QStringLiteral("button_") + row);
    // One click must send one request, and its payload must name the row's own type, or the button
    // would start a different sub-session.
    QTRY_COMPARE(m_Sim.service->requests(Request::StartSubSession).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::StartSubSession).first().payload.value(QStringLiteral("type")).toInt(),
        int(SubSession::SIP));
    // The row changes when the service has answered, hence the wait. The button's text depends on
    // the same state and can be compared at once.
    QTRY_COMPARE(text(QStringLiteral("state_") + row), QStringLiteral("State: Connected"));
    QCOMPARE(text(QStringLiteral("buttonText_") + row), QStringLiteral("Stop"));
    QVERIFY(m_Sim.service->sessions().isSubSessionUp(User, SubSession::SIP));
    // The same button sends both kinds of request, so the test also makes sure that starting
    // didn't send a stop.
    QCOMPARE(m_Sim.service->requests(Request::StopSubSession).size(), 0);
}

void TestSessionDebugWindow::connectedOneStops()
{
    signIn();
    open(m_Sim.session->subSessionModel());
    const QString row = key(SubSession::XMPP);
    QCOMPARE(text(QStringLiteral("buttonText_") + row), QStringLiteral("Stop"));
    m_Scene->click(QStringLiteral("button_") + row);
    // Waiting for None covers the whole round trip, so by then the request has been recorded and
    // can be counted without another wait.
    QTRY_COMPARE(text(QStringLiteral("state_") + row), QStringLiteral("State: None"));
    QCOMPARE(m_Sim.service->requests(Request::StopSubSession).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::StopSubSession).first().payload.value(QStringLiteral("type")).toInt(),
        int(SubSession::XMPP));
    QVERIFY(m_Sim.service->sessions().isSubSessionStopped(User, SubSession::XMPP));
    QCOMPARE(text(QStringLiteral("buttonText_") + row), QStringLiteral("Start"));
    // The prefix stays and the host goes, since None is one of the two states that show no host.
    QCOMPARE(text(QStringLiteral("host_") + row), QStringLiteral("CurrentHost: "));
    // The others run on.
    QCOMPARE(text(QStringLiteral("state_") + key(SubSession::SIP)), QStringLiteral("State: Connected"));
}

ZARN_QML_TEST_MAIN(TestSessionDebugWindow)
#include "tst_session_debug_window.moc"
