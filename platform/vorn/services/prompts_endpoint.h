#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

namespace Vorn {
namespace Backend {
class Connection;
}
namespace Requests {
class RequestChannel;
}
namespace Services {

class ProxyConnectivityTest;

// The session's side of the service's prompts (Sim::PromptsDomain): passes the disclaimer and a new
// version on to the client, sends the user's disclaimer answer back, and runs the connectivity test
// the service asks for through the user's proxy, asking for the proxy's credentials on the way
// (requestProxyCredentials: the answer goes to caller's callback slot, see ProxyConnectivityTest)
// and reporting the outcome to the service. One test at a time; a request while one runs is
// dropped.
class PromptsEndpoint : public QObject
{
    Q_OBJECT
public:
    PromptsEndpoint(Vorn::Requests::RequestChannel* requests, QObject* parent);
    ~PromptsEndpoint() override;

    // The connection signed in now; each sign-in attaches its own.
    void attach(Vorn::Backend::Connection* connection);
    ProxyConnectivityTest* connectivityTest() const { return m_Test; }

signals:
    void showDisclaimerDialog();
    // Only web addresses (http, https) are passed on; anything else is dropped.
    void newVersionFound(bool mandatory, const QUrl& url);
    void requestProxyCredentials(bool error, const QString& username, const QString& password, bool isSecured,
        QObject* caller, const QString& callback);

public slots:
    void acceptDisclaimer();
    void rejectDisclaimer();
    void startConnectivityTest(const QString& url);

private:
    void answerDisclaimer(bool accepted);
    void onNewVersion(bool mandatory, const QString& url);
    void onTestFinished(bool ok);

    QPointer<Vorn::Requests::RequestChannel> m_Requests;
    ProxyConnectivityTest* m_Test; // a child
    QUrl m_TestUrl;
};

} // namespace Services
} // namespace Vorn
