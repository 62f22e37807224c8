// The service's prompts reaching the session (disclaimer, new version), the user's disclaimer answer
// reaching the service, and the connectivity test through an authenticating loopback proxy: the
// credentials given reach the proxy, refusals and cancels end the test, and the service hears how it
// went.
#include "support/auth_proxy.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/services/prompts_endpoint.h"
#include "vorn/services/proxy_connectivity_test.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QNetworkProxy>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Services::PromptsEndpoint;
using Vorn::Services::ProxyConnectivityTest;

namespace {

const QString User = QStringLiteral("x@example.net");
// The name holds a space and the password a colon on purpose. Basic credentials are joined as
// name:password and split at the first colon, so a colon may stand in the password but could not
// stand in the name.
const QByteArray ProxyUser = "proxy user";
const QByteArray ProxyPassword = "s3cret:pass";

// What the endpoint asked for, as the application receives it.
struct CredentialsRequest
{
    // The fields stand in the order of the signal's arguments, which credentialsRequest() relies
    // on. This one is false for the first question and true when the question follows refused
    // credentials.
    bool error = false;
    QString username;
    QString password;
    bool isSecured = false;
    QObject* caller = nullptr;
    // Holds the slot signature with the leading digit that SLOT() puts there, so it can go into a
    // string-based connect as it is.
    QString callback;
};

// Unpacks one recorded signal by argument position. The index must already be recorded, so the
// tests wait on the spy before they call this.
CredentialsRequest credentialsRequest(const QSignalSpy& spy, int index)
{
    const QList<QVariant> arguments = spy.at(index);
    return {arguments.at(0).toBool(), arguments.at(1).toString(), arguments.at(2).toString(), arguments.at(3).toBool(),
        arguments.at(4).value<QObject*>(), arguments.at(5).toString()};
}

// Answers as the application's dialog does: through the callback as a string connection.
class Answerer : public QObject
{
    Q_OBJECT
public:
    // Makes a connection for this one answer, emits, and takes the connection down again. The
    // answerer is used twice in refusedCredentialsEndTheTest(), and a connection left over from
    // the first answer would deliver the second one twice.
    void answer(const CredentialsRequest& request, const QString& username, const QString& password)
    {
        // The slot is known only as text at run time, which rules out the pointer-to-member form
        // of connect. A signature that doesn't match the caller fails here, before anything is
        // emitted.
        QVERIFY(
            connect(this, SIGNAL(answered(QString, QString)), request.caller, request.callback.toLatin1().constData()));
        emit answered(username, password);
        disconnect(this, nullptr, request.caller, nullptr);
    }
signals:
    void answered(const QString& username, const QString& password);
};

} // namespace

class TestServicePrompts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void timedPromptsArriveOnceAfterSignIn();
    void disclaimerAnswerReachesTheService_data();
    void disclaimerAnswerReachesTheService();
    void newVersionNeedsAWebAddress();
    void proxySettingsChooseTheProxy_data();
    void proxySettingsChooseTheProxy();
    void credentialsReachTheProxy_data();
    void credentialsReachTheProxy();
    void refusedCredentialsEndTheTest();
    void securedTestAsksForATunnel();
    void testWithoutProxyReachesTheServerDirectly();

private:
    void signIn(const QByteArray& members = SimFixtures::json("'displayName': 'X'"));
    // The endpoint belongs to the session, so this pointer ends with it. Fetch it again after the
    // session has been reset, and make new spies on it as well.
    PromptsEndpoint* endpoint() const { return m_Sim.session->promptsEndpoint(); }
    void useProxy(quint16 port);
    // Starts a test through the loopback proxy and waits for the first question.
    void startThroughProxy(QSignalSpy& asked, const QString& url = QStringLiteral("http://zarn.test/probe?token=t"));
    // Gives no value when the service hears nothing within the default wait, so callers check the
    // optional before they read from it.
    std::optional<Vorn::Sim::PromptsDomain::Connectivity> waitForReport();

    SimSession m_Sim;
    std::unique_ptr<SettingsStoreFixture> m_Settings;
    std::unique_ptr<AuthProxy> m_Proxy;
    Answerer m_Answerer;
};

// Gives each test, and each data row, its own settings store and its own listening proxy, so
// neither settings nor counts of seen requests carry over.
void TestServicePrompts::init()
{
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::Proxy}));
    m_Proxy = std::make_unique<AuthProxy>(ProxyUser, ProxyPassword);
    QVERIFY(m_Proxy->listen());
}

// The session goes first, while the proxy it may still be talking to and the settings it may read
// are there. Reversing the order would leave an open test without either.
void TestServicePrompts::cleanup()
{
    m_Sim.reset();
    m_Proxy.reset();
    m_Settings.reset();
}

