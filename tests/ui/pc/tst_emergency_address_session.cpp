// The emergency-address check in the program's own application object, signed in to the
// simulated service with a provider configuration that asks for it, against a loopback HTTPS
// service of the test's own: a check at sign-in that fails signs the user out, one started from
// the menu does not; the user's credentials reach the service; the end of the session stops the
// check; without a check the menu command opens the service's page.
#include "Dialogs/message_window.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Utils/web_services/external_service_verification.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "session_scope.h"
#include "support/desktop_url_capture.h"
#include "support/message_window_test_answer.h"
#include "support/sim_fixtures.h"
#include "support/verification_server.h"
#include "vorn/configuration/config.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QApplication>
#include <QSslConfiguration>
#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;
using Answer = VerificationServer::Answer;
using ConfigValues = QMap<int, QString>;

const QString User = QStringLiteral("ann@example.org");
const QString Password = QStringLiteral("pw1");
constexpr int RetryMs = 50;

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace"}]}
  ]
})";

int openWaitingBoxes()
{
    int open = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<Dialogs::MessageWindow*>(widget);
        open += box && box->isVisible() && box->windowTitle() == QLatin1String("Waiting...") ? 1 : 0;
    }
    return open;
}

} // namespace

class TestEmergencyAddressSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void failedCheck_data();
    void failedCheck();
    void sessionEndStopsTheCheck();
    void withoutCheckTheMenuOpensThePage();

private:
    // Signs in with a service whose status answers with statusBody.
    void signInWith(const ConfigValues& values, const QByteArray& statusBody = R"({"statusCode": 0})");
    QAction* updateAction() const
    {
        return app()->getMenuActionProvider()->action(Providers::MenuActionId::UpdateEmergencyAddress);
    }

    Vorn::Sim::Service m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    TestCertificate m_Certificate;
    std::unique_ptr<VerificationServer> m_Server;
    std::unique_ptr<DesktopUrlCapture> m_Opened;
};

void TestEmergencyAddressSession::initTestCase()
{
    m_Certificate = TestCertificate::generate(QStringLiteral("address.test"));
    QVERIFY(!m_Certificate.certificate.isNull());
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(m_Certificate.certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestEmergencyAddressSession::cleanup()
{
    ApplicationSteps::signOut();
    m_Config.reset();
    m_Server.reset();
    m_Opened.reset();
    m_Service.clearRequests();
}

void TestEmergencyAddressSession::signInWith(const ConfigValues& values, const QByteArray& statusBody)
{
    m_Opened = std::make_unique<DesktopUrlCapture>(QStringList {QStringLiteral("https")});
    m_Server = std::make_unique<VerificationServer>(m_Certificate);
    m_Server->route("/session",
        Answer {200,
            {QStringLiteral(R"({"redirect_url": "https://address.example.org/u", "status_url": "%1"})")
                    .arg(m_Server->url("/status"))
                    .toUtf8()},
            true});
    m_Server->route("/status", Answer {200, {statusBody}, false});
    ConfigValues configured = values;
    configured.insert(420, m_Server->url("/session"));
    m_Config = SimFixtures::config(QStringLiteral("t"), configured);
    app()->signin(User, Password, m_Config.get(), QString());
    QTRY_VERIFY(app()->mainWindow());
}

void TestEmergencyAddressSession::failedCheck_data()
{
    QTest::addColumn<bool>("atSignIn");
    QTest::addColumn<bool>("signedOut");
    QTest::newRow("checked at sign-in: signed out") << true << true;
    QTest::newRow("started from the menu: stays") << false << false;
}

void TestEmergencyAddressSession::failedCheck()
{
    QFETCH(bool, atSignIn);
    QFETCH(bool, signedOut);
    Dialogs::MessageWindowTestAnswer answer;
    if (atSignIn)
        answer.press(QDialogButtonBox::Yes);
    signInWith({{atSignIn ? 418 : 419, "true"}, {421, "true"}}, R"({"statusCode": 30})");
    QVERIFY(app()->sessionScope()->externalServiceVerification());
    if (!atSignIn) {
        QVERIFY(updateAction()->isVisible());
        updateAction()->trigger();
    }

    QTRY_COMPARE(m_Server->hits("/status"), 1);
    QTRY_COMPARE(openWaitingBoxes(), 0);
    // The user's own service credentials, as the 401 asked for them.
    QCOMPARE(
        m_Server->received().at(1).authorization, "Basic " + (User + QLatin1Char(':') + Password).toUtf8().toBase64());
    QCOMPARE(m_Opened->opened, QList<QUrl> {QUrl(QStringLiteral("https://address.example.org/u"))});
    if (signedOut) {
        QTRY_VERIFY(!app()->session());
        QTRY_VERIFY(app()->loginWindow());
    } else {
        // Nothing is to come: only a short wait can show it.
        QTest::qWait(200);
        QVERIFY(app()->session());
        QVERIFY(app()->mainWindow());
    }
}

// Signing out while the status is awaited takes the check, its request and its box along.
void TestEmergencyAddressSession::sessionEndStopsTheCheck()
{
    Dialogs::MessageWindowTestAnswer answer;
    answer.press(QDialogButtonBox::Yes);
    signInWith({{418, "true"}, {421, "true"}}, R"({"statusCode": 2})");
    QPointer<Utils::ExternalServiceVerification> verification = app()->sessionScope()->externalServiceVerification();
    QVERIFY(verification);
    QTRY_VERIFY(m_Server->hits("/status") >= 1);
    QCOMPARE(openWaitingBoxes(), 1);
    // Asked again at a short interval, so that a short wait spans several.
    verification->setRetryInterval(RetryMs);
    const int polled = m_Server->hits("/status");
    QTRY_VERIFY(m_Server->hits("/status") > polled);

    ApplicationSteps::signOut();
    QVERIFY(!verification);
    QCOMPARE(openWaitingBoxes(), 0);
    const int asked = m_Server->hits("/status");
    // Nothing is to come, so only a wait can show it: four of those intervals.
    QTest::qWait(4 * RetryMs);
    QCOMPARE(m_Server->hits("/status"), asked);
}

// Without the service switch (421) there is no check: the menu opens the page instead.
void TestEmergencyAddressSession::withoutCheckTheMenuOpensThePage()
{
    Dialogs::MessageWindowTestAnswer answer;
    signInWith({{418, "true"}, {419, "true"}});
    QVERIFY(!app()->sessionScope()->externalServiceVerification());
    updateAction()->trigger();
    QTRY_COMPARE(m_Opened->opened.size(), 1);
    QCOMPARE(m_Opened->opened.at(0).path(), QStringLiteral("/session"));
    QVERIFY(answer.shown().isEmpty());
    QCOMPARE(m_Server->received().size(), 0);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestEmergencyAddressSession>(argc, argv);
}

#include "tst_emergency_address_session.moc"
