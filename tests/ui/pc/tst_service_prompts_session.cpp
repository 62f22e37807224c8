// The service's prompts met by a signed-in user of the program: the disclaimer's answer and the
// proxy credentials typed into the dialog reach the service and the proxy, and a declined update
// leaves the session running.
#include "Dialogs/simple_credentials_dialog.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "support/auth_proxy.h"
#include "support/desktop_url_capture.h"
#include "support/message_window_test_answer.h"
#include "vorn/client.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

using ApplicationSteps::app;
using Button = QDialogButtonBox::StandardButton;
using Vorn::Backend::Request;

// This pair must match the account in Fixture, or the sign-in in init() has no account to use.
const QString User = QStringLiteral("ann@example.org");
const QString Password = QStringLiteral("pw1");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [{"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example"}]
})";

// Null until the dialog is on screen, which lets the tests poll it with QTRY_VERIFY while the
// service's request makes its way to the user interface.
Dialogs::SimpleCredentialsDialog* openCredentialsDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Dialogs::SimpleCredentialsDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// Runs the prompts through the whole program. One simulated service and one application serve all
// the cases, while init() and cleanup() give each case a session of its own. A test makes the
// service ask something, waits for the box or dialog, and then looks at what came back to the
// service or the proxy. Those steps pass through the event loop, hence the QTRY checks.
class TestServicePromptsSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void disclaimerAnswerReachesTheService_data();
    void disclaimerAnswerReachesTheService();
    void proxyCredentialsFromTheDialogReachTheProxy();
    void declinedUpdateKeepsTheSession();
    void sessionEndsWhileTheDisclaimerIsOpen();
    void sessionEndClosesTheCredentialsDialog();

private:
    Vorn::Sim::Service m_Service;
};

void TestServicePromptsSession::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestServicePromptsSession::init()
{
    ApplicationSteps::signIn(User, Password);
}

// Signing out comes first so that requests it makes are cleared too. Without the clearing, the
// second disclaimer row would count the first row's answer and find two requests where it expects
// one.
void TestServicePromptsSession::cleanup()
{
    ApplicationSteps::signOut();
    m_Service.clearRequests();
}

void TestServicePromptsSession::disclaimerAnswerReachesTheService_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Ok") << int(QDialogButtonBox::Ok) << true;
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << false;
}

void TestServicePromptsSession::disclaimerAnswerReachesTheService()
{
    QFETCH(int, button);
    QFETCH(bool, accepted);
    Dialogs::MessageWindowTestAnswer boxes;
    // Set before the service asks, so the answer is ready whenever the box opens.
    boxes.press(Button(button));
    m_Service.prompts().requireDisclaimer(User);
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().at(0).title, QStringLiteral("E911 Disclosure"));
    QTRY_COMPARE(m_Service.requests(Request::AnswerDisclaimer).size(), 1);
    // The optional tells a refusal from silence: after Cancel it must hold false, not be empty.
    QCOMPARE(m_Service.prompts().disclaimerAnswer(User), std::optional<bool>(accepted));
    // Refusing the disclaimer does not end the session in this mode.
    QVERIFY(app()->session());
}

