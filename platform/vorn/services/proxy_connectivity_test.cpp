/*
 * Checks whether a web address can be reached through a given proxy by sending a GET and seeing
 * whether an HTTP answer returns. start() fixes the address and proxy, send() issues the request
 * and onFinished() judges it. If the proxy demands a login, the test pauses with m_Waiting set
 * until answerCredentials() either sends again or ends it. m_Running stays true through the pause,
 * so start() does nothing until finish() has run.
 */
#include "vorn/services/proxy_connectivity_test.h"

#include "vorn/backend/utils/web_address.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/user_agent.h"
#include "zu/core/logging/logging.h"

#include <QAuthenticator>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace Vorn {
namespace Services {

namespace {

bool isSecured(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

// As SLOT(answerCredentials(QString,QString)) writes it: the leading 1 marks a slot.
const char* const ProxyConnectivityTest::AnswerSlot = "1answerCredentials(QString,QString)";

ProxyConnectivityTest::ProxyConnectivityTest(QObject* parent)
    : QObject(parent)
{
    ZU_CONNECT(&m_Network, &QNetworkAccessManager::proxyAuthenticationRequired, this,
        &ProxyConnectivityTest::onProxyAuthenticationRequired);
}

ProxyConnectivityTest::~ProxyConnectivityTest()
{
    if (m_Reply)
        m_Reply->abort();
    m_Password.fill(QLatin1Char('\0'));
}

QNetworkProxy ProxyConnectivityTest::proxyFor(const QUrl& url)
{
    using Vorn::SettingsCatalogue;
    // Type 1 asks the system for a proxy suited to this address, type 2 uses the configured
    // server, and other values mean no proxy.
    const int type = Vorn::readSetting(SettingsCatalogue::ProxyType);
    if (type == 1) {
        const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
        return proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
    }
    if (type != 2)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const bool secured = isSecured(url);
    const QString server
        = Vorn::readSetting(secured ? SettingsCatalogue::ProxyHttpsServer : SettingsCatalogue::ProxyHttpServer)
              .trimmed();
    if (server.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    bool valid = false;
    const int port = Vorn::readSetting(secured ? SettingsCatalogue::ProxyHttpsPort : SettingsCatalogue::ProxyHttpPort)
                         .toInt(&valid);
    // Stands in for an unusable port: "8080" is taken as it is, while "70000" or text that is not
    // a number gives 443 for https and 80 otherwise.
    const int fallback = secured ? 443 : 80;
    return QNetworkProxy(
        QNetworkProxy::HttpProxy, server, quint16(valid && port > 0 && port < 65536 ? port : fallback));
}

void ProxyConnectivityTest::start(const QUrl& url, const QNetworkProxy& proxy)
{
    if (m_Running)
        return;
    m_Running = true;
    m_Url = url;
    m_Proxy = proxy;
    m_Refused = false;
    m_Network.setProxy(proxy);
    ZU_LOG(2) << "Connectivity test of " << Vorn::Utils::addressForLog(url)
              << (proxy.type() == QNetworkProxy::NoProxy ? "" : " through a proxy");
    send();
}

void ProxyConnectivityTest::send()
{
    // Reset for each request, so that the stored credentials are offered once in it.
    m_CredentialsTried = false;
    QNetworkRequest request(m_Url);
    request.setHeader(QNetworkRequest::UserAgentHeader, Vorn::Utils::userAgent());
    m_Reply = m_Network.get(request);
    ZU_CONNECT(m_Reply.data(), &QNetworkReply::finished, this, &ProxyConnectivityTest::onFinished);
}

void ProxyConnectivityTest::onProxyAuthenticationRequired(const QNetworkProxy& /*proxy*/, QAuthenticator* authenticator)
{
    // Each answer is tried once; left empty, the request ends with the proxy's refusal.
    if (!m_HaveCredentials || m_CredentialsTried)
        return;
    // If the proxy asks again within the same request, it has turned the credentials down; the
    // flag lets onFinished() tell that refusal from a first question.
    m_CredentialsTried = true;
    authenticator->setUser(m_Username);
    authenticator->setPassword(m_Password);
}

void ProxyConnectivityTest::onFinished()
{
    QNetworkReply* reply = m_Reply.data();
    if (!reply)
        return;
    // Deleted later because this runs inside the reply's own signal. m_Reply is cleared before
    // signals go out, so a slot that answers at once can have send() store the next reply.
    reply->deleteLater();
    m_Reply.clear();
    const QNetworkReply::NetworkError error = reply->error();
    // Tested before the status, as the proxy's own 407 is an HTTP answer too and would otherwise
    // count as success.
    if (error == QNetworkReply::ProxyAuthenticationRequiredError) {
        m_Refused = m_CredentialsTried;
        // Set before the signal, since answerCredentials() ignores an answer that comes while this
        // is false.
        m_Waiting = true;
        ZU_LOG(2) << "The proxy asks for credentials" << (m_Refused ? ", it refused those given" : "");
        emit credentialsRequired(m_Refused, m_Username, QString(), isSecured(m_Url));
        return;
    }
    // An HTTP answer, even an error status, came through.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (!answered)
        ZU_LOG_WARNING << "Connectivity test of " << Vorn::Utils::addressForLog(m_Url) << " failed: " << int(error);
    finish(answered);
}

void ProxyConnectivityTest::answerCredentials(const QString& username, const QString& password)
{
    if (!m_Waiting)
        return;
    m_Waiting = false;
    if (username.isEmpty() || m_Refused) {
        ZU_LOG(2) << "No proxy credentials: the connectivity test ends";
        finish(false);
        return;
    }
    m_Username = username;
    m_Password = password;
    m_HaveCredentials = true;
    send();
}

void ProxyConnectivityTest::finish(bool ok)
{
    // Cleared first, so a slot of finished() can start the next test.
    m_Running = false;
    emit finished(ok);
}

} // namespace Services
} // namespace Vorn