// A failed QVERIFY returns only from the function it stands in. That is why the tests look at
// currentTestFailed() after calling this helper, and would otherwise go on with a null endpoint.
void TestServicePrompts::signIn(const QByteArray& members)
{
    m_Sim.load(SimFixtures::oneAccount(members));
    m_Sim.signIn(User, QStringLiteral("p"));
    QVERIFY(endpoint());
}

// Points both the http and the https settings at the same loopback port, so the scheme of the
// tested address doesn't decide whether the proxy is used. Type 2 is the value that the rows of
// proxySettingsChooseTheProxy_data() call "own", and the port is stored as text.
void TestServicePrompts::useProxy(quint16 port)
{
    using Vorn::SettingsCatalogue;
    Vorn::writeSetting(SettingsCatalogue::ProxyType, 2);
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpServer, QStringLiteral("127.0.0.1"));
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpPort, QString::number(port));
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpsServer, QStringLiteral("127.0.0.1"));
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpsPort, QString::number(port));
}

// The caller makes the spy beforehand and passes it in. The settings are written before the
// request, so that the test starts with the proxy already chosen.
void TestServicePrompts::startThroughProxy(QSignalSpy& asked, const QString& url)
{
    useProxy(m_Proxy->port());
    m_Sim.service->prompts().requestConnectivityTest(User, url);
    // wait() counts just the signals that arrive after it has begun, so the question has to come
    // from the event loop and not from inside the request above.
    QVERIFY(asked.wait());
}

std::optional<Vorn::Sim::PromptsDomain::Connectivity> TestServicePrompts::waitForReport()
{
    // Polls the service's request log while events run, because the report arrives from the event
    // loop.
    if (!QTest::qWaitFor([this] { return !m_Sim.service->requests(Request::ReportConnectivity).isEmpty(); }))
        return std::nullopt;
    return m_Sim.service->prompts().lastConnectivity(User);
}

void TestServicePrompts::timedPromptsArriveOnceAfterSignIn()
{
    // Timed from the sign-in: late enough for the spies made once the session has opened.
    signIn(SimFixtures::json("'prompts': {'disclaimer': {'afterMs': 200}, 'newVersion': {'url': "
                             "'https://zarn.example/get', 'mandatory': true, 'afterMs': 250}}"));
    if (QTest::currentTestFailed())
        return;
    QSignalSpy disclaimer(endpoint(), &PromptsEndpoint::showDisclaimerDialog);
    QSignalSpy version(endpoint(), &PromptsEndpoint::newVersionFound);
    // The version prompt is timed 50 ms after the disclaimer (250 against 200), so once it is here
    // the disclaimer must have come too, and the next check needs no wait of its own.
    QTRY_COMPARE(version.count(), 1);
    QCOMPARE(disclaimer.count(), 1);
    QCOMPARE(version.at(0).at(0).toBool(), true);
    QCOMPARE(version.at(0).at(1).toUrl(), QUrl(QStringLiteral("https://zarn.example/get")));

    // A second sign-in of the same run is not asked again.
    m_Sim.session.reset();
    // This opens a new session on the same simulated service, which remembers that the prompts
    // were given. The spies above watched the old endpoint, so new ones are made below.
    m_Sim.signIn(User, QStringLiteral("p"));
    QSignalSpy again(endpoint(), &PromptsEndpoint::showDisclaimerDialog);
    // This offer serves as an end marker: when it arrives, the session is up and delivering
    // prompts, and the disclaimer count can be judged. It is not mandatory, unlike the scripted
    // offer, so the check below also tells the two apart.
    m_Sim.service->prompts().offerNewVersion(User, false, QStringLiteral("https://zarn.example/later"));
    QSignalSpy laterVersion(endpoint(), &PromptsEndpoint::newVersionFound);
    QVERIFY(laterVersion.wait());
    QCOMPARE(laterVersion.at(0).at(0).toBool(), false);
    QCOMPARE(again.count(), 0);
}

void TestServicePrompts::disclaimerAnswerReachesTheService_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accepted") << true;
    QTest::newRow("refused") << false;
}

