// The emergency-address check against a loopback service of the test's own, over HTTPS with a
// certificate made at test time (trusted, or not) and over plain HTTP: the question, the session
// and status exchange, the outcomes, network and certificate errors, where the credentials go,
// and what the log may show.
#include "Dialogs/message_window.h"
#include "Utils/web_services/external_service_verification.h"
#include "support/desktop_url_capture.h"
#include "support/log_capture.h"
#include "support/message_window_test_answer.h"
#include "support/settings_store_fixture.h"
#include "support/verification_server.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QtTest>

#include <memory>

using Utils::ExternalServiceVerification;
using Answer = VerificationServer::Answer;

namespace {

// cleanup() searches the whole log for the password and the token, so both must be strings that no
// ordinary message contains.
const QString User = QStringLiteral("ann@example.org");
const QString Password = QStringLiteral("s3cret-pw");
const QByteArray Token = "tok-4711-private";

QByteArray basicAuthorization()
{
    // The value of the HTTP Basic header: user, colon and password in Base64. It serves twice, as
    // the header expected at the service and as a form of the credentials that must not turn up in
    // the log.
    return "Basic " + (User + QLatin1Char(':') + Password).toUtf8().toBase64();
}

// The session reply naming the page and the status address of server.
QByteArray sessionReply(const QString& redirect, const QString& status)
{
    // All three values are filled in by one call, so a percent sign inside an address is not
    // mistaken for a placeholder. They go in without JSON escaping and must not contain quotes or
    // backslashes.
    return QStringLiteral(R"({"redirect_url": "%1", "status_url": "%2", "token": "%3"})")
        .arg(redirect, status, QString::fromLatin1(Token))
        .toUtf8();
}

// Only visible boxes with exactly this title count. A box that was closed but not yet deleted is
// left out, so an empty list means that the user sees none.
QList<Dialogs::MessageWindow*> openBoxes(const QString& title)
{
    QList<Dialogs::MessageWindow*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<Dialogs::MessageWindow*>(widget);
        if (box && box->isVisible() && box->windowTitle() == title)
            boxes.append(box);
    }
    return boxes;
}

// Listening on port 0 lets the system choose an unused port. The probe closes when the function
// returns, so a connection to that port is then refused, which is what the network error rows
// need.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// The certificates are made once for the run; settings, answers, opened addresses and log are
// created anew by init() and released by cleanup() around each test. The checks mostly run a local
// server, start a verification against it and then count signals, requests and boxes.
class TestExternalServiceVerification : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outcomes_data();
    void outcomes();
    void undecidedStatusIsAskedAgainAfterAPause();
    void networkErrors_data();
    void networkErrors();
    void certificateErrors_data();
    void certificateErrors();
    void credentialsGoOnlyToTheServiceOverCheckedHttps_data();
    void credentialsGoOnlyToTheServiceOverCheckedHttps();
    void onlyWebPagesAreOpened_data();
    void onlyWebPagesAreOpened();
    void answeringNoStartsNothing();
    void updateWhileAskingOnlyLogs();
    void emptyAddressOnlyLogs();
    void cancelAndClosingTheWaitingBoxFail_data();
    void cancelAndClosingTheWaitingBoxFail();
    void deletingMidFlowAbortsQuietly();

private:
    // Answers Yes and waits until the waiting box is up.
    void startAndAccept(ExternalServiceVerification& verification);
    std::unique_ptr<VerificationServer> trustedServer();
    std::unique_ptr<ExternalServiceVerification> verificationOf(const QString& url);

    TestCertificate m_Trusted;
    TestCertificate m_Untrusted;
    std::unique_ptr<SettingsStoreFixture> m_Settings;
    std::unique_ptr<Dialogs::MessageWindowTestAnswer> m_Answer;
    std::unique_ptr<DesktopUrlCapture> m_Opened;
    std::unique_ptr<LogCapture> m_Log;
};

