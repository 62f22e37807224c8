// The service-interface password against the simulated service: when it expires, as the fixture
// and the service's later reports say, and changing it from a signed-in session, refused or not;
// no password ever reaches the request log.
#include "support/sim_session.h"
#include "vorn/ivq/ivq_credentials_control.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sim/service.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Ivq::IvqCredentialsControl;

// Has to match the first account in fixture(), since the sign-ins, the expiry calls and the
// password checks for that account all go through this constant.
const QString User = QStringLiteral("ann@example.org");

// Builds the accounts as JSON. daysLeft is pasted in as a bare number, so it must be the text of
// one: "2" adds , "passwordDaysLeft": 2 to the first account, while an empty string leaves the key
// out altogether. The second account never gets an expiry.
QByteArray fixture(const QString& daysLeft)
{
    const QString account = daysLeft.isEmpty() ? QString() : QStringLiteral(", \"passwordDaysLeft\": %1").arg(daysLeft);
    // %1 stands directly behind the password value, which is why the inserted text has to bring
    // its own leading comma.
    return QStringLiteral(R"({"format": 1, "accounts": [
        {"user": "ann@example.org", "password": "old-secret"%1},
        {"user": "bob@example.org", "password": "bobs", "services": ["sip", "xmpp"]}]})")
        .arg(account)
        .toUtf8();
}

} // namespace

class TestSimCredentials : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, so a password changed
    // or an expiry set in one row does not carry over to the next.
    void cleanup() { m_Sim.reset(); }

    void daysLeftFromTheFixture_data();
    void daysLeftFromTheFixture();
    void laterReportReachesTheSession();
    void noControlWithoutTheServiceInterface();
    void changingThePassword_data();
    void changingThePassword();
    void changedPasswordSignsInAndNoLongerExpires();
    void refusalKeepsThePassword();

private:
    IvqCredentialsControl* signIn(const QString& daysLeft);

    SimSession m_Sim;
};

// Loads the fixture before signing in and hands back null when there is no session or no control.
// Callers check the pointer themselves, because a failed QVERIFY only leaves the function it
// stands in.
IvqCredentialsControl* TestSimCredentials::signIn(const QString& daysLeft)
{
    m_Sim.load(fixture(daysLeft));
    m_Sim.signIn(User, QStringLiteral("old-secret"));
    return m_Sim.session ? m_Sim.session->getIvqCredentialsControl() : nullptr;
}

void TestSimCredentials::daysLeftFromTheFixture_data()
{
    QTest::addColumn<QString>("fixtureDays");
    QTest::addColumn<QList<int>>("reported");
    QTest::newRow("expires in two days") << QStringLiteral("2") << QList<int> {2};
    QTest::newRow("today") << QStringLiteral("0") << QList<int> {0};
    QTest::newRow("expired") << QStringLiteral("-5") << QList<int> {-5};
    QTest::newRow("far off, reported all the same") << QStringLiteral("40") << QList<int> {40};
    // The empty string leaves the key out of the fixture, and the empty list means that no signal
    // may come.
    QTest::newRow("does not expire") << QString() << QList<int> {};
}

void TestSimCredentials::daysLeftFromTheFixture()
{
    QFETCH(QString, fixtureDays);
    QFETCH(QList<int>, reported);
    IvqCredentialsControl* control = signIn(fixtureDays);
    QVERIFY(control);
    // The spy starts after the sign-in, so only reports from here on are counted.
    QSignalSpy days(control, &IvqCredentialsControl::credentialsDaysLeft);
    control->updateCredentialsStatus();
    // The request is awaited in both cases. Without this, the row that expects no signal could
    // pass before the service had even been asked.
    QTRY_COMPARE(m_Sim.service->requests(Request::FetchCredentialsStatus).size(), 1);
    if (!reported.isEmpty()) {
        QTRY_COMPARE(days.size(), reported.size());
    } else {
        // Nothing is to come: only a short wait can show it.
        QTest::qWait(20);
    }
    // Comparing whole lists checks the number of signals and their values together: the expired
    // row needs exactly one signal, carrying -5.
    QList<int> seen;
    for (const QList<QVariant>& call : days)
        seen.append(call.at(0).toInt());
    QCOMPARE(seen, reported);
}

void TestSimCredentials::laterReportReachesTheSession()
{
    // The fixture sets no expiry and the test never asks for the status, so the one signal below
    // can only stem from setDaysLeft.
    IvqCredentialsControl* control = signIn(QString());
    QVERIFY(control);
    QSignalSpy days(control, &IvqCredentialsControl::credentialsDaysLeft);
    QVERIFY(m_Sim.service->credentials().setDaysLeft(User, 1));
    QTRY_COMPARE(days.size(), 1);
    QCOMPARE(days.at(0).at(0).toInt(), 1);
    // An account the service does not know is reported by the return value.
    QVERIFY(!m_Sim.service->credentials().setDaysLeft(QStringLiteral("nobody@example.org"), 1));
}

