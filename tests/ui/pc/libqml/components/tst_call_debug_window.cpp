// The call debug window over a live call: it shows the scene of the engine that carries the call,
// with the engine's values from the service; F5 asks for them again, a check box changes the
// engine's parameter, and the window goes when its opener does.
#include "libqml/components/call_debug_window.h"
#include "libqml/utils/style.h"
#include "support/qml_scene.h"
#include "support/qml_test_main.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_debug_info_base.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/service.h"

#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::Call;
using Vorn::MediaEngine::CallBasePtr;

namespace {

const QString User = QStringLiteral("x@example.net");

// The texts the scene shows, in no particular order.
QStringList shownTexts(QQuickItem* root)
{
    // Collected anew on each call, so a polled check sees the scene as it is at that moment.
    QList<QQuickItem*> items;
    SceneItems::collect(root, &items);
    QStringList texts;
    for (QQuickItem* item : items) {
        // isVisible() is false as soon as a parent is hidden, so texts in a hidden group do not
        // count. Items without a "text" property give an invalid value and are passed over.
        if (item->isVisible() && item->property("text").isValid())
            texts << item->property("text").toString();
    }
    return texts;
}

} // namespace

// open() builds a chain that each test needs whole: a signed-in session, a connected call, the
// debug window on that call, and a scene helper to read and click it. The tests then compare the
// window's values with the requests the service received.
class TestCallDebugWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void sceneFollowsTheEngine_data();
    void sceneFollowsTheEngine();
    void f5ReadsTheStatisticsAgain();
    void checkBoxChangesTheEngine();
    void goesWithItsOpener();
    void noWindowWithoutACall();

private:
    // A connected call of that media and its debug window, shown.
    void open(const QString& media = QStringLiteral("audio"));

    QML::Style m_Style;
    SimSession m_Sim;
    QPointer<CommunicationSession> m_Session;
    // Guarded because the window deletes itself when closed.
    QPointer<QML::CallDebugWindow> m_Window;
    std::unique_ptr<QmlScene> m_Scene;
};

// Taken down in the reverse of the order in which open() builds it. The scene helper was given the
// bare window pointer, so it goes before the window, and the window goes before the session that
// holds its call.
void TestCallDebugWindow::cleanup()
{
    m_Scene.reset();
    delete m_Window;
    m_Sim.reset();
}

void TestCallDebugWindow::open(const QString& media)
{
    m_Sim.load(SimFixtures::oneAccount(SimFixtures::json("'calls': {'answerAfterMs': 0}")));
    m_Sim.signIn(User, QStringLiteral("p"));
    auto* controller = m_Sim.session->getCommsSessionController();
    // The call is started by a request on the controller's channel, with no other window involved.
    // Its result is seen only as a new entry in the controller's list.
    controller->getRequestChannel()->send(Request::StartCall,
        {{QStringLiteral("addresses"), QStringList {QStringLiteral("+49 30 1")}}, {QStringLiteral("media"), media}},
        controller, nullptr, nullptr);
    // A failed check in here leaves open() only; the calling test is marked as failed but runs on.
    QTRY_COMPARE(controller->commsList().size(), 1);
    m_Session = controller->commsList().first();
    // The window is made for a call that is already connected; with 'answerAfterMs' at 0 this wait
    // is short.
    QTRY_COMPARE(m_Session->callState(), int(CallBasePtr::InACall));
    m_Window = QML::CallDebugWindow::create(Call(m_Session->getCall()));
    QVERIFY(m_Window);
    // The window is created hidden, and loading its scene is what brings it up: nothing here calls
    // show().
    QVERIFY(!m_Window->isVisible());
    QVERIFY(m_Window->loadDebugQml());
    QVERIFY(QTest::qWaitForWindowExposed(m_Window));
    m_Scene = std::make_unique<QmlScene>(m_Window.data());
}

