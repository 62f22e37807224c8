// The whole program signed in to a private XMPP server and a private Kamailio with the configuration
// "XMPP and SIP": both sub-sessions come up, the session offers chat and calls, and the banner shows
// the calls' sub-session down while its registrar is away, with chat going on; calls that come up only
// after the sign-in bring the busy lamp's watched line.
#include "Models/error_info_model.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/components/tool_windows.h"
#include "sip_program_steps.h"
#include "support/main_window_parts.h"
#include "support/message_window_test_answer.h"
#include "support/private_kamailio.h"
#include "support/private_xmpp_server.h"
#include "vorn/actions/action.h"
#include "vorn/actions/offered_actions.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/blf_controller.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"

#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;
using Vorn::Actions::Action;
using Vorn::Contacts::IContact;
using Vorn::Sessions::SubSession;

// In milliseconds. It is given where a wait depends on a server being started, stopped or reached
// again; the plain QTRY macros give up after five seconds.
constexpr int Timeout = 20000;
// One password for both of Alice's accounts.
const QString AlicePassword = QStringLiteral("alice-secret");
// Whose line Alice watches.
const QString Colleague = QStringLiteral("bob");

} // namespace

// Both servers start once and serve both tests. Each test signs in through submitLogin() and signs
// out at its end. The first test leaves Kamailio running again and the second stops it before
// signing in, so the second begins with a sign-in while the registrar is away.
class TestPairedSessionScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void oneSignInOpensChatAndCalls();
    void callsComingUpLateBringTheWatchedLine();

private:
    // The parameters are appended to the SIP address as they stand, so they must bring their own
    // leading semicolon.
    void submitLogin(const QString& parameters = QString());

    PrivateKamailio m_Kamailio;
    // Must stay declared before m_Xmpp: members are initialised in the order of declaration, and
    // the reference below is bound by dereferencing this pointer.
    const std::unique_ptr<PrivateXmppServer> m_OwnXmpp = PrivateXmppServer::make();
    PrivateXmppServer& m_Xmpp = *m_OwnXmpp;
};

