/*
 * Relays prompts from a backend connection to the client, and sends the user's answers and test
 * results back over the request channel. attach() wires the connection's signals, and addresses
 * arriving through them are checked before use. The connectivity test is a child object:
 * startConnectivityTest() starts it, its questions for credentials pass through here as a signal,
 * and onTestFinished() reports its result. If the channel is gone, answers and reports are
 * dropped.
 */
#include "vorn/services/prompts_endpoint.h"

#include "vorn/backend/connection.h"
#include "vorn/backend/utils/web_address.h"
#include "vorn/requests/request_channel.h"
#include "vorn/services/proxy_connectivity_test.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Services {

PromptsEndpoint::PromptsEndpoint(Vorn::Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_Test(new ProxyConnectivityTest(this))
{
    ZU_CONNECT(m_Test, &ProxyConnectivityTest::finished, this, &PromptsEndpoint::onTestFinished);
    ZU_CONNECT(m_Test, &ProxyConnectivityTest::credentialsRequired, this,
        [this](bool error, const QString& username, const QString& password, bool isSecured) {
            // The receiver gets the test object and the name of its slot, so it can answer the
            // test directly; the reply does not pass through this class.
            emit requestProxyCredentials(
                error, username, password, isSecured, m_Test, QString::fromLatin1(ProxyConnectivityTest::AnswerSlot));
        });
}

PromptsEndpoint::~PromptsEndpoint() = default;

void PromptsEndpoint::attach(Vorn::Backend::Connection* connection)
{
    ZU_CONNECT(connection, &Backend::Connection::disclaimerRequired, this, &PromptsEndpoint::showDisclaimerDialog);
    ZU_CONNECT(connection, &Backend::Connection::newVersionAvailable, this, &PromptsEndpoint::onNewVersion);
    ZU_CONNECT(
        connection, &Backend::Connection::connectivityTestRequested, this, &PromptsEndpoint::startConnectivityTest);
}

void PromptsEndpoint::acceptDisclaimer()
{
    answerDisclaimer(true);
}

void PromptsEndpoint::rejectDisclaimer()
{
    answerDisclaimer(false);
}

void PromptsEndpoint::answerDisclaimer(bool accepted)
{
    if (!m_Requests)
        return;
    m_Requests->send(Backend::Request::AnswerDisclaimer, {{QStringLiteral("accepted"), accepted}}, this, nullptr,
        [](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "The disclaimer answer did not reach the service: " << int(error.code);
        });
}

void PromptsEndpoint::onNewVersion(bool mandatory, const QString& url)
{
    // Strict parsing refuses a malformed address, which the default tolerant mode would try to
    // repair.
    const QUrl address(url, QUrl::StrictMode);
    if (!Vorn::Utils::isWebAddress(address)) {
        ZU_LOG_WARNING << "New version offered without a web address: ignored";
        return;
    }
    emit newVersionFound(mandatory, address);
}

void PromptsEndpoint::startConnectivityTest(const QString& url)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!Vorn::Utils::isWebAddress(address)) {
        ZU_LOG_WARNING << "Connectivity test without a web address: ignored";
        return;
    }
    if (m_Test->isRunning())
        return;
    // Stored only after the running check: finished() carries just the result, so onTestFinished()
    // takes the address from here, and a dropped request must not change it.
    m_TestUrl = address;
    m_Test->start(address, ProxyConnectivityTest::proxyFor(address));
}

void PromptsEndpoint::onTestFinished(bool ok)
{
    if (!m_Requests)
        return;
    // The address goes through addressForLog() here too, and the proxy entry is only a yes or no,
    // without host or port.
    const QVariantMap report {{QStringLiteral("url"), Vorn::Utils::addressForLog(m_TestUrl)},
        {QStringLiteral("ok"), ok}, {QStringLiteral("proxy"), m_Test->proxy().type() != QNetworkProxy::NoProxy}};
    m_Requests->send(Backend::Request::ReportConnectivity, report, this, nullptr, nullptr);
}

} // namespace Services
} // namespace Vorn
