// The whole program on one's own SIP server: a demo sign-in maps none of the SIP back end; the login
// window's SIP configuration and a sip:// address load it and register, the session offers calls,
// and a registrar that goes away shows in the banner until it is back.
#include "Dialogs/message_window_test_answer.h"
#include "Models/error_info_model.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "support/log_capture.h"
#include "support/private_kamailio.h"
#include "support/sip_libraries.h"
#include "vorn/actions/action.h"
#include "vorn/actions/offered_actions.h"
#include "vorn/backend/plugin_service.h"
#include "vorn/configuration/config.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"

#include <QtTest>

namespace {

using ApplicationSteps::app;
using Vorn::Actions::Action;
using Vorn::Sessions::SubSession;

constexpr int Timeout = 20000;
const QString AlicePassword = QStringLiteral("alice-secret");

} // namespace

class TestSipSessionScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void demoSignInMapsNothingOfSip();
    void signsInWithTheSipConfiguration();
    void registrarAwayShowsInTheBannerUntilItIsBack();

private:
    PrivateKamailio m_Server;
};

void TestSipSessionScene::initTestCase()
{
    QString error;
    QVERIFY(m_Server.addUser(QStringLiteral("alice"), AlicePassword));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    Dialogs::MessageWindowTestAnswer noBoxes;
    QVERIFY(app()->initialize());
    QVERIFY(noBoxes.shown().isEmpty());
}

void TestSipSessionScene::cleanupTestCase()
{
    if (app()->session())
        ApplicationSteps::signOut();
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
    auto* sip = new Vorn::Backend::PluginService(QStringLiteral("zarn_sip"),
        {QCoreApplication::applicationDirPath() + QStringLiteral("/plugins")}, app()->client());
    sip->setOptions(
        {{QStringLiteral("bindAddress"), QLatin1String(PrivateKamailio::Host)}, {QStringLiteral("mediaFiles"), true},
            {QStringLiteral("registrationExpiry"), 2}, {QStringLiteral("retryDelay"), 200}});
    app()->client()->setSchemeService(QStringLiteral("sip"), sip);

    Dialogs::MessageWindowTestAnswer noBoxes;
    LogCapture log;
    QML::LoginWindow* login = app()->loginWindow();
    QVERIFY(login);
    login->setConfigName(QStringLiteral("SIP"));
    login->setIvqAddress(
        QStringLiteral("sip://localhost:%1;transport=tcp").arg(m_Server.port(PrivateKamailio::Transport::Tcp)));
    ApplicationSteps::submitLogin(QStringLiteral("alice"), AlicePassword);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), Timeout);
    QVERIFY(noBoxes.shown().isEmpty());
    QVERIFY(sip->isLoaded());
    QVERIFY(mappedSipLibraries().contains(QStringLiteral("libzarn_sip.so")));
    QCOMPARE(app()->session()->getConfig()->getName(), QStringLiteral("SIP"));
    QCOMPARE(m_Server.registrationsOf(QStringLiteral("alice")), 1);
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
    for (int id : {Action::Call, Action::AnswerCall, Action::Transfer})
        QVERIFY(offered.contains(id));
    for (int id : {Action::CallFromPhone, Action::CallPark, Action::PullCall, Action::RetrieveParkedCall,
             Action::Conference, Action::VideoCall})
        QVERIFY(!offered.contains(id));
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

    ApplicationSteps::signOut();
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipSessionScene>(argc, argv);
}

#include "tst_sip_session_scene.moc"