void TestServicePromptsSession::proxyCredentialsFromTheDialogReachTheProxy()
{
    AuthProxy proxy("ann proxy", "pr0xy");
    QVERIFY(proxy.listen());
    using Vorn::SettingsCatalogue;
    Vorn::writeSetting(SettingsCatalogue::ProxyType, 2);
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpServer, QStringLiteral("127.0.0.1"));
    // Read after listen(), when the port in use is known.
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpPort, QString::number(proxy.port()));

    m_Service.prompts().requestConnectivityTest(User, QStringLiteral("http://zarn.test/probe"));
    // The dialog comes up only after the connectivity test has been turned away by the proxy, so
    // it has to be waited for.
    QTRY_VERIFY(openCredentialsDialog());
    QPointer<Dialogs::SimpleCredentialsDialog> dialog = openCredentialsDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("HTTP Connectivity"));
    // Key clicks add to what a field already holds, so this login works only if the dialog opens
    // with an empty name.
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("usernameEdit")), QStringLiteral("ann proxy"));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit")), QStringLiteral("pr0xy"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);

    QTRY_COMPARE(proxy.authorizedCount(), 1);
    // The result is an optional; waiting for a value makes the dereferences below valid.
    QTRY_VERIFY(m_Service.prompts().lastConnectivity(User).has_value());
    QCOMPARE(m_Service.prompts().lastConnectivity(User)->ok, true);
    QCOMPARE(m_Service.prompts().lastConnectivity(User)->proxy, true);
    QTRY_VERIFY(!dialog);
    // The proxy ends with this function, so the setting is put back before the next case signs in.
    Vorn::writeSetting(SettingsCatalogue::ProxyType, 0);
}

void TestServicePromptsSession::declinedUpdateKeepsTheSession()
{
    DesktopUrlCapture urls({QStringLiteral("https")});
    Dialogs::MessageWindowTestAnswer boxes;
    boxes.press(QDialogButtonBox::No);
    m_Service.prompts().offerNewVersion(User, false, QStringLiteral("https://zarn.example/download"));
    QTRY_COMPARE(boxes.shown().size(), 1);
    // A box is listed in shown() before its answer is in, so the press is waited for separately.
    QTRY_VERIFY(boxes.shown().at(0).answered);
    QCOMPARE(boxes.shown().at(0).title, QStringLiteral("New Version Available"));
    // Gives events posted by the answer a turn, so that a quit or sign-out they might cause would
    // show in the checks below.
    QCoreApplication::processEvents();
    QVERIFY(app()->session());
    QVERIFY(app()->mainWindow());
    QVERIFY(urls.opened.isEmpty());
}

void TestServicePromptsSession::sessionEndsWhileTheDisclaimerIsOpen()
{
    Dialogs::MessageWindowTestAnswer boxes;
    // The user signs out from elsewhere while the box waits, then accepts it.
    boxes.run([](Dialogs::MessageWindow* box) {
        // Triggered while the box is still open, so the session starts to end under it; the Ok
        // that follows then lands on a box whose session may be gone.
        app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
        return Dialogs::MessageWindowTestAnswer::pressButton(box, QDialogButtonBox::Ok);
    });
    m_Service.prompts().requireDisclaimer(User);
    QTRY_COMPARE(boxes.shown().size(), 1);
    QTRY_VERIFY(!app()->session());
    QTRY_VERIFY(app()->loginWindow());
    // The answer, if any got through, is the box's one: nothing is asked twice.
    QVERIFY(m_Service.requests(Request::AnswerDisclaimer).size() <= 1);
}

void TestServicePromptsSession::sessionEndClosesTheCredentialsDialog()
{
    AuthProxy proxy("ann proxy", "pr0xy");
    QVERIFY(proxy.listen());
    using Vorn::SettingsCatalogue;
    Vorn::writeSetting(SettingsCatalogue::ProxyType, 2);
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpServer, QStringLiteral("127.0.0.1"));
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpPort, QString::number(proxy.port()));
    m_Service.prompts().requestConnectivityTest(User, QStringLiteral("http://zarn.test/probe"));
    QTRY_VERIFY(openCredentialsDialog());
    QPointer<Dialogs::SimpleCredentialsDialog> dialog = openCredentialsDialog();
    // Written before the sign-out so that a failed check below cannot skip it; the dialog is
    // already open and does not depend on it.
    Vorn::writeSetting(SettingsCatalogue::ProxyType, 0);

    ApplicationSteps::signOut();
    QTRY_VERIFY(!dialog);
    // Nobody filled in the dialog, so closing it with the session must not let a request through
    // the proxy.
    QCOMPARE(proxy.authorizedCount(), 0);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestServicePromptsSession>(argc, argv);
}

#include "tst_service_prompts_session.moc"
