// The whole program signed in to one's own SIP server while its registrar is away for a while: the
// user stays signed in, the banner says calls are unavailable while the SIP sub-session is down and
// nothing once it is registered again, and a call placed from the dial pad afterwards connects.
//
// The outage lasts ZARN_REGISTRAR_OUTAGE_SECONDS (8 by default, so that the program stays under a
// minute on a loaded machine; 60, a registrar restarted slowly, makes it run well over a minute).
// The back end's retry waits are shortened through the plugin's options, as users never do.
#include "Models/error_info_model.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/main_window.h"
#include "sip_program_steps.h"
#include "support/message_window_test_answer.h"
#include "support/private_kamailio.h"
#include "support/qml_scene.h"
#include "support/sip_peer_process.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;
using Vorn::Sessions::SessionManagerBase;
using Vorn::Sessions::SubSession;

constexpr int Timeout = 20000;
const QString AlicePassword = QStringLiteral("alice-secret");
const QString Peer = QStringLiteral("2002");
const QString PeerPassword = QStringLiteral("peer-secret");

int outageSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ZARN_REGISTRAR_OUTAGE_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 8;
}

} // namespace

class TestSipRegistrarOutageScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void registrarAwayForAWhileThenACall();

private:
    PrivateKamailio m_Server;
};

void TestSipRegistrarOutageScene::initTestCase()
{
    SipProgramSteps::startServerAndProgram(m_Server, {{QStringLiteral("alice"), AlicePassword}, {Peer, PeerPassword}});
}

void TestSipRegistrarOutageScene::cleanupTestCase()
{
    SipProgramSteps::finish();
}

void TestSipRegistrarOutageScene::cleanup()
{
    m_Server.printLogIfFailed();
}

void TestSipRegistrarOutageScene::registrarAwayForAWhileThenACall()
{
    // The users' registration length; only the waits between tries are short.
    SipProgramSteps::useSipPlugin({{QStringLiteral("retryDelay"), 200}, {QStringLiteral("maxRetryDelay"), 1000}});
    Dialogs::MessageWindowTestAnswer noBoxes;
    SipProgramSteps::submitSipLogin(m_Server, QStringLiteral("alice"), AlicePassword);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), Timeout);
    QPointer<QML::MainWindow> window = app()->mainWindow();
    QPointer<SessionManagerBase> session = app()->session();
    SubSession* calls = session->getSubSession(SubSession::SIP);
    QVERIFY(calls);
    QTRY_COMPARE(calls->getState(), SubSession::Connected);
    Models::ErrorInfoModel* banner = window->errorInfoModel();
    QTRY_COMPARE(banner->rowCount(), 0);
    QSignalSpy sessionStates(session.data(), &SessionManagerBase::stateChange);

    m_Server.stop();
    QTRY_COMPARE_WITH_TIMEOUT(calls->getState(), SubSession::Reconnecting, Timeout);
    QTRY_COMPARE(ApplicationSteps::bannerTitles(*window), QStringList {QStringLiteral("Calls unavailable")});

    // The registrar stays away for the outage, whatever the back end tries meanwhile.
    QElapsedTimer away;
    away.start();
    QEventLoop outage;
    // A coarse timer may end up to 5 % early.
    QTimer::singleShot(outageSeconds() * 1000, Qt::PreciseTimer, &outage, &QEventLoop::quit);
    outage.exec();
    QCOMPARE(calls->getState(), SubSession::Reconnecting);
    QCOMPARE(ApplicationSteps::bannerTitles(*window), QStringList {QStringLiteral("Calls unavailable")});
    QString error;
    const qint64 mark = m_Server.logMark();
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    QVERIFY(away.elapsed() >= outageSeconds() * 1000);

    // Registered again: the banner has nothing to say; the user was signed in all along.
    QTRY_COMPARE_WITH_TIMEOUT(calls->getState(), SubSession::Connected, Timeout);
    QTRY_COMPARE(banner->rowCount(), 0);
    QCOMPARE(app()->session(), session.data());
    QCOMPARE(app()->mainWindow(), window.data());
    QCOMPARE(session->getState(), SessionManagerBase::SignedIn);
    QCOMPARE(sessionStates.size(), 0);
    QVERIFY(noBoxes.shown().isEmpty());

    // The restarted registrar knows Alice again: the dial pad reaches a peer that registered since.
    QTRY_VERIFY_WITH_TIMEOUT(m_Server.registrationsOf(QStringLiteral("alice"), mark) >= 1, Timeout);
    SipPeerProcess peer;
    QVERIFY2(peer.start(m_Server.registrarUri(PrivateKamailio::Transport::Tcp), Peer, PeerPassword,
                 QLatin1String(PrivateKamailio::Domain), &error),
        qPrintable(error));
    window->resize(300, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    auto scene = std::make_unique<QmlScene>(window.data());
    QPointer<Vorn::Controllers::CommunicationSession> call = SipProgramSteps::dial(*scene, Peer, Timeout);
    QVERIFY(call);
    QTRY_COMPARE_WITH_TIMEOUT(peer.count("ringing"), 1, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(call->callState(), int(Vorn::MediaEngine::CallBasePtr::Connected), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(peer.count("connected"), 1, Timeout);
    call->getCall()->close();
    QTRY_VERIFY_WITH_TIMEOUT(peer.lastCallPackets() >= 0, Timeout);

    ApplicationSteps::signOut();
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipRegistrarOutageScene>(argc, argv);
}

#include "tst_sip_registrar_outage_scene.moc"
