// The whole program signed in on one's own SIP server makes conferences: a number added to a call's
// participants calls that party into it, and "Conference with" the other call makes two calls one
// conference; the conference's window lists both parties, and hanging up ends it for both.
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "libqml/components/main_window.h"
#include "participants_shown.h"
#include "sip_program_steps.h"
#include "support/message_window_test_answer.h"
#include "support/private_kamailio.h"
#include "support/qml_scene.h"
#include "support/sip_peer_process.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"

#include <QAction>
#include <QPointer>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;

constexpr int Timeout = 20000;
const QString AlicePassword = QStringLiteral("alice-secret");
// The other party: a number, as the dial pad takes digits only.
const QString Peer = QStringLiteral("2002");
const QString PeerPassword = QStringLiteral("peer-secret");
// A party added to a call, which makes it a conference.
const QString SecondPeer = QStringLiteral("2003");
const QString SecondPeerPassword = QStringLiteral("second-secret");

} // namespace

class TestSipConferenceScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void addedPartyMakesTheCallAConference();
    void conferenceWithTheOtherCallListsBothParties();

private:
    bool startPeer(SipPeerProcess& peer, const QString& user, const QString& password)
    {
        return SipProgramSteps::startPeer(m_Server, peer, user, password);
    }

    PrivateKamailio m_Server;
};

// The program signed in with the SIP configuration, registered.
void TestSipConferenceScene::initTestCase()
{
    SipProgramSteps::startServerAndProgram(
        m_Server, {{QStringLiteral("alice"), AlicePassword}, {Peer, PeerPassword}, {SecondPeer, SecondPeerPassword}});
    if (QTest::currentTestFailed())
        return;
    SipProgramSteps::useSipPlugin();
    Dialogs::MessageWindowTestAnswer noBoxes;
    SipProgramSteps::submitSipLogin(m_Server, QStringLiteral("alice"), AlicePassword);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), Timeout);
    QVERIFY(noBoxes.shown().isEmpty());
    Vorn::Sessions::SubSession* calls = app()->session()->getSubSession(Vorn::Sessions::SubSession::SIP);
    QVERIFY(calls);
    QTRY_COMPARE_WITH_TIMEOUT(calls->getState(), Vorn::Sessions::SubSession::Connected, Timeout);
}

void TestSipConferenceScene::cleanupTestCase()
{
    SipProgramSteps::finish();
}

void TestSipConferenceScene::cleanup()
{
    m_Server.printLogIfFailed();
}