void TestCallDebugWindow::sceneFollowsTheEngine_data()
{
    QTest::addColumn<QString>("media");
    // Video is expected on the "webrtc" engine and audio on "spirit"; the scene's groups differ
    // accordingly.
    QTest::addColumn<bool>("webRtc");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("value");

    QTest::newRow("audio call") << "audio" << false << "Real duplex params"
                                << "G.722";
    QTest::newRow("video call") << "video" << true << "Video (Sent) statistics"
                                << "VP8";
}

void TestCallDebugWindow::sceneFollowsTheEngine()
{
    QFETCH(QString, media);
    QFETCH(bool, webRtc);
    QFETCH(QString, group);
    QFETCH(QString, value);
    open(media);
    QCOMPARE(m_Window->isWebRtc(), webRtc);
    QCOMPARE(m_Window->windowTitle(), QStringLiteral("Call debug"));
    QCOMPARE(m_Window->debugInfo()->engine(), webRtc ? QStringLiteral("webrtc") : QStringLiteral("spirit"));
    // The group's heading belongs to the scene and is there without waiting, whereas the value
    // checked next has to come from the service.
    QVERIFY(shownTexts(m_Scene->root()).contains(group));
    // The engine's values arrive from the service and show.
    QTRY_VERIFY(shownTexts(m_Scene->root()).contains(value));
    QCOMPARE(m_Scene->property(QStringLiteral("lastError"), "text").toString(), QString());
}

void TestCallDebugWindow::f5ReadsTheStatisticsAgain()
{
    open();
    // Opening the window fetches once by itself. Waiting for that first request makes sure that
    // the second one is due to F5.
    QTRY_COMPARE(m_Sim.service->requests(Request::FetchCallDebugInfo).size(), 1);
    m_Scene->key(Qt::Key_F5);
    QTRY_COMPARE(m_Sim.service->requests(Request::FetchCallDebugInfo).size(), 2);
    // Another function key must not fetch, so the count has to stay at 2.
    m_Scene->key(Qt::Key_F6);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(50);
    QCOMPARE(m_Sim.service->requests(Request::FetchCallDebugInfo).size(), 2);
}

void TestCallDebugWindow::checkBoxChangesTheEngine()
{
    open();
    // The click reverses what the box shows, so the service's true must have arrived first; only
    // then does the click ask for false.
    QTRY_COMPARE(m_Window->debugInfo()->values().value(QStringLiteral("ec")), QVariant(true));
    m_Scene->click(QStringLiteral("check_ec"));
    QTRY_COMPARE(m_Sim.service->requests(Request::SetCallDebugValue).size(), 1);
    const QVariantMap asked = m_Sim.service->requests(Request::SetCallDebugValue).first().payload;
    QCOMPARE(asked.value(QStringLiteral("name")).toString(), QStringLiteral("ec"));
    QCOMPARE(asked.value(QStringLiteral("value")), QVariant(false));
    // The request alone is not enough: the window's own value must follow to false as well, which
    // may take until the service has answered.
    QTRY_COMPARE(m_Window->debugInfo()->values().value(QStringLiteral("ec")), QVariant(false));
}

void TestCallDebugWindow::goesWithItsOpener()
{
    open();
    auto* opener = new QObject;
    // The test itself ties the window to its opener here. Any QObject will do as opener, as only
    // its destroyed signal is used.
    connect(opener, &QObject::destroyed, m_Window.data(), &QWidget::close);
    // Released while the window still exists, since the helper works on that window.
    m_Scene.reset();
    delete opener;
    // Closed, it deletes itself, and its debug information with it.
    QTRY_VERIFY(!m_Window);
}

void TestCallDebugWindow::noWindowWithoutACall()
{
    // An empty call gives a null pointer instead of a window, so whoever opens one has to check
    // the result.
    QVERIFY(!QML::CallDebugWindow::create(Call()));
}

ZARN_QML_TEST_MAIN(TestCallDebugWindow)
#include "tst_call_debug_window.moc"
