// The password-expiry notice as the user meets it: signed in through the application, the
// service says how many days the service-interface password has left; the notice shows the text
// for those days, or nothing, and a change typed into it reaches the service and the user's
// credentials.
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/login_window.h"
#include "libqml/window/qml_view.h"
#include "password_change_notification.h"
#include "password_expiry_prompt.h"
#include "support/log_capture.h"
#include "support/sim_fixtures.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/configuration/config_id.h"
#include "vorn/sim/service.h"
#include "vorn/utils/credentials/credentials_manager.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStringListModel>
#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;

// Name and password are written out again in the fixture's JSON and must be changed in both
// places.
const QString User = QStringLiteral("ann@example.org");
const QString Password = QStringLiteral("pw1");
// Only the test of the stored sign-in record uses this; the others sign in with an empty address.
const QString Address = QStringLiteral("https://dm.example.org");

// Puts the number in as JSON without quotes: fixture(-3) gives "passwordDaysLeft": -3. The text
// may hold no other percent marker, or arg() could fill the wrong place.
QByteArray fixture(int daysLeft)
{
    return QStringLiteral(R"({"format": 1, "accounts": [
        {"user": "ann@example.org", "password": "pw1", "passwordDaysLeft": %1}]})")
        .arg(daysLeft)
        .toUtf8();
}

// Collects the notices on screen. Hidden ones are left out, so an empty list means that the user
// sees none, not that no object exists.
QList<Dialogs::PasswordChangeNotification*> notifications()
{
    QList<Dialogs::PasswordChangeNotification*> found;
    // Dialogs with a parent are in this list too, since Qt counts every widget that is a window of
    // its own.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* notification = qobject_cast<Dialogs::PasswordChangeNotification*>(widget);
            notification && notification->isVisible())
            found.append(notification);
    }
    return found;
}

QString noticeText(Dialogs::PasswordChangeNotification* notification)
{
    // The name must match the label's object name: findChild() returns null for an unknown name,
    // and the call on it would crash.
    return notification->findChild<QLabel*>(QStringLiteral("textLabel"))->text();
}

// Fills in the form and confirms it by calling the slot directly. The old password is the
// fixture's, so this fits only an account whose password has not been changed since signInWith().
// The answer comes later; callers wait for the Result state.
void typeNewPassword(Dialogs::PasswordChangeNotification* notification, const QString& newPassword)
{
    notification->findChild<QLineEdit*>(QStringLiteral("oldPassEdit"))->setText(Password);
    notification->findChild<QLineEdit*>(QStringLiteral("newPassEdit"))->setText(newPassword);
    notification->findChild<QLineEdit*>(QStringLiteral("newPassEdit2"))->setText(newPassword);
    notification->okClicked();
}

// The names the login form offers for its login address.
QStringList offeredNames(QML::LoginWindow* login)
{
    QQmlContext* context = qmlContext(login->view()->rootObject());
    auto* model = context ? qobject_cast<QStringListModel*>(
                      context->contextProperty(QStringLiteral("usernamesFilterModel")).value<QObject*>())
                          : nullptr;
    // A missing model gives an entry of its own instead of an empty list, so a comparison with the
    // expected names fails and prints the cause.
    return model ? model->stringList() : QStringList {QStringLiteral("no model")};
}

} // namespace

// One application and one simulated service serve all the tests. signInWith() loads a new fixture
// and opens a session, the test watches the notice, and cleanup() closes the notice, signs out and
// empties the request log. A test can therefore change the password or the days left without
// affecting the next one.
class TestPasswordExpiry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void noticePerDaysLeft_data();
    void noticePerDaysLeft();
    void noProfilePathShowsNothing();
    void laterReportShowsTheNotice();
    void changeReachesTheServiceAndTheCredentials();
    void changeKeepsTheSignInRecord();
    void refusedChangeKeepsTheCredentials();
    void sessionEndClosesTheNotice();

private:
    // An empty profilePath leaves that setting out of the configuration altogether, which is a
    // case of its own in the tests.
    void signInWith(
        int daysLeft, const QString& profilePath = QStringLiteral("/ivq/profile"), const QString& address = QString());

    Vorn::Sim::Service m_Service;
    // signin() receives a plain pointer to this, so it is kept as a member and released only after
    // the sign-out.
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
};

void TestPasswordExpiry::initTestCase()
{
    // The 10 days matter to no test: signInWith() loads another fixture before each sign-in.
    ApplicationSteps::startOn(m_Service, fixture(10));
}

void TestPasswordExpiry::cleanup()
{
    // notifications() returns a list of its own, so closing a window does not disturb the loop.
    for (Dialogs::PasswordChangeNotification* notification : notifications())
        notification->close();
    // Some tests have signed out already, so this call must also work with no session open.
    ApplicationSteps::signOut();
    m_Config.reset();
    // signInWith() expects exactly one status request, which holds only if those of the previous
    // test are gone.
    m_Service.clearRequests();
}