void TestServicePrompts::disclaimerAnswerReachesTheService()
{
    QFETCH(bool, accepted);
    signIn();
    if (QTest::currentTestFailed())
        return;
    QSignalSpy asked(endpoint(), &PromptsEndpoint::showDisclaimerDialog);
    m_Sim.service->prompts().requireDisclaimer(User);
    QVERIFY(asked.wait());
    // An empty optional means not answered yet, which is different from a refusal, where the
    // optional holds false.
    QVERIFY(!m_Sim.service->prompts().disclaimerAnswer(User));

    if (accepted)
        endpoint()->acceptDisclaimer();
    else
        endpoint()->rejectDisclaimer();
    QTRY_VERIFY(m_Sim.service->prompts().disclaimerAnswer(User).has_value());
    QCOMPARE(*m_Sim.service->prompts().disclaimerAnswer(User), accepted);
    // One answer must make one request; a resend would pass the checks above but not this one.
    QCOMPARE(m_Sim.service->requests(Request::AnswerDisclaimer).size(), 1);
}

void TestServicePrompts::newVersionNeedsAWebAddress()
{
    signIn();
    if (QTest::currentTestFailed())
        return;
    QSignalSpy version(endpoint(), &PromptsEndpoint::newVersionFound);
    // The two addresses that must be dropped go first and the acceptable one last. If either got
    // through, it would be the first signal recorded, and the address check at the end would fail
    // even if wait() returned at that signal.
    m_Sim.service->prompts().offerNewVersion(User, true, QStringLiteral("file:///usr/bin/sh"));
    m_Sim.service->prompts().offerNewVersion(User, false, QStringLiteral("javascript:alert(1)"));
    m_Sim.service->prompts().offerNewVersion(User, false, QStringLiteral("http://zarn.example/new"));
    QVERIFY(version.wait());
    QCOMPARE(version.count(), 1);
    QCOMPARE(version.at(0).at(1).toUrl(), QUrl(QStringLiteral("http://zarn.example/new")));
}

// Each row gives the stored type, the http port text and the tested address, then the proxy
// expected from them. Host and port are compared only for an HTTP proxy, so the empty host and 0
// in the first two rows are fillers.
void TestServicePrompts::proxySettingsChooseTheProxy_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("proxyType");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("expectedPort");
    const int http = QNetworkProxy::HttpProxy;
    const int none = QNetworkProxy::NoProxy;
    QTest::newRow("none") << 0 << "8080"
                          << "http://zarn.test/" << none << "" << 0;
    QTest::newRow("unknown type") << 7 << "8080"
                                  << "http://zarn.test/" << none << "" << 0;
    QTest::newRow("own, http") << 2 << "8080"
                               << "http://zarn.test/" << http << "http.proxy" << 8080;
    // The scheme picks the settings: an https address takes https.proxy and 8443, and the 8080 in
    // this row, which is the http port, must be ignored.
    QTest::newRow("own, https") << 2 << "8080"
                                << "https://zarn.test/" << http << "https.proxy" << 8443;
    // Text that is no number falls back to port 80 and still yields a proxy, instead of turning it
    // off.
    QTest::newRow("own, port not a number") << 2 << "eighty"
                                            << "http://zarn.test/" << http << "http.proxy" << 80;
}

void TestServicePrompts::proxySettingsChooseTheProxy()
{
    QFETCH(int, type);
    QFETCH(QString, port);
    QFETCH(QString, url);
    QFETCH(int, proxyType);
    QFETCH(QString, host);
    QFETCH(int, expectedPort);
    using Vorn::SettingsCatalogue;
    Vorn::writeSetting(SettingsCatalogue::ProxyType, type);
    // The blanks around the name are deliberate: the rows expect "http.proxy", so the host must be
    // trimmed before use.
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpServer, QStringLiteral(" http.proxy "));
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpPort, port);
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpsServer, QStringLiteral("https.proxy"));
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpsPort, QStringLiteral("8443"));
    // The choice is made by a static function from the settings and the address alone, so this
    // test needs no sign-in.
    const QNetworkProxy proxy = ProxyConnectivityTest::proxyFor(QUrl(url));
    QCOMPARE(int(proxy.type()), proxyType);
    if (proxyType == QNetworkProxy::HttpProxy) {
        QCOMPARE(proxy.hostName(), host);
        QCOMPARE(int(proxy.port()), expectedPort);
    }
}

void TestServicePrompts::credentialsReachTheProxy_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<bool>("ok");
    QTest::newRow("given") << QString::fromLatin1(ProxyUser) << true;
    // A null user name is how the dialog says that the user cancelled.
    QTest::newRow("cancelled") << QString() << false;
}