void TestExternalServiceVerification::initTestCase()
{
    // Both certificates are made the same way; the only difference is that the first is added to
    // the accepted authorities below.
    m_Trusted = TestCertificate::generate(QStringLiteral("trusted.test"));
    m_Untrusted = TestCertificate::generate(QStringLiteral("untrusted.test"));
    // A failure here keeps QtTest from running any of the tests, so a machine that cannot make
    // certificates reports this reason instead of a row of failed checks.
    QVERIFY2(!m_Trusted.certificate.isNull() && !m_Untrusted.certificate.isNull(), "openssl made no certificate");
    // defaultConfiguration() returns a copy, so the added authority takes effect only once the
    // copy is set back. It then holds for the whole process, which is how the checked class comes
    // to accept the trusted server without being told.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(m_Trusted.certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void TestExternalServiceVerification::init()
{
    // The store must be in place before the first setting is written.
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::Data}));
    // Each test starts with strict certificate checking; certificateErrors switches the option on
    // for its own rows.
    Vorn::writeSetting(Vorn::SettingsCatalogue::SimplifiedSslHandling, false);
    m_Answer = std::make_unique<Dialogs::MessageWindowTestAnswer>();
    // Addresses with these schemes are recorded instead of being opened on the desktop. The file
    // scheme is included so that a file wrongly opened would show up in the list.
    m_Opened = std::make_unique<DesktopUrlCapture>(
        QStringList {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")});
    m_Log = std::make_unique<LogCapture>();
}

void TestExternalServiceVerification::cleanup()
{
    // The store goes last, after the windows, whatever the checks below find.
    const auto release = qScopeGuard([this] { m_Settings.reset(); });
    // Nothing the program logged carries the credentials, the token or a body.
    if (m_Log) {
        const QString all = m_Log->messages().join(QLatin1Char('\n'));
        QVERIFY(!all.contains(Password));
        QVERIFY(!all.contains(QString::fromLatin1(Token)));
        // The key occurs in the status replies of the server, so finding it in the log would mean
        // that a reply body was written there.
        QVERIFY(!all.contains(QStringLiteral("statusCode")));
        QVERIFY(!all.contains(QString::fromLatin1(basicAuthorization())));
    }
    m_Log.reset();
    m_Opened.reset();
    m_Answer.reset();
    // The cast gives null for other widgets, and deleting null does nothing, so only message boxes
    // are removed and none is carried into the next test.
    for (QWidget* widget : QApplication::topLevelWidgets())
        delete qobject_cast<Dialogs::MessageWindow*>(widget);
}

std::unique_ptr<VerificationServer> TestExternalServiceVerification::trustedServer()
{
    return std::make_unique<VerificationServer>(m_Trusted);
}

std::unique_ptr<ExternalServiceVerification> TestExternalServiceVerification::verificationOf(const QString& url)
{
    // Sets up a check with the right credentials and a pause of 100 ms, short enough for a retry
    // to fit well within the waiting macros. Tests that depend on the pause set their own value
    // afterwards.
    auto verification = std::make_unique<ExternalServiceVerification>();
    verification->setUrl(url);
    verification->setCredentials(User, Password);
    verification->setRetryInterval(100);
    return verification;
}

void TestExternalServiceVerification::startAndAccept(ExternalServiceVerification& verification)
{
    // The answer is queued before start() so that the question finds it waiting. In shown() the
    // question is then entry 0 and the waiting box entry 1, an order outcomes relies on.
    m_Answer->press(QDialogButtonBox::Yes);
    verification.start();
    QTRY_COMPARE(openBoxes(QStringLiteral("Waiting...")).size(), 1);
}

void TestExternalServiceVerification::outcomes_data()
{
    // Each element is a separate piece of one response body. In the first row the piece with code
    // 2 leaves the matter open and the one with code 0 settles it as a success, within the same
    // request.
    QTest::addColumn<QList<QByteArray>>("statusParts");
    QTest::addColumn<bool>("success");
    QTest::newRow("pending, then done in a second part")
        << QList<QByteArray> {R"({"statusCode": 2})", R"({"statusCode": 0})"} << true;
    QTest::newRow("done") << QList<QByteArray> {R"({"statusCode": 0})"} << true;
    QTest::newRow("refused (30)") << QList<QByteArray> {R"({"statusCode": 30})"} << false;
    QTest::newRow("failed (1)") << QList<QByteArray> {R"({"statusCode": 1})"} << false;
    QTest::newRow("failed (3)") << QList<QByteArray> {R"({"statusCode": 3})"} << false;
    // Code 7 leaves the check undecided like 2 does, and the 5 that follows ends it as failed.
    QTest::newRow("pending, then failed (5)")
        << QList<QByteArray> {R"({"statusCode": 7})", R"({"statusCode": 5})"} << false;
    // Replies that cannot be read as a status end the check instead of causing another request.
    // The next row shows that the text \"0\" is not converted to the number 0, which would have
    // meant success.
    QTest::newRow("an object without a status code") << QList<QByteArray> {R"({"state": "done"})"} << false;
    QTest::newRow("a status code that is no number") << QList<QByteArray> {R"({"statusCode": "0"})"} << false;
    QTest::newRow("not an object") << QList<QByteArray> {"[0]"} << false;
}

// The whole exchange over HTTPS: the credentials reach the service, its page opens, the status
// decides once, and the waiting box goes.
void TestExternalServiceVerification::outcomes()
{
    QFETCH(QList<QByteArray>, statusParts);
    QFETCH(bool, success);
    auto server = trustedServer();
    // The token is part of the page address, so logging that address would also be caught by the
    // search in cleanup().
    const QString page = QStringLiteral("https://address.example.org/update?session=") + QString::fromLatin1(Token);
    // The last value makes the server ask for credentials, so the first session request is turned
    // away and has to be repeated with them.
    server->route("/session", Answer {200, {sessionReply(page, server->url("/status"))}, true});
    server->route("/status", Answer {200, statusParts, false});
    auto verification = verificationOf(server->url("/session"));
    QSignalSpy succeeded(verification.get(), &ExternalServiceVerification::verificationSuccessful);
    QSignalSpy failed(verification.get(), &ExternalServiceVerification::verificationFailed);

    startAndAccept(*verification);
    QCOMPARE(m_Answer->shown().at(0).title, QStringLiteral("Address Verification"));
    QCOMPARE(m_Answer->shown().at(0).text, QStringLiteral("Do you need to update your address?"));
    QCOMPARE(m_Answer->shown().at(0).modality, Qt::ApplicationModal);
    QCOMPARE(m_Answer->shown().at(1).text,
        QStringLiteral("After your address has been updated you will be able to "
                       "proceed."));
    QCOMPARE(m_Answer->shown().at(1).buttons, QDialogButtonBox::StandardButtons(QDialogButtonBox::Cancel));

    // The sum makes sure that just one of the two signals came; the next line tells which one.
    QTRY_COMPARE(succeeded.count() + failed.count(), 1);
    QCOMPARE(succeeded.count(), success ? 1 : 0);
    QTRY_VERIFY(openBoxes(QStringLiteral("Waiting...")).isEmpty());
    QCOMPARE(verification->state(), ExternalServiceVerification::None);
    // Comparing the whole list shows that the page was opened once, with its query unchanged, and
    // that nothing else was opened.
    QCOMPARE(m_Opened->opened, QList<QUrl> {QUrl(page)});

    // The 401 made the credentials go to the service itself; the status request needed none.
    const QList<VerificationServer::Received> received = server->received();
    // The session is asked for twice, without and then with credentials, and the status at least
    // once. Credentials are not sent on suspicion: the first request carries none and the second
    // answers the server's demand.
    QVERIFY(received.size() >= 3);
    QCOMPARE(received.at(0).authorization, QByteArray());
    QCOMPARE(received.at(1).path, QByteArray("/session"));
    QCOMPARE(received.at(1).authorization, basicAuthorization());
    // The repeated request and the status request must carry the same headers as the first, so all
    // are checked.
    for (const VerificationServer::Received& request : received) {
        QCOMPARE(request.accept, QByteArray("application/json"));
        QVERIFY(!request.userAgent.isEmpty());
    }
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(150);
    QCOMPARE(succeeded.count() + failed.count(), 1);
}

// A status request that brings no outcome is sent again, not at once but after a pause.
void TestExternalServiceVerification::undecidedStatusIsAskedAgainAfterAPause()
{
    auto server = trustedServer();
    server->route("/session",
        Answer {200, {sessionReply(QStringLiteral("https://address.example.org/"), server->url("/status"))}, false});
    server->route("/status", Answer {200, {R"({"statusCode": 2})"}, false});
    auto verification = verificationOf(server->url("/session"));
    // Long enough to tell a pause from an immediate retry, which would come within a few
    // milliseconds.
    verification->setRetryInterval(400);
    QSignalSpy succeeded(verification.get(), &ExternalServiceVerification::verificationSuccessful);

    startAndAccept(*verification);
    QTRY_COMPARE(server->hits("/status"), 1);
    // Starts when the test notices the first request, a little after it was sent, so less than the
    // full 400 ms may be measured. The limit of 200 leaves room for that and still rules out a
    // retry without a pause.
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    QCOMPARE(verification->state(), ExternalServiceVerification::WaitingStatus);
    QTRY_COMPARE(server->hits("/status"), 2);
    // Asked again only after the interval, give or take the first answer's way back.
    QVERIFY2(sinceFirst.elapsed() >= 200, qPrintable(QString::number(sinceFirst.elapsed())));

    // Replaces the answer while the check is running: the requests so far got code 2, the next one
    // gets 0 and ends the check.
    server->route("/status", Answer {200, {R"({"statusCode": 0})"}, false});
    QTRY_COMPARE(succeeded.count(), 1);
    QTRY_VERIFY(openBoxes(QStringLiteral("Waiting...")).isEmpty());
}

void TestExternalServiceVerification::networkErrors_data()
{
    QTest::addColumn<bool>("duringStatus");
    QTest::newRow("session request to a closed port") << false;
    QTest::newRow("status request to a closed port") << true;
}

// Any network error ends the check as failed and takes the waiting box away.
void TestExternalServiceVerification::networkErrors()
{
    QFETCH(bool, duringStatus);
    auto server = trustedServer();
    // Stands in for the session address in one row and for the status address in the other. In the
    // second row the session itself succeeds, so the failure can only come from the status
    // request.
    const QString closed = QStringLiteral("https://127.0.0.1:%1/x").arg(freePort());
    server->route("/session", Answer {200, {sessionReply(QStringLiteral("https://address.example.org/"), closed)}});
    auto verification = verificationOf(duringStatus ? server->url("/session") : closed);
    // A retry, which must not come, would come soon.
    verification->setRetryInterval(50);
    QSignalSpy succeeded(verification.get(), &ExternalServiceVerification::verificationSuccessful);
    QSignalSpy failed(verification.get(), &ExternalServiceVerification::verificationFailed);

    startAndAccept(*verification);
    QTRY_COMPARE(failed.count(), 1);
    QTRY_VERIFY(openBoxes(QStringLiteral("Waiting...")).isEmpty());
    QCOMPARE(succeeded.count(), 0);
    QCOMPARE(verification->state(), ExternalServiceVerification::None);
    // Nothing is to come: only a wait of a few retry intervals can show it.
    QTest::qWait(200);
    QCOMPARE(failed.count(), 1);
}

void TestExternalServiceVerification::certificateErrors_data()
{
    QTest::addColumn<bool>("simplified");
    QTest::addColumn<bool>("requireAuth");
    QTest::addColumn<bool>("success");
    // With checking strict, the connection breaks off before any request is made.
    QTest::newRow("refused without the option") << false << false << false;
    QTest::newRow("let through with the option") << true << false << true;
    // The certificate is let through, but the service wants credentials that are withheld over
    // such a connection, so the check fails.
    QTest::newRow("let through with the option, but no credentials") << true << true << false;
}

// A certificate nobody trusts: refused, or with "simplifiedSslHandling" let through with a
// warning, and then the credentials are never sent.
void TestExternalServiceVerification::certificateErrors()
{
    QFETCH(bool, simplified);
    QFETCH(bool, requireAuth);
    QFETCH(bool, success);
    // Written before the check starts, replacing the strict value from init().
    Vorn::writeSetting(Vorn::SettingsCatalogue::SimplifiedSslHandling, simplified);
    VerificationServer server(m_Untrusted);
    server.route("/session",
        Answer {
            200, {sessionReply(QStringLiteral("https://address.example.org/"), server.url("/status"))}, requireAuth});
    server.route("/status", Answer {200, {R"({"statusCode": 0})"}, false});
    auto verification = verificationOf(server.url("/session"));
    QSignalSpy succeeded(verification.get(), &ExternalServiceVerification::verificationSuccessful);
    QSignalSpy failed(verification.get(), &ExternalServiceVerification::verificationFailed);

    startAndAccept(*verification);
    QTRY_COMPARE(succeeded.count() + failed.count(), 1);
    QCOMPARE(succeeded.count(), success ? 1 : 0);
    QTRY_VERIFY(openBoxes(QStringLiteral("Waiting...")).isEmpty());
    // Holds for every row. Where the certificate is refused the list is empty and the loop proves
    // nothing, so the count of requests is checked separately below.
    for (const VerificationServer::Received& request : server.received())
        QCOMPARE(request.authorization, QByteArray());
    if (!simplified) {
        // The TLS handshake fails first, so the server never gets to read a request. The two
        // recorded boxes are the question and the waiting box; the refusal brings up no further
        // one.
        QCOMPARE(server.received().size(), 0);
        QVERIFY(m_Answer->shown().size() == 2);
    } else {
        QVERIFY(m_Log->messages(Zu::Core::Logging::Info).filter(QStringLiteral("Ignoring ")).size() >= 1);
    }
    // The filter is case-sensitive: this message has a small \"no\", while the one in
    // credentialsGoOnlyToTheServiceOverCheckedHttps begins with a capital, so the two cases stay
    // distinct.
    if (simplified && requireAuth)
        QCOMPARE(m_Log->messages(Zu::Core::Logging::Warning).filter(QStringLiteral("no credentials sent")).size(), 1);
}

void TestExternalServiceVerification::credentialsGoOnlyToTheServiceOverCheckedHttps_data()
{
    // In each row just one path asks for credentials, and it is one where they must be withheld:
    // the service itself without encryption, or a status address whose host is not the configured
    // one.
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("protectedPath");
    QTest::newRow("service over plain HTTP") << false << QByteArray("/session");
    QTest::newRow("status on another host") << true << QByteArray("/status");
}

void TestExternalServiceVerification::credentialsGoOnlyToTheServiceOverCheckedHttps()
{
    QFETCH(bool, tls);
    QFETCH(QByteArray, protectedPath);
    // With an empty certificate the server speaks plain HTTP.
    VerificationServer server(tls ? m_Trusted : TestCertificate());
    // The same server under another name: not the host the configuration names.
    const QString otherHost = server.url("/status", QStringLiteral("localhost"));
    server.route("/session",
        Answer {200, {sessionReply(QStringLiteral("https://address.example.org/"), otherHost)},
            protectedPath == "/session"});
    server.route("/status", Answer {200, {R"({"statusCode": 0})"}, protectedPath == "/status"});
    auto verification = verificationOf(server.url("/session"));
    QSignalSpy succeeded(verification.get(), &ExternalServiceVerification::verificationSuccessful);
    QSignalSpy failed(verification.get(), &ExternalServiceVerification::verificationFailed);

    startAndAccept(*verification);
    // The demand for credentials stays unanswered, so the check has to end as failed although the
    // status on offer would have been a success.
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(succeeded.count(), 0);
    // Makes sure that the protected address was really asked; a check that had failed earlier
    // would send no credentials either.
    QVERIFY(server.hits(protectedPath) >= 1);
    for (const VerificationServer::Received& request : server.received())
        QCOMPARE(request.authorization, QByteArray());
    QCOMPARE(m_Log->messages(Zu::Core::Logging::Warning).filter(QStringLiteral("No credentials sent")).size(), 1);
}

void TestExternalServiceVerification::onlyWebPagesAreOpened_data()
{
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<bool>("validStatus");
    QTest::newRow("a file") << "file:///etc/passwd" << true;
    QTest::newRow("no address") << "" << true;
    QTest::newRow("a custom scheme") << "zarn:join?room=x" << true;
    // Here the page address is fine and only the status address is not. The page must still stay
    // closed, so both addresses have to be checked before anything is opened.
    QTest::newRow("a status address that is a file") << "https://address.example.org/" << false;
}

// A reply whose page or status address is not a web address ends the check; nothing opens.
void TestExternalServiceVerification::onlyWebPagesAreOpened()
{
    QFETCH(QString, redirect);
    QFETCH(bool, validStatus);
    auto server = trustedServer();
    server->route("/session",
        Answer {200, {sessionReply(redirect, validStatus ? server->url("/status") : QStringLiteral("file:///tmp/s"))}});
    // Would report success if it were asked, so a check that ignored the bad address could not
    // pass as failed.
    server->route("/status", Answer {200, {R"({"statusCode": 0})"}});
    auto verification = verificationOf(server->url("/session"));
    QSignalSpy failed(verification.get(), &ExternalServiceVerification::verificationFailed);

    startAndAccept(*verification);
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(m_Opened->opened.isEmpty());
    // The check has to stop at the session reply, before any status request goes out.
    QCOMPARE(server->hits("/status"), 0);
    QTRY_VERIFY(openBoxes(QStringLiteral("Waiting...")).isEmpty());
}

void TestExternalServiceVerification::answeringNoStartsNothing()
{
    auto server = trustedServer();
    auto verification = verificationOf(server->url("/session"));
    QSignalSpy succeeded(verification.get(), &ExternalServiceVerification::verificationSuccessful);
    QSignalSpy failed(verification.get(), &ExternalServiceVerification::verificationFailed);
    m_Answer->press(QDialogButtonBox::No);
    verification->start();
    // Waits until the queued No has been used; the checks below would otherwise pass simply
    // because the question was still open.
    QTRY_COMPARE(m_Answer->pendingAnswers(), 0);
    QTRY_VERIFY(openBoxes(QStringLiteral("Address Verification")).isEmpty());
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(100);
    QCOMPARE(server->received().size(), 0);
    QCOMPARE(succeeded.count() + failed.count(), 0);
    // The question is the only box ever shown: after a No, the waiting box does not come up.
    QCOMPARE(m_Answer->shown().size(), 1);
}

void TestExternalServiceVerification::updateWhileAskingOnlyLogs()
{
    auto server = trustedServer();
    auto verification = verificationOf(server->url("/session"));
    // No answer is queued, so the question stays open while update() is called.
    verification->start();
    QTRY_COMPARE(openBoxes(QStringLiteral("Address Verification")).size(), 1);
    verification->update();
    // The call is refused on the spot, so the log and the missing waiting box can be checked
    // without waiting.
    QCOMPARE(m_Log->count(Zu::Core::Logging::Error, QStringLiteral("Trying to update while still confirming")), 1);
    QVERIFY(openBoxes(QStringLiteral("Waiting...")).isEmpty());

    // Without the question, update runs the check at once.
    delete openBoxes(QStringLiteral("Address Verification")).value(0);
    verification->update();
    QTRY_COMPARE(openBoxes(QStringLiteral("Waiting...")).size(), 1);
    QTRY_COMPARE(server->hits("/session"), 1);
}

void TestExternalServiceVerification::emptyAddressOnlyLogs()
{
    // With no address the check stops before the question, so the list of boxes stays empty and
    // the log holds a single error.
    auto verification = verificationOf(QString());
    verification->start();
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(50);
    QVERIFY(m_Answer->shown().isEmpty());
    QCOMPARE(m_Log->count(Zu::Core::Logging::Error,
                 QStringLiteral("Cannot start external service verification, because the configured URL is empty")),
        1);
}

void TestExternalServiceVerification::cancelAndClosingTheWaitingBoxFail_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("Cancel") << true;
    QTest::newRow("closed from the title bar") << false;
}