void TestPasswordExpiry::signInWith(int daysLeft, const QString& profilePath, const QString& address)
{
    // Also brings back the password "pw1" after a test that has changed it, so the sign-in below
    // works again.
    QVERIFY(m_Service.loadJson(fixture(daysLeft)));
    QMap<int, QString> values;
    if (!profilePath.isEmpty())
        values.insert(int(Vorn::Configuration::Id::IvqProfilePath), profilePath);
    m_Config = SimFixtures::config(QStringLiteral("t"), values);
    app()->signin(User, Password, m_Config.get(), address);
    QTRY_VERIFY(app()->mainWindow());
    // The session asks once it has opened; the answer comes from the event loop.
    QTRY_COMPARE(m_Service.requests(Vorn::Backend::Request::FetchCredentialsStatus).size(), 1);
}

// The rows stand on both sides of each limit: 4 shows nothing and 3 a notice, 0 has its own
// wording, -1 is the first value that asks for input, -10000 is the last that shows a text and
// -10001 shows nothing.
void TestPasswordExpiry::noticePerDaysLeft_data()
{
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<QString>("text"); // empty: no notice
    QTest::addColumn<bool>("input");
    QTest::newRow("4 days: nothing") << 4 << QString() << false;
    QTest::newRow("3 days") << 3
                            << QStringLiteral("Ivq account password expires in 3 days. Please consider changing it.")
                            << false;
    QTest::newRow("1 day") << 1
                           << QStringLiteral("Ivq account password expires in 1 days. Please consider changing it.")
                           << false;
    QTest::newRow("today") << 0 << QStringLiteral("Ivq account password expires today. Please consider changing it.")
                           << false;
    QTest::newRow("expired yesterday")
        << -1 << QStringLiteral("Ivq account password has expired. Please change it to enable Ivq functionality.")
        << true;
    QTest::newRow("expired long ago")
        << -10000 << QStringLiteral("Ivq account password has expired. Please change it to enable Ivq functionality.")
        << true;
    QTest::newRow("beyond the range") << -10001 << QString() << false;
}

void TestPasswordExpiry::noticePerDaysLeft()
{
    QFETCH(int, daysLeft);
    QFETCH(QString, text);
    QFETCH(bool, input);
    // The text is checked first without any window, so a wrong wording can be told from a notice
    // that does not appear.
    QCOMPARE(PasswordExpiryPrompt::message(daysLeft), text);
    signInWith(daysLeft);
    if (text.isEmpty()) {
        // Nothing is to come: only a short wait can show it.
        QTest::qWait(50);
        QVERIFY(notifications().isEmpty());
        return;
    }
    QTRY_COMPARE(notifications().size(), 1);
    Dialogs::PasswordChangeNotification* notification = notifications().first();
    QCOMPARE(noticeText(notification), text);
    // With days left the notice only informs; once the password has expired it opens with the
    // input fields straight away.
    QCOMPARE(notification->state(),
        int(input ? Dialogs::PasswordChangeNotification::Input : Dialogs::PasswordChangeNotification::Notice));
}

void TestPasswordExpiry::noProfilePathShowsNothing()
{
    // Created before the sign-in because the line it looks for is logged in the course of it.
    LogCapture log;
    // With -1 day a notice would normally appear, as the table above shows, so its absence here
    // comes from the missing path. signInWith() still sees the status request, so the service is
    // asked even without the path.
    signInWith(-1, QString());
    QTRY_COMPARE(log.count(4, QStringLiteral("Ivq profile path not configured")), 1);
    QVERIFY(notifications().isEmpty());
}

void TestPasswordExpiry::laterReportShowsTheNotice()
{
    // 20 is above the limit of 3 days, so the session begins without a notice.
    signInWith(20);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(50);
    QVERIFY(notifications().isEmpty());
    // Changes the figure in the service while the session is open; 2 lies within the limit, and
    // the notice must come without a new sign-in.
    QVERIFY(m_Service.credentials().setDaysLeft(User, 2));
    QTRY_COMPARE(notifications().size(), 1);
    QCOMPARE(noticeText(notifications().first()),
        QStringLiteral("Ivq account password expires in 2 days. Please consider changing it."));
}

