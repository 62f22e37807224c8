// The whole program on one's own SIP server: a demo sign-in maps none of the SIP back end; the login
// window's SIP configuration and a sip:// address load it and register, the session offers calls,
// the dial pad calls another SIP agent whose call shows active in its window and then in the call
// history, and a registrar that goes away shows in the banner until it is back. Conferences are
// tst_sip_conference_scene's.
#include "Models/error_info_model.h"
#include "Utils/comms/communication_session_ui_helper.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/history_pane.h"
#include "libqml/components/session_debug_window.h"
#include "libqml/window/qml_view.h"
#include "sip_program_steps.h"
#include "support/log_capture.h"
#include "support/message_window_test_answer.h"
#include "support/private_kamailio.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "support/sip_libraries.h"
#include "support/sip_peer_process.h"
#include "vorn/actions/action.h"
#include "vorn/actions/offered_actions.h"
#include "vorn/backend/plugin_service.h"
#include "vorn/configuration/config.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"

#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;
using Vorn::Actions::Action;
using Vorn::Sessions::SubSession;

constexpr int Timeout = 20000;
const QString AlicePassword = QStringLiteral("alice-secret");
// The other party: a number, as the dial pad takes digits only.
const QString Peer = QStringLiteral("2002");
const QString PeerPassword = QStringLiteral("peer-secret");

// What a communications window's call pane and footer show of its call: the state, and the timer.
QString stateText(const QML::CommunicationsWindow* window)
{
    const Vorn::Controllers::CommunicationSession* session = window ? window->getSession() : nullptr;
    return session && window->sessionUiHelper() ? window->sessionUiHelper()->getCallStateText(session->callState())
                                                : QString();
}

QString footerText(const QML::CommunicationsWindow* window)
{
    auto* footer = window ? qobject_cast<QML::View*>(window->pane(QStringLiteral("Footer"))) : nullptr;
    QQuickItem* root = footer ? footer->rootObject() : nullptr;
    QObject* info = root ? root->findChild<QObject*>(QStringLiteral("callInfoText")) : nullptr;
    return info ? info->property("text").toString() : QString();
}

} // namespace

class TestSipSessionScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void demoSignInMapsNothingOfSip();
    void signsInWithTheSipConfiguration();
    void dialPadCallsAnotherAgent();
    void registrarAwayShowsInTheBannerUntilItIsBack();

private:
    bool startPeer(SipPeerProcess& peer, const QString& user, const QString& password);

    PrivateKamailio m_Server;
};

void TestSipSessionScene::initTestCase()
{
    SipProgramSteps::startServerAndProgram(m_Server, {{QStringLiteral("alice"), AlicePassword}, {Peer, PeerPassword}});
}

void TestSipSessionScene::cleanupTestCase()
{
    SipProgramSteps::finish();
}

void TestSipSessionScene::cleanup()
{
    m_Server.printLogIfFailed();
}

void TestSipSessionScene::demoSignInMapsNothingOfSip()
{
    QCOMPARE(mappedSipLibraries(), QStringList());
    Dialogs::MessageWindowTestAnswer noBoxes;
    QML::LoginWindow* login = app()->loginWindow();
    QVERIFY(login);
    login->setConfigName(QStringLiteral("Zarn Demo"));
    ApplicationSteps::signIn(QStringLiteral("demo@zarn.example"), QStringLiteral("demo"));
    QCOMPARE(app()->session()->getConfig()->getName(), QStringLiteral("Zarn Demo"));
    QCOMPARE(mappedSipLibraries(), QStringList());
    ApplicationSteps::signOut();
    QCOMPARE(mappedSipLibraries(), QStringList());
}

