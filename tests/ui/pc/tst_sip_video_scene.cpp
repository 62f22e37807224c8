// The whole program signed in to one's own SIP server. On a machine without a camera, video asked for
// in a call under way cannot start, the "Video Call Failed" box says so, and the call goes on with
// audio. With the camera the user chose (the media library's still picture, which the machine's media
// stack lists here) and its size, the other party receives the program's pictures at that size, the
// call's window shows them in its preview and the other party's (its own still picture) in its remote
// surface.
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/video_call.h"
#include "libqml/components/main_window.h"
#include "sip_program_steps.h"
#include "support/message_window_test_answer.h"
#include "support/picture_content.h"
#include "support/private_kamailio.h"
#include "support/qml_scene.h"
#include "support/recording_media_backend.h"
#include "support/sip_peer_process.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/media_engine/media_handler_video.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;
using Vorn::SettingsCatalogue;
using Vorn::MediaEngine::CallBasePtr;
using Vorn::MediaEngine::IMediaHandlerVideo;
using Vorn::Sessions::SubSession;

constexpr int Timeout = 20000;
const QString AlicePassword = QStringLiteral("alice-secret");
const QString Peer = QStringLiteral("2002");
const QString PeerPassword = QStringLiteral("peer-secret");
// The media library's camera that every machine has: a still picture of its own.
const QByteArray StillPicture = "StaticImage: Static picture";

} // namespace

class TestSipVideoScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void videoWithoutCameraLeavesAnAudioCall();
    void chosenCameraPicturesTravelBothWays();

private:
    // Signs in with the SIP configuration; the call's session, connected with the peer's audio.
    QPointer<Vorn::Controllers::CommunicationSession> callPeer(SipPeerProcess& peer);

    PrivateKamailio m_Server;
    QTemporaryDir m_PictureDir;
    // The machine's media stack as the program sees it: nothing until a test says.
    RecordingMediaBackend m_Media;
    std::unique_ptr<QmlScene> m_Scene;
};

void TestSipVideoScene::initTestCase()
{
    SipProgramSteps::startServerAndProgram(m_Server, {{QStringLiteral("alice"), AlicePassword}, {Peer, PeerPassword}});
    // The still-picture camera shows a picture of the test's own, whatever the machine has installed:
    // one the library's decoder would halve to 264 x 216 rather than give the chosen 320 x 240.
    QVERIFY(m_PictureDir.isValid());
    const QString picture = m_PictureDir.filePath(QStringLiteral("still.jpg"));
    QImage still(528, 432, QImage::Format_RGB32);
    still.fill(QColor(40, 160, 90));
    for (int y = 0; y < still.height() / 2; ++y) {
        for (int x = 0; x < still.width(); ++x)
            still.setPixel(x, y, qRgb(200, 60, 40));
    }
    QVERIFY(still.save(picture, "JPEG"));
    SipProgramSteps::useSipPlugin({{QStringLiteral("stillPicture"), picture}});
}

void TestSipVideoScene::cleanupTestCase()
{
    SipProgramSteps::finish();
}

void TestSipVideoScene::cleanup()
{
    m_Server.printLogIfFailed();
    m_Scene.reset();
    ApplicationSteps::signOut();
}

QPointer<Vorn::Controllers::CommunicationSession> TestSipVideoScene::callPeer(SipPeerProcess& peer)
{
    SipProgramSteps::submitSipLogin(m_Server, QStringLiteral("alice"), AlicePassword);
    if (!QTest::qWaitFor([] { return app()->mainWindow() != nullptr; }, Timeout))
        return nullptr;
    QPointer<QML::MainWindow> window = app()->mainWindow();
    SubSession* calls = app()->session()->getSubSession(SubSession::SIP);
    if (!calls || !QTest::qWaitFor([calls] { return calls->getState() == SubSession::Connected; }, Timeout))
        return nullptr;
    QString error;
    if (!peer.start(m_Server.registrarUri(PrivateKamailio::Transport::Tcp), Peer, PeerPassword,
            QLatin1String(PrivateKamailio::Domain), &error)) {
        qWarning() << error;
        return nullptr;
    }
    window->resize(300, 700);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.data()))
        return nullptr;
    m_Scene = std::make_unique<QmlScene>(window.data());
    QPointer<Vorn::Controllers::CommunicationSession> session = SipProgramSteps::dial(*m_Scene, Peer, Timeout);
    if (!session
        || !QTest::qWaitFor([&] { return session && session->callState() == int(CallBasePtr::Connected); }, Timeout)
        || !QTest::qWaitFor([&] { return peer.count("connected") == 1; }, Timeout))
        return nullptr;
    return session;
}