void TestPasswordExpiry::changeReachesTheServiceAndTheCredentials()
{
    // An expired password, so that the notice opens with its input fields.
    signInWith(-3);
    QTRY_COMPARE(notifications().size(), 1);
    Dialogs::PasswordChangeNotification* notification = notifications().first();
    typeNewPassword(notification, QStringLiteral("n3w-pw"));
    QTRY_COMPARE(m_Service.requests(Vorn::Backend::Request::ChangePassword).size(), 1);
    // The request reaching the service and the answer reaching the notice are separate steps, so
    // each has its own wait.
    QTRY_COMPARE(notification->state(), int(Dialogs::PasswordChangeNotification::Result));
    QCOMPARE(noticeText(notification), QStringLiteral("The password has been changed successfully"));
    // The new password has to be in force in the service and, further down, in the client's
    // current credentials; if only one had it, the two would no longer agree.
    QVERIFY(m_Service.sessions().isPassword(User, QStringLiteral("n3w-pw")));
    // The password may travel in the request but must not turn up in what the service logs.
    QVERIFY(!SimFixtures::logMentions(m_Service, QStringLiteral("n3w-pw")));
    Vorn::Utils::Credentials::CredentialsManager* manager = app()->client()->getCredentialsManager();
    QCOMPARE(manager->getCurrentCredentials(Vorn::Utils::Credentials::IVQ).getPassword(), QStringLiteral("n3w-pw"));
    QCOMPARE(manager->getCurrentCredentials(Vorn::Utils::Credentials::IVQ).getUsername(), User);
    // The -3 from the fixture has to be gone once the password is new.
    QVERIFY(!m_Service.credentials().daysLeft(User));
}

void TestPasswordExpiry::changeKeepsTheSignInRecord()
{
    // The only sign-in with an address of its own, so that the stored record has one to lose.
    signInWith(-3, QStringLiteral("/ivq/profile"), Address);
    QTRY_COMPARE(notifications().size(), 1);
    Dialogs::PasswordChangeNotification* notification = notifications().first();
    typeNewPassword(notification, QStringLiteral("n3w-pw"));
    QTRY_COMPARE(notification->state(), int(Dialogs::PasswordChangeNotification::Result));
    QCOMPARE(noticeText(notification), QStringLiteral("The password has been changed successfully"));

    Vorn::Utils::Credentials::UserCredentials record;
    // Looks the record up by user name among the stored ones, unlike getCurrentCredentials(),
    // which gives those in use.
    QVERIFY(app()->client()->getCredentialsManager()->getCredentials(Vorn::Utils::Credentials::IVQ, User, record));
    // Writing the new password must keep the address, because the login form picks the names it
    // offers by it.
    QCOMPARE(record.getCredentials(Vorn::Utils::Credentials::IVQ).getDmUrl(), Address);

    // Back at the login window, the user's name is offered for the login address it signed in with only.
    ApplicationSteps::signOut();
    QML::LoginWindow* login = app()->loginWindow();
    login->setIvqAddress(QStringLiteral("https://elsewhere.example.org"));
    QVERIFY(!offeredNames(login).contains(User));
    login->setIvqAddress(Address);
    // The exact comparison also proves that the model was found; the check for the other address
    // would pass without one.
    QCOMPARE(offeredNames(login), QStringList {User});
}

void TestPasswordExpiry::refusedChangeKeepsTheCredentials()
{
    signInWith(-3);
    QTRY_COMPARE(notifications().size(), 1);
    Dialogs::PasswordChangeNotification* notification = notifications().first();
    // Has to be set before okClicked() sends the request, as it applies to the next change request
    // only.
    m_Service.failNext(Vorn::Backend::Request::ChangePassword,
        Vorn::Backend::RequestError(Vorn::Backend::RequestError::Refused, QStringLiteral("Password too weak")));
    // Only the old password is typed, so the two fields for the new one stay equal, both empty.
    // The refusal comes from failNext(), not from the content.
    notification->findChild<QLineEdit*>(QStringLiteral("oldPassEdit"))->setText(Password);
    notification->okClicked();
    QTRY_COMPARE(notification->state(), int(Dialogs::PasswordChangeNotification::Result));
    // The text is put together from a fixed beginning, the message given to failNext() and the
    // number of the error kind.
    QCOMPARE(noticeText(notification),
        QStringLiteral("Cannot change password:\nPassword too weak\nError Code:%1")
            .arg(int(Vorn::Backend::RequestError::Refused)));
    // After a refusal the old password must still hold on both sides, in the service and in the
    // client.
    QVERIFY(m_Service.sessions().isPassword(User, Password));
    QCOMPARE(
        app()->client()->getCredentialsManager()->getCurrentCredentials(Vorn::Utils::Credentials::IVQ).getPassword(),
        Password);
}

void TestPasswordExpiry::sessionEndClosesTheNotice()
{
    signInWith(0);
    QTRY_COMPARE(notifications().size(), 1);
    // The notice may be deleted or merely hidden when the session ends. The guarded pointer
    // becomes null on deletion, so the check below can accept either.
    QPointer<Dialogs::PasswordChangeNotification> notification = notifications().first();
    ApplicationSteps::signOut();
    QTRY_VERIFY(!notification || !notification->isVisible());
    // An answer after the session has gone reaches nothing.
    QVERIFY(!app()->session());
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestPasswordExpiry>(argc, argv);
}

#include "tst_password_expiry.moc"
