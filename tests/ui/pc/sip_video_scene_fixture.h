#pragma once

#include "application_steps.h"
#include "libqml/components/main_window.h"
#include "sip_program_steps.h"
#include "support/private_kamailio.h"
#include "support/qml_scene.h"
#include "support/recording_media_backend.h"
#include "support/sip_peer_process.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"

#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace SipVideoScene {

inline constexpr int Timeout = 20000;
inline const QString AlicePassword = QStringLiteral("alice-secret");
inline const QString Peer = QStringLiteral("2002");
inline const QString PeerPassword = QStringLiteral("peer-secret");

} // namespace SipVideoScene

// The program on one's own SIP server with the media library's still-picture camera showing a
// picture of the test's own, as both video tests share it; each case signs in and calls the peer.
class SipVideoSceneFixture : public QObject
{
protected:
    // For initTestCase.
    void startProgram()
    {
        using namespace SipVideoScene;
        SipProgramSteps::startServerAndProgram(
            m_Server, {{QStringLiteral("alice"), AlicePassword}, {Peer, PeerPassword}});
        // Whatever the machine has installed: a picture the library's decoder would halve to 264 x 216
        // rather than give the chosen 320 x 240.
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

    // For cleanup.
    void afterCase()
    {
        m_Server.printLogIfFailed();
        m_Scene.reset();
        ApplicationSteps::signOut();
    }

    // Signs in with the SIP configuration; the call's session, connected with the peer's audio.
    QPointer<Vorn::Controllers::CommunicationSession> callPeer(SipPeerProcess& peer)
    {
        using namespace SipVideoScene;
        using ApplicationSteps::app;
        using Vorn::Sessions::SubSession;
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
        using Vorn::MediaEngine::CallBasePtr;
        if (!session
            || !QTest::qWaitFor([&] { return session && session->callState() == int(CallBasePtr::Connected); }, Timeout)
            || !QTest::qWaitFor([&] { return peer.count("connected") == 1; }, Timeout))
            return nullptr;
        return session;
    }

    PrivateKamailio m_Server;
    QTemporaryDir m_PictureDir;
    // The machine's media stack as the program sees it: nothing until a test says.
    RecordingMediaBackend m_Media;
    std::unique_ptr<QmlScene> m_Scene;
};