void TestSipVideoScene::videoWithoutCameraLeavesAnAudioCall()
{
    if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty())
        QSKIP("This machine has a camera");
    SipPeerProcess peer;
    QPointer<Vorn::Controllers::CommunicationSession> session = callPeer(peer);
    QVERIFY(session);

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

void TestSipVideoScene::chosenCameraPicturesTravelBothWays()
{
    // What the Video page stores for the user's choice, before the session starts.
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QString::fromLatin1(StillPicture));
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureResolution, int(IMediaHandlerVideo::Small));
    // The machine's media stack lists that camera (and a microphone and speaker, so that reading the
    // devices for the video finds nothing missing).
    Vorn::Media::Devices& machine = m_Media.machine;
    machine.cameras = {{StillPicture, QStringLiteral("Static picture")}};
    machine.defaultCamera = StillPicture;
    machine.cameraResolutions.insert(StillPicture, {QSize(320, 240), QSize(640, 480)});
    machine.audioInputs = {{"mic", QStringLiteral("Microphone")}};
    machine.audioOutputs = {{"speaker", QStringLiteral("Speaker")}};
    machine.defaultAudioInput = "mic";
    machine.defaultAudioOutput = "speaker";
    SipPeerProcess peer;
    peer.setVideo(QStringLiteral("cif"));
    QPointer<Vorn::Controllers::CommunicationSession> session = callPeer(peer);
    QVERIFY(session);

    // The call's video command.
    Dialogs::MessageWindowTestAnswer answers;
    session->getCall()->setVideo(true);
    QTRY_COMPARE_WITH_TIMEOUT(session->getCall()->getVideoState(), int(CallBasePtr::Connected), Timeout);
    QPointer<QML::CommunicationsWindow> window;
    QTRY_VERIFY_WITH_TIMEOUT((window = app()->communicationsWindowManager()->getCommsWindow(session)), Timeout);
    QML::Communications::VideoCall* video = window->videoCallWidget();
    QVERIFY(video);

    // The peer receives the program's pictures at the chosen size, and the preview shows them at that
    // size: the test's picture, scaled to it.
    QTRY_COMPARE_WITH_TIMEOUT(peer.seenPictureSize(), QSize(320, 240), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(video->preview()->frame().size(), QSize(320, 240), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(hasContent(video->preview()->frame()), Timeout);
    // The peer's picture, at its camera's size, in the remote surface.
    QTRY_COMPARE_WITH_TIMEOUT(video->frame().size(), QSize(352, 288), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(hasContent(video->frame()), Timeout);
    QVERIFY(answers.shown().isEmpty());
    // The engine read the machine's cameras for the video and took the one the user chose; the
    // pictures are the service's, the program opened no camera of its own.
    Vorn::MediaEngine::CallControllerBase* engine = app()->session()->getCallController();
    QTRY_VERIFY_WITH_TIMEOUT(engine->devicesLoaded(), Timeout);
    QCOMPARE(engine->GetMediaHandlerVideo()->captureCamera().name(), StillPicture);
    QCOMPARE(m_Media.camerasAsked, 0);
    QCOMPARE(peer.seenPictureSize(), QSize(320, 240));

    session->getCall()->close();
    QTRY_VERIFY_WITH_TIMEOUT(peer.lastCallPackets() > 0, Timeout);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipVideoScene>(argc, argv);
}

#include "tst_sip_video_scene.moc"