void TestServicePrompts::credentialsReachTheProxy()
{
    QFETCH(QString, username);
    QFETCH(bool, ok);
    signIn();
    if (QTest::currentTestFailed())
        return;
    QSignalSpy asked(endpoint(), &PromptsEndpoint::requestProxyCredentials);
    startThroughProxy(asked);
    if (QTest::currentTestFailed())
        return;
    const CredentialsRequest first = credentialsRequest(asked, 0);
    QCOMPARE(first.error, false);
    QCOMPARE(first.isSecured, false);
    QVERIFY(first.password.isEmpty());
    // The callback's receiver is the connectivity test itself, so the answer goes straight back to
    // it and not through the endpoint.
    QCOMPARE(first.caller, endpoint()->connectivityTest());
    // The digit 1 is the code that Qt's SLOT() macro puts before a signature; a signal would carry
    // a 2.
    QVERIFY(first.callback.startsWith(QLatin1Char('1')));
    QCOMPARE(m_Proxy->authorizedCount(), 0);
    // A plain http request to a proxy names the whole address, query included. The report checked
    // further down must leave that query out.
    QCOMPARE(m_Proxy->seen().at(0).target, QByteArray("http://zarn.test/probe?token=t"));

    m_Answerer.answer(first, username, ok ? QString::fromLatin1(ProxyPassword) : QString());
    const auto report = waitForReport();
    QVERIFY(report);
    QCOMPARE(report->ok, ok);
    QCOMPARE(report->proxy, true);
    // Scheme, host and path only: the query may carry a token.
    QCOMPARE(report->url, QStringLiteral("http://zarn.test/probe"));
    QCOMPARE(m_Proxy->authorizedCount(), ok ? 1 : 0);
    // Neither accepted credentials nor a cancel may bring up a second question.
    QCOMPARE(asked.count(), 1);
}

void TestServicePrompts::refusedCredentialsEndTheTest()
{
    signIn();
    if (QTest::currentTestFailed())
        return;
    QSignalSpy asked(endpoint(), &PromptsEndpoint::requestProxyCredentials);
    startThroughProxy(asked);
    if (QTest::currentTestFailed())
        return;
    m_Answerer.answer(credentialsRequest(asked, 0), QStringLiteral("proxy user"), QStringLiteral("wrong"));
    // The refusal by the proxy leads to a new question on the same caller, now with the error flag
    // set.
    QVERIFY(asked.wait());
    const CredentialsRequest second = credentialsRequest(asked, 1);
    QCOMPARE(second.error, true);
    QCOMPARE(second.username, QStringLiteral("proxy user"));
    // The user name is handed back to be corrected, but the refused password is not.
    QVERIFY(second.password.isEmpty());
    // The proxy saw the wrong ones once, and nothing more is tried after the give-up answer.
    const int seenBefore = m_Proxy->seen().size();
    QVERIFY(m_Proxy->seen().last().authorization.startsWith("Basic "));
    // Empty credentials after a refusal mean giving up, so the test must report failure without
    // another request to the proxy.
    m_Answerer.answer(second, QString(), QString());
    const auto report = waitForReport();
    QVERIFY(report);
    QCOMPARE(report->ok, false);
    QCOMPARE(m_Proxy->seen().size(), seenBefore);
    QCOMPARE(asked.count(), 2);
}

void TestServicePrompts::securedTestAsksForATunnel()
{
    signIn();
    if (QTest::currentTestFailed())
        return;
    QSignalSpy asked(endpoint(), &PromptsEndpoint::requestProxyCredentials);
    startThroughProxy(asked, QStringLiteral("https://zarn.test/probe"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(credentialsRequest(asked, 0).isSecured, true);
    // For https the client asks the proxy for a tunnel, and the target is host and port only, with
    // the default 443 written out. The path stays hidden from the proxy, and the question is
    // marked as secured. The question is left open here, and cleanup() ends the session with it.
    QCOMPARE(m_Proxy->seen().at(0).method, QByteArray("CONNECT"));
    QCOMPARE(m_Proxy->seen().at(0).target, QByteArray("zarn.test:443"));
}

void TestServicePrompts::testWithoutProxyReachesTheServerDirectly()
{
    // The loopback proxy answers requests sent straight to it: it stands in for the server here.
    signIn();
    if (QTest::currentTestFailed())
        return;
    QSignalSpy asked(endpoint(), &PromptsEndpoint::requestProxyCredentials);
    m_Sim.service->prompts().requestConnectivityTest(
        User, QStringLiteral("http://127.0.0.1:%1/probe").arg(m_Proxy->port()));
    const auto report = waitForReport();
    QVERIFY(report);
    QCOMPARE(report->ok, true);
    QCOMPARE(report->proxy, false);
    // A path alone, without scheme and host, is the form sent to a server itself. Had the request
    // gone by way of a proxy, the target would be the whole address as in
    // credentialsReachTheProxy().
    QCOMPARE(m_Proxy->seen().at(0).target, QByteArray("/probe"));
}

QTEST_GUILESS_MAIN(TestServicePrompts)
#include "tst_service_prompts.moc"
