// The whole program signed in to one's own SIP server on a machine without a camera: video asked for
// in a call under way cannot start, the "Video Call Failed" box says so, and the call goes on with
// audio.
#include "Dialogs/message_window_test_answer.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/main_window.h"
#include "sip_program_steps.h"
#include "support/private_kamailio.h"
#include "support/qml_scene.h"
#include "support/sip_peer_process.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"

#include <QDir>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;
using Vorn::MediaEngine::CallBasePtr;
using Vorn::Sessions::SubSession;

constexpr int Timeout = 20000;
const QString AlicePassword = QStringLiteral("alice-secret");
const QString Peer = QStringLiteral("2002");
const QString PeerPassword = QStringLiteral("peer-secret");

} // namespace

class TestSipVideoScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void videoWithoutCameraLeavesAnAudioCall();

private:
    PrivateKamailio m_Server;
};

void TestSipVideoScene::initTestCase()
{
    SipProgramSteps::startServerAndProgram(m_Server, {{QStringLiteral("alice"), AlicePassword}, {Peer, PeerPassword}});
}

void TestSipVideoScene::cleanupTestCase()
{
    SipProgramSteps::finish();
}

void TestSipVideoScene::cleanup()
{
    m_Server.printLogIfFailed();
}

void TestSipVideoScene::videoWithoutCameraLeavesAnAudioCall()
{
    if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty())
        QSKIP("This machine has a camera");
    SipProgramSteps::useSipPlugin();
    SipProgramSteps::submitSipLogin(m_Server, QStringLiteral("alice"), AlicePassword);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), Timeout);
    QPointer<QML::MainWindow> window = app()->mainWindow();
    SubSession* calls = app()->session()->getSubSession(SubSession::SIP);
    QVERIFY(calls);
    QTRY_COMPARE_WITH_TIMEOUT(calls->getState(), SubSession::Connected, Timeout);
    SipPeerProcess peer;
    QString error;
    QVERIFY2(peer.start(m_Server.registrarUri(PrivateKamailio::Transport::Tcp), Peer, PeerPassword,
                 QLatin1String(PrivateKamailio::Domain), &error),
        qPrintable(error));
    window->resize(300, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    auto scene = std::make_unique<QmlScene>(window.data());
    QPointer<Vorn::Controllers::CommunicationSession> session = SipProgramSteps::dial(*scene, Peer, Timeout);
    QVERIFY(session);
    QTRY_COMPARE_WITH_TIMEOUT(session->callState(), int(CallBasePtr::Connected), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(peer.count("connected"), 1, Timeout);

    // The call's video command: no camera here, so the box, and the call stays as it was.
    Dialogs::MessageWindowTestAnswer answers;
    answers.press(QDialogButtonBox::Ok);
    session->getCall()->setVideo(true);
    QTRY_COMPARE_WITH_TIMEOUT(answers.shown().size(), 1, Timeout);
    QCOMPARE(answers.shown().at(0).title, QStringLiteral("Video Call Failed"));
    QCOMPARE(session->getCall()->getVideoState(), 0);
    QCOMPARE(session->callState(), int(CallBasePtr::Connected));

    // Its audio went on: the peer received the program's sound (hung up at once, the call could end
    // before any came).
    QTRY_COMPARE_WITH_TIMEOUT(peer.count("hearing"), 1, Timeout);
    session->getCall()->close();
    QTRY_VERIFY_WITH_TIMEOUT(peer.lastCallPackets() >= 0, Timeout);
    QVERIFY2(peer.lastCallPackets() > 0, peer.lines().join(' ').constData());
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipVideoScene>(argc, argv);
}

#include "tst_sip_video_scene.moc"
