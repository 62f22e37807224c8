// The whole program signs in to its own SIP server over TLS: a server whose certificate does not
// verify is refused ("Untrusted Server", no registration, back at the sign-in form), and once the
// certificate's authority is trusted the same address signs in and registers.
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "sip_program_steps.h"
#include "support/message_window_test_answer.h"
#include "support/private_kamailio.h"
#include "support/test_certificates.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"

#include <QtTest>

namespace {

using ApplicationSteps::app;

constexpr int Timeout = 20000;
const QString AlicePassword = QStringLiteral("alice-secret");

} // namespace

class TestSipTlsScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void unverifiedCertificateIsRefused();
    void trustedCertificateSignsIn();

private:
    // The login window with the SIP configuration and the server's TLS address; Sign In.
    void submitTlsLogin();

    PrivateKamailio m_Server;
};

void TestSipTlsScene::initTestCase()
{
    SipProgramSteps::startServerAndProgram(m_Server, {{QStringLiteral("alice"), AlicePassword}});
    SipProgramSteps::useSipPlugin();
}

void TestSipTlsScene::cleanupTestCase()
{
    SipProgramSteps::finish();
    distrustTestAuthority(m_Server.caCertificateFile());
}

void TestSipTlsScene::cleanup()
{
    m_Server.printLogIfFailed();
}

void TestSipTlsScene::submitTlsLogin()
{
    QML::LoginWindow* login = app()->loginWindow();
    QVERIFY(login);
    login->setConfigName(QStringLiteral("SIP"));
    login->setIvqAddress(
        QStringLiteral("sip://localhost:%1;transport=tls").arg(m_Server.port(PrivateKamailio::Transport::Tls)));
    ApplicationSteps::submitLogin(QStringLiteral("alice"), AlicePassword);
}

void TestSipTlsScene::unverifiedCertificateIsRefused()
{
    Dialogs::MessageWindowTestAnswer answer;
    answer.press(QDialogButtonBox::Ok);
    const qint64 mark = m_Server.logMark();
    submitTlsLogin();
    QTRY_COMPARE_WITH_TIMEOUT(answer.shown().size(), 1, Timeout);
    QCOMPARE(answer.shown().at(0).title, QStringLiteral("Untrusted Server"));
    QVERIFY(!app()->session());
    QVERIFY(!app()->mainWindow());
    QTRY_VERIFY(answer.shown().at(0).answered);
    QVERIFY(app()->loginWindow());
    // Nothing reached the registrar: the connection ended at the certificate.
    QCOMPARE(m_Server.registrationsOf(QStringLiteral("alice"), mark), 0);
}

void TestSipTlsScene::trustedCertificateSignsIn()
{
    trustTestAuthority(m_Server.caCertificateFile());
    Dialogs::MessageWindowTestAnswer noBoxes;
    const qint64 mark = m_Server.logMark();
    submitTlsLogin();
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), Timeout);
    QVERIFY(noBoxes.shown().isEmpty());
    Vorn::Sessions::SubSession* calls = app()->session()->getSubSession(Vorn::Sessions::SubSession::SIP);
    QVERIFY(calls);
    QTRY_COMPARE_WITH_TIMEOUT(calls->getState(), Vorn::Sessions::SubSession::Connected, Timeout);
    QCOMPARE(m_Server.newRegistrationsOf(QStringLiteral("alice"), mark), 1);
    ApplicationSteps::signOut();
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipTlsScene>(argc, argv);
}

#include "tst_sip_tls_scene.moc"