void TestSipConferenceScene::addedPartyMakesTheCallAConference()
{
    SipPeerProcess first;
    SipPeerProcess second;
    QVERIFY(startPeer(first, Peer, PeerPassword));
    QVERIFY(startPeer(second, SecondPeer, SecondPeerPassword));
    QPointer<QML::MainWindow> window = app()->mainWindow();
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    auto scene = std::make_unique<QmlScene>(window.data());
    QPointer<Vorn::Controllers::CommunicationSession> session = SipProgramSteps::dial(*scene, Peer, Timeout);
    QVERIFY(session);
    QTRY_COMPARE_WITH_TIMEOUT(session->callState(), int(Vorn::MediaEngine::CallBasePtr::Connected), Timeout);
    QPointer<QML::CommunicationsWindow> callWindow;
    QTRY_VERIFY((callWindow = app()->communicationsWindowManager()->getCommsWindow(session)));
    QTRY_VERIFY(callWindow->isVisible());

    // The number typed into the call window's participants: the second peer is called and answers,
    // and the call is a conference of both, listed in the window's participants. Joining the
    // conference updates each party's call (a re-INVITE), which its agent tells as "connected" again,
    // soon after the answer or later: how often each was called is what its ringing tells.
    callWindow->participantsPane()->addParticipantClicked(SecondPeer, -1);
    QTRY_VERIFY_WITH_TIMEOUT(second.count("connected") >= 1, Timeout);
    Vorn::MediaEngine::CallBasePtr* call = session->getCall();
    QTRY_VERIFY_WITH_TIMEOUT(call->isConferenceCall(), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(call->participants(), QStringList({Peer, SecondPeer}), Timeout);
    QAbstractItemModel* listed = callWindow->participantsPane()->participants();
    QVERIFY(listed);
    QTRY_VERIFY_WITH_TIMEOUT(listed->rowCount() >= 2, Timeout);
    QCOMPARE(app()->session()->getCommsSessionController()->commsList().size(), 1);
    QCOMPARE(first.count("ringing"), 1);
    QCOMPARE(second.count("ringing"), 1);

    // Hanging up ends it for both peers.
    call->close();
    QTRY_VERIFY_WITH_TIMEOUT(first.lastCallPackets() >= 0, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(second.lastCallPackets() >= 0, Timeout);
    QTRY_VERIFY(!app()->session()->getCommsSessionController()->commsList().contains(session));
    window->setActiveView(QStringLiteral("dialpadView"));
}

// A call to the first peer, another to the second typed into the search field; "Conference with"
// the second in the first call's window makes them one conference, whose window lists both parties
// beside the user; once it ends, so does its share.
void TestSipConferenceScene::conferenceWithTheOtherCallListsBothParties()
{
    SipPeerProcess first;
    SipPeerProcess second;
    QVERIFY(startPeer(first, Peer, PeerPassword));
    QVERIFY(startPeer(second, SecondPeer, SecondPeerPassword));
    QPointer<QML::MainWindow> window = app()->mainWindow();
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    auto scene = std::make_unique<QmlScene>(window.data());
    QPointer<Vorn::Controllers::CommunicationSession> session = SipProgramSteps::dial(*scene, Peer, Timeout);
    QVERIFY(session);
    QTRY_COMPARE_WITH_TIMEOUT(session->callState(), int(Vorn::MediaEngine::CallBasePtr::Connected), Timeout);

    // The main window's dial pad sends tones during a call: the second number goes into the search field.
    Vorn::Controllers::CommsSessionController* controller = app()->session()->getCommsSessionController();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.data()));
    scene->focus(QStringLiteral("searchInput"));
    scene->type(SecondPeer);
    // The first call is held for the second, if the user agrees.
    Dialogs::MessageWindowTestAnswer confirm;
    confirm.press(QDialogButtonBox::Yes);
    scene->key(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(controller->commsList().size(), 2, Timeout);
    QPointer<Vorn::Controllers::CommunicationSession> other
        = controller->commsList().at(controller->commsList().at(0) == session ? 1 : 0);
    QTRY_COMPARE_WITH_TIMEOUT(other->callState(), int(Vorn::MediaEngine::CallBasePtr::Connected), Timeout);
    scene->setProperty(QStringLiteral("searchInput"), "text", QString());

    QPointer<QML::CommunicationsWindow> callWindow;
    QTRY_VERIFY((callWindow = app()->communicationsWindowManager()->getCommsWindow(session)));
    callWindow->showAndActivate();
    QTRY_VERIFY(callWindow->isVisible());
    QCOMPARE(shownParticipants(callWindow), QStringList());
    QWidget parent;
    QAction* withSecond = nullptr;
    QStringList offered;
    for (QAction* action : callWindow->menuActions()->createTargetMenus(
             &parent, session, Utils::Actions::CommunicationsWindowMenuActions::ActionAddParticipants, false)) {
        offered << action->text();
        if (action->text().contains(SecondPeer))
            withSecond = action;
    }
    QVERIFY2(withSecond, qPrintable(offered.join(" | ")));
    withSecond->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(session->getCall() && session->getCall()->isConferenceCall(), Timeout);
    QTRY_VERIFY(!controller->commsList().contains(other));

    // Both parties on screen.
    const auto bothShown = [&] {
        const QStringList names = shownParticipants(callWindow);
        return names.filter(Peer).size() == 1 && names.filter(SecondPeer).size() == 1;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(bothShown(), qPrintable(shownParticipants(callWindow).join(" | ")), Timeout);

    // Hanging up ends it for both peers, and its share with it.
    session->getCall()->close();
    QTRY_VERIFY_WITH_TIMEOUT(first.lastCallPackets() >= 0, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(second.lastCallPackets() >= 0, Timeout);
    QTRY_VERIFY(controller->commsList().isEmpty());
    window->setActiveView(QStringLiteral("dialpadView"));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipConferenceScene>(argc, argv);
}

#include "tst_sip_conference_scene.moc"