// The user gives up while the status is awaited: the request stops and the check fails once.
void TestExternalServiceVerification::cancelAndClosingTheWaitingBoxFail()
{
    QFETCH(bool, cancel);
    auto server = trustedServer();
    server->route("/session",
        Answer {200, {sessionReply(QStringLiteral("https://address.example.org/"), server->url("/status"))}});
    // The status stays undecided for good, so only the user can end this check.
    server->route("/status", Answer {200, {R"({"statusCode": 2})"}});
    auto verification = verificationOf(server->url("/session"));
    // A whole minute, so no retry falls into the test and the check is sitting in its pause or
    // awaiting the reply when the box goes.
    verification->setRetryInterval(60000);
    QSignalSpy failed(verification.get(), &ExternalServiceVerification::verificationFailed);

    startAndAccept(*verification);
    // By now the session reply has been handled and the status requested, so the user gives up in
    // the middle of the flow and not at its start.
    QTRY_COMPARE(server->hits("/status"), 1);
    // value(0) gives null instead of failing on an empty list, which the next line then reports.
    Dialogs::MessageWindow* box = openBoxes(QStringLiteral("Waiting...")).value(0);
    QVERIFY(box);
    if (cancel)
        QVERIFY(Dialogs::MessageWindowTestAnswer::pressButton(box, QDialogButtonBox::Cancel));
    else
        Dialogs::MessageWindowTestAnswer::titleBarClose(box);
    QTRY_VERIFY(openBoxes(QStringLiteral("Waiting...")).isEmpty());
    // Giving up and the closing of the box belong to the same event, and together they must report
    // one failure, not two.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(verification->state(), ExternalServiceVerification::None);
}

// Deleting the check (the session ended) mid-flow aborts its request and takes its box along.
void TestExternalServiceVerification::deletingMidFlowAbortsQuietly()
{
    auto server = trustedServer();
    server->route("/session",
        Answer {200, {sessionReply(QStringLiteral("https://address.example.org/"), server->url("/status"))}});
    // A status that is still on its way when the check goes.
    server->route("/status", Answer {200, {R"({"status)", R"(Code": 0})"}});
    auto verification = verificationOf(server->url("/session"));
    QSignalSpy succeeded(verification.get(), &ExternalServiceVerification::verificationSuccessful);
    startAndAccept(*verification);
    QTRY_COMPARE(server->hits("/status"), 1);
    // The destructor has to take the box along itself, which is why the next line looks for it
    // without waiting. The spy outlives its sender and keeps its count.
    verification.reset();
    QVERIFY(openBoxes(QStringLiteral("Waiting...")).isEmpty());
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(200);
    QCOMPARE(succeeded.count(), 0);
}

QTEST_MAIN(TestExternalServiceVerification)
#include "tst_external_service_verification.moc"