void TestSipSessionScene::signsInWithTheSipConfiguration()
{
    // The application's own service for the scheme, with the test's network and sound.
    Vorn::Backend::PluginService* sip = SipProgramSteps::useSipPlugin(
        {{QStringLiteral("registrationExpiry"), 2}, {QStringLiteral("retryDelay"), 200}});

    Dialogs::MessageWindowTestAnswer noBoxes;
    LogCapture log;
    const qint64 mark = m_Server.logMark();
    SipProgramSteps::submitSipLogin(m_Server, QStringLiteral("alice"), AlicePassword);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), Timeout);
    QVERIFY(noBoxes.shown().isEmpty());
    QVERIFY(sip->isLoaded());
    QVERIFY(mappedSipLibraries().contains(QStringLiteral("libzarn_sip.so")));
    QCOMPARE(app()->session()->getConfig()->getName(), QStringLiteral("SIP"));
    // One registration, which its two-second expiry may have had renewed already.
    QCOMPARE(m_Server.newRegistrationsOf(QStringLiteral("alice"), mark), 1);
    // The plugin's log records reach the program's log, also where the plugin carries a base library
    // of its own (a build of static layers).
    QVERIFY2(
        log.messages(Zu::Core::Logging::Info).filter(QStringLiteral("SIP: registered sip:alice@localhost")).size() == 1,
        qPrintable(log.messages().join(QLatin1Char('\n'))));

    SubSession* calls = app()->session()->getSubSession(SubSession::SIP);
    QVERIFY(calls && calls->isEnabled());
    QTRY_COMPARE(calls->getState(), SubSession::Connected);
    SubSession* chat = app()->session()->getSubSession(SubSession::XMPP);
    QVERIFY(!chat || !chat->isEnabled());

    // The session offers calls without what the telephony service carries instead.
    const QList<int> offered = Vorn::Actions::offeredActions(app()->session()->getConfig());
    for (int id : {Action::Call, Action::AnswerCall, Action::VideoCall, Action::Transfer, Action::Conference})
        QVERIFY(offered.contains(id));
    for (int id : {Action::CallFromPhone, Action::CallPark, Action::PullCall, Action::RetrieveParkedCall})
        QVERIFY(!offered.contains(id));
}

bool TestSipSessionScene::startPeer(SipPeerProcess& peer, const QString& user, const QString& password)
{
    QString error;
    const bool started = peer.start(m_Server.registrarUri(PrivateKamailio::Transport::Tcp), user, password,
        QLatin1String(PrivateKamailio::Domain), &error);
    if (!started)
        qWarning("%s", qPrintable(error));
    return started;
}