void TestPairedSessionScene::initTestCase()
{
    QString error;
    // A presence server too, for the watched line.
    m_Kamailio.setPresence(true);
    // The same name and password are used for the XMPP account below, because the login form takes
    // only one pair for both services.
    QVERIFY(m_Kamailio.addUser(QStringLiteral("alice"), AlicePassword));
    QVERIFY(m_Kamailio.addUser(Colleague, QStringLiteral("bob-secret")));
    QVERIFY2(m_Kamailio.start(&error), qPrintable(error));
    QVERIFY2(m_Xmpp.createAccount(QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    QVERIFY2(m_Xmpp.start(&error), qPrintable(error));
    m_Xmpp.trustCaCertificate();
    ApplicationSteps::startQuietly();
    // Both tests wait for the calls to reconnect, so the retry settings are given here, before the
    // first sign-in, and kept small against Timeout.
    SipProgramSteps::useSipPlugin({{QStringLiteral("retryDelay"), 200}, {QStringLiteral("maxRetryDelay"), 1000}});
}

void TestPairedSessionScene::cleanupTestCase()
{
    // A failed check returns from its test before the signOut() at the end, so a session can still
    // be open here.
    if (app()->session())
        ApplicationSteps::signOut();
}

void TestPairedSessionScene::cleanup()
{
    // Runs after each test, a failed one included, so the servers' logs appear next to the failure
    // they belong to.
    m_Kamailio.printLogIfFailed();
    m_Xmpp.printLogIfFailed();
}

void TestPairedSessionScene::submitLogin(const QString& parameters)
{
    QML::LoginWindow* login = app()->loginWindow();
    // On failure this returns from the helper only; the calling test goes on to its own wait for
    // the main window.
    QVERIFY(login);
    login->setConfigName(QStringLiteral("XMPP and SIP"));
    // Two addresses separated by a space, one for each sub-session. Each arg() fills the lowest
    // marker still left, so the order of the calls matters. With ";watch=bob" as parameters the
    // second address ends in ";transport=tcp;watch=bob".
    login->setIvqAddress(QStringLiteral("xmpp://%1:%2 sip://localhost:%3;transport=tcp%4")
                             .arg(m_Xmpp.host())
                             .arg(m_Xmpp.port())
                             .arg(m_Kamailio.port(PrivateKamailio::Transport::Tcp))
                             .arg(parameters));
    ApplicationSteps::submitLogin(m_Xmpp.jid(QStringLiteral("alice")), AlicePassword);
}

void TestPairedSessionScene::oneSignInOpensChatAndCalls()
{
    // Has to exist before the sign-in starts, so that a message box raised on the way is recorded
    // in shown().
    Dialogs::MessageWindowTestAnswer noBoxes;
    // Taken before the sign-in, so that the count of registrations below leaves out what the log
    // already held.
    const qint64 mark = m_Kamailio.logMark();
    submitLogin();
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), Timeout);
    QVERIFY(noBoxes.shown().isEmpty());
    QCOMPARE(app()->session()->getConfig()->getName(), QStringLiteral("XMPP and SIP"));

    SubSession* chat = app()->session()->getSubSession(SubSession::XMPP);
    SubSession* calls = app()->session()->getSubSession(SubSession::SIP);
    QVERIFY(chat && chat->isEnabled());
    QVERIFY(calls && calls->isEnabled());
    QTRY_COMPARE(chat->getState(), SubSession::Connected);
    QTRY_COMPARE(calls->getState(), SubSession::Connected);
    // Exactly one: a sub-session that registered twice during the one sign-in would fail here,
    // although it ends up connected all the same.
    QCOMPARE(m_Kamailio.newRegistrationsOf(QStringLiteral("alice"), mark), 1);
    const QList<int> offered = Vorn::Actions::offeredActions(app()->session()->getConfig());
    for (int id : {Action::Call, Action::AnswerCall, Action::Transfer})
        QVERIFY2(offered.contains(id), qPrintable(QString::number(id)));
    Models::ErrorInfoModel* banner = app()->mainWindow()->errorInfoModel();
    QTRY_COMPARE(banner->rowCount(), 0);

    // The registrar goes away: only calls are unavailable, chat stays up; then calls come back.
    m_Kamailio.stop();
    // The client is not told about the stop; it has to notice the lost server itself, hence the
    // long wait.
    QTRY_COMPARE_WITH_TIMEOUT(calls->getState(), SubSession::Reconnecting, Timeout);
    // The whole list is compared, so a second title, such as one about chat, would fail as well.
    QTRY_COMPARE(
        ApplicationSteps::bannerTitles(*app()->mainWindow()), QStringList {QStringLiteral("Calls unavailable")});
    // Checked without waiting: chat should not have left this state, so there is nothing to wait
    // for.
    QCOMPARE(chat->getState(), SubSession::Connected);
    QString error;
    // The address given at sign-in contains the port, so coming back relies on the restarted
    // server using the same one.
    QVERIFY2(m_Kamailio.start(&error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(calls->getState(), SubSession::Connected, Timeout);
    QTRY_COMPARE(banner->rowCount(), 0);
    // Losing and regaining one sub-session must not have ended the session as a whole.
    QCOMPARE(app()->session()->getState(), Vorn::Sessions::SessionManagerBase::SignedIn);

    ApplicationSteps::signOut();
}

void TestPairedSessionScene::callsComingUpLateBringTheWatchedLine()
{
    Dialogs::MessageWindowTestAnswer noBoxes;
    // Stopped before the sign-in, so the calls cannot come up with it. submitLogin() still asks
    // the stopped server for its port, which therefore has to outlast stop().
    m_Kamailio.stop();
    submitLogin(QStringLiteral(";watch=") + Colleague);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), Timeout);
    QVERIFY(noBoxes.shown().isEmpty());
    SubSession* calls = app()->session()->getSubSession(SubSession::SIP);
    QVERIFY(calls && calls->isEnabled());
    // The main window is already open here: chat alone is enough to sign in, and the calls go on
    // trying in the background.
    QTRY_COMPARE_WITH_TIMEOUT(calls->getState(), SubSession::Reconnecting, Timeout);
    // Shows that the busy lamp part does not exist yet, so the window found further down can only
    // come from the late connection.
    QVERIFY(!app()->session()->getBlfController());

    QString error;
    QVERIFY2(m_Kamailio.start(&error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(calls->getState(), SubSession::Connected, Timeout);
    QCOMPARE(calls->currentHost(), QStringLiteral("localhost"));
    // Made up of the user name and the host of the SIP address; the port and the parameters are
    // not part of it.
    QCOMPARE(app()->session()->contactsManager()->getOwnContact()->propertyText(Vorn::Contacts::Properties::Uri),
        QStringLiteral("sip:alice@localhost"));
    // The Team Telephony window lists the watched line, available once the server tells it.
    QTRY_VERIFY_WITH_TIMEOUT(toolWindowsOf(app()->mainWindow())->blfWindow(), Timeout);
    const QList<IContact*> lines = app()->session()->contactsManager()->getBusyLampContacts();
    QCOMPARE(lines.size(), 1);
    // The line is known by the bare name given in the watch parameter, not by a full SIP address.
    QCOMPARE(lines.first()->propertyText(Vorn::Contacts::Properties::WorkPhone), Colleague);
    // The contact exists before its state is known, so the state is waited for separately. The
    // casts let a failure print both values as numbers.
    QTRY_COMPARE_WITH_TIMEOUT(int(lines.first()->getBlfState()), int(IContact::BlfAvailable), Timeout);

    ApplicationSteps::signOut();
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestPairedSessionScene>(argc, argv);
}

#include "tst_paired_session_scene.moc"