void TestSimCredentials::noControlWithoutTheServiceInterface()
{
    // The one day left belongs to the first account; the one signing in here lists only sip and
    // xmpp as its services.
    m_Sim.load(fixture(QStringLiteral("1")));
    m_Sim.signIn(QStringLiteral("bob@example.org"), QStringLiteral("bobs"));
    QVERIFY(m_Sim.session);
    QVERIFY(!m_Sim.session->getIvqCredentialsControl());
}

void TestSimCredentials::changingThePassword_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("code");
    // The quotes in the new password check that such characters arrive unchanged.
    QTest::newRow("accepted") << QStringLiteral("old-secret") << QStringLiteral("new \"secret\"") << true << 0;
    QTest::newRow("empty new password") << QStringLiteral("old-secret") << QString() << true << 0;
    // Differs from the real password only in the case of its first letter, so the comparison must
    // respect case.
    QTest::newRow("wrong old password") << QStringLiteral("Old-secret") << QStringLiteral("new-secret") << false
                                        << int(RequestError::AuthenticationFailed);
    // The old password is right here, so the error is a refusal and not a failed authentication.
    QTest::newRow("same as before") << QStringLiteral("old-secret") << QStringLiteral("old-secret") << false
                                    << int(RequestError::Refused);
}

void TestSimCredentials::changingThePassword()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(bool, succeeds);
    QFETCH(int, code);
    IvqCredentialsControl* control = signIn(QStringLiteral("1"));
    QVERIFY(control);
    QSignalSpy result(control, &IvqCredentialsControl::passwordChangeResult);
    control->changePassword(oldPassword, newPassword);
    QTRY_COMPARE(result.size(), 1);
    QCOMPARE(result.at(0).at(0).toBool(), succeeds);
    const auto error = result.at(0).at(1).value<Vorn::Ivq::IvqErrorInfo>();
    QCOMPARE(error.getCode(), code);
    // The text is empty exactly when the change succeeds, just as the code is 0 then.
    QCOMPARE(error.getText().isEmpty(), succeeds);
    QVERIFY(m_Sim.service->sessions().isPassword(User, succeeds ? newPassword : QStringLiteral("old-secret")));
    // Together with the line above this covers both outcomes: after a success the new password
    // holds and the old one does not, after a refusal the old one still does.
    QCOMPARE(m_Sim.service->sessions().isPassword(User, QStringLiteral("old-secret")), !succeeds);
    QCOMPARE(m_Sim.service->requests(Request::ChangePassword).size(), 1);
    // Every non-empty password in the rows contains this word, so one search covers old and new
    // alike.
    QVERIFY(!SimFixtures::logMentions(*m_Sim.service, QStringLiteral("secret")));
    // The session stays signed in either way.
    QCOMPARE(m_Sim.session->getState(), Vorn::Sessions::SessionManagerBase::SignedIn);
}

void TestSimCredentials::changedPasswordSignsInAndNoLongerExpires()
{
    // An expired password, at -1 days, still has to let the account sign in, or it could not be
    // changed from a session.
    IvqCredentialsControl* control = signIn(QStringLiteral("-1"));
    QVERIFY(control);
    QSignalSpy result(control, &IvqCredentialsControl::passwordChangeResult);
    control->changePassword(QStringLiteral("old-secret"), QStringLiteral("fresh"));
    QTRY_COMPARE(result.size(), 1);
    QVERIFY(result.at(0).at(0).toBool());
    QVERIFY(!m_Sim.service->credentials().daysLeft(User));
    // A reconnection with the session's ticket still holds.
    QSignalSpy reconnected(m_Sim.session.get(), &Vorn::Sessions::SessionManagerBase::reconnectingFinished);
    // The spy above must exist before the connections drop, or the signal could be missed.
    m_Sim.service->dropConnections();
    QVERIFY(reconnected.wait());
    // Only the session goes; the service stays and with it the changed password. The control came
    // from this session and is not used after this point.
    m_Sim.session.reset();
    m_Sim.signIn(User, QStringLiteral("fresh"));
    QVERIFY(m_Sim.session && m_Sim.session->getIvqCredentialsControl());
}

void TestSimCredentials::refusalKeepsThePassword()
{
    IvqCredentialsControl* control = signIn(QStringLiteral("1"));
    QVERIFY(control);
    // Must come before changePassword. The passwords themselves would be accepted, so the refusal
    // comes from this setting alone.
    m_Sim.service->failNext(Request::ChangePassword, RequestError(RequestError::Refused, QStringLiteral("Policy")));
    QSignalSpy result(control, &IvqCredentialsControl::passwordChangeResult);
    control->changePassword(QStringLiteral("old-secret"), QStringLiteral("fresh"));
    QTRY_COMPARE(result.size(), 1);
    QVERIFY(!result.at(0).at(0).toBool());
    QCOMPARE(result.at(0).at(1).value<Vorn::Ivq::IvqErrorInfo>().getText(), QStringLiteral("Policy"));
    QVERIFY(m_Sim.service->sessions().isPassword(User, QStringLiteral("old-secret")));
}

QTEST_GUILESS_MAIN(TestSimCredentials)

#include "tst_sim_credentials.moc"