void TestSipSessionScene::dialPadCallsAnotherAgent()
{
    SipPeerProcess peer;
    QVERIFY(startPeer(peer, Peer, PeerPassword));

    QPointer<QML::MainWindow> window = app()->mainWindow();
    QVERIFY(window);
    window->resize(300, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    auto scene = std::make_unique<QmlScene>(window.data());
    QPointer<Vorn::Controllers::CommunicationSession> session = SipProgramSteps::dial(*scene, Peer, Timeout);
    QVERIFY(session);
    Vorn::Controllers::CommsSessionController* controller = app()->session()->getCommsSessionController();

    // The peer rings and answers; the call's window shows it active with its timer running.
    QTRY_COMPARE_WITH_TIMEOUT(peer.count("ringing"), 1, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(session->callState(), int(Vorn::MediaEngine::CallBasePtr::Connected), Timeout);
    QPointer<QML::CommunicationsWindow> callWindow;
    QTRY_VERIFY((callWindow = app()->communicationsWindowManager()->getCommsWindow(session)));
    QTRY_VERIFY(callWindow->isVisible());
    QTRY_COMPARE(stateText(callWindow), QStringLiteral("Call Active"));
    static const QRegularExpression timer(QStringLiteral("^\\d\\d:\\d\\d$"));
    QTRY_VERIFY2(timer.match(footerText(callWindow)).hasMatch(), qPrintable(footerText(callWindow)));
    QTRY_COMPARE_WITH_TIMEOUT(peer.count("connected"), 1, Timeout);
    // The program's audio reaches the peer: hung up at once, the call could end before any did.
    QTRY_COMPARE_WITH_TIMEOUT(peer.count("hearing"), 1, Timeout);
    // The session debug window shows the offer and the answer with their SRTP keys redacted.
    app()->showSessionDebugWindow();
    QPointer<QML::SessionDebugWindow> debug = app()->sessionDebugWindow();
    QVERIFY(debug);
    QTRY_VERIFY(debug->protocolLog().filter(QStringLiteral("a=crypto:")).size() >= 2);
    static const QRegularExpression key(
        QStringLiteral("inline:(?!\\[redacted\\])"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : debug->protocolLog())
        QVERIFY2(!key.match(line).hasMatch(), qPrintable(line));
    debug->close();

    // The user hangs up: the peer's call ends, having received the program's audio.
    session->getCall()->close();
    QTRY_VERIFY_WITH_TIMEOUT(peer.lastCallPackets() >= 0, Timeout);
    QVERIFY2(peer.lastCallPackets() > 0, peer.lines().join(' ').constData());
    QTRY_VERIFY(!controller->commsList().contains(session));
    QTRY_VERIFY(!callWindow || !callWindow->isVisible());

    // The history lists the placed call with the number dialled.
    window->setActiveView(QStringLiteral("historyView"));
    QTRY_VERIFY(scene->item(QStringLiteral("historyContainer"))->isVisible());
    Vorn::Models::Timeline* timeline = window->historyPane()->timeline();
    QTRY_COMPARE_WITH_TIMEOUT(timeline->count(), 1, Timeout);
    const Vorn::Models::TimelineEntry* entry = timeline->entryAt(0);
    QCOMPARE(entry->getItemType(), int(Vorn::History::Record::Call));
    QVERIFY2(entry->getAddress().startsWith(Peer), qPrintable(entry->getAddress()));
    QVERIFY(!entry->isIncoming());
    const auto listed = [&] {
        QList<QQuickItem*> items;
        SceneItems::collect(scene->item(QStringLiteral("historyList")), &items);
        QStringList texts;
        for (QQuickItem* found : items) {
            if ((found->objectName() == QLatin1String("historyName")
                    || found->objectName() == QLatin1String("historyAddress"))
                && found->isVisible())
                texts.append(found->property("text").toString());
        }
        return texts;
    };
    QTRY_VERIFY2(listed().filter(Peer).size() >= 1, qPrintable(listed().join(" | ")));
    QCOMPARE(timeline->missedCallsCount(), 0);
    window->setActiveView(QStringLiteral("dialpadView"));
}

void TestSipSessionScene::registrarAwayShowsInTheBannerUntilItIsBack()
{
    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(window);
    Models::ErrorInfoModel* banner = window->errorInfoModel();
    QVERIFY(banner);
    QTRY_COMPARE(banner->rowCount(), 0);
    SubSession* calls = app()->session()->getSubSession(SubSession::SIP);
    QVERIFY(calls);
    LogCapture log;

    m_Server.stop();
    QTRY_COMPARE_WITH_TIMEOUT(calls->getState(), SubSession::Reconnecting, Timeout);
    QTRY_VERIFY(banner->rowCount() > 0);
    QString error;
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(calls->getState(), SubSession::Connected, Timeout);
    QTRY_COMPARE(banner->rowCount(), 0);
    // Signed in all along.
    QCOMPARE(app()->mainWindow(), window);
    QCOMPARE(app()->session()->getState(), Vorn::Sessions::SessionManagerBase::SignedIn);

    // The session debug window shows the registrations' digest exchanges (the sign-in's and the
    // one after the restart) with the credentials' response redacted; no line of it, nor of the
    // program's log meanwhile, holds the password.
    app()->showSessionDebugWindow();
    QML::SessionDebugWindow* debug = app()->sessionDebugWindow();
    QVERIFY(debug);
    const QRegularExpression credentials(
        QStringLiteral("^\\s*Authorization:\\s*Digest"), QRegularExpression::MultilineOption);
    QTRY_VERIFY(!debug->protocolLog().filter(credentials).isEmpty());
    for (const QString& line : debug->protocolLog().filter(credentials))
        QVERIFY2(line.contains(QStringLiteral("response=[redacted]")), qPrintable(line));
    QmlScene debugScene(debug);
    QTRY_VERIFY(debugScene.item(QStringLiteral("protocolLog"))->property("count").toInt() > 0);
    for (const QStringList& lines : {debug->protocolLog(), log.messages()}) {
        for (const QString& line : lines)
            QVERIFY2(!line.contains(AlicePassword), qPrintable(line));
    }
    debug->close();

    ApplicationSteps::signOut();
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipSessionScene>(argc, argv);
}

#include "tst_sip_session_scene.moc"
