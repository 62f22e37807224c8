#pragma once

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QAuthenticator;
class QNetworkReply;

namespace Vorn {
namespace Services {

// Tests whether one web address answers through the user's proxy, and asks for the proxy's
// credentials when it demands them (407).
//
// A demand with no credentials yet asks through credentialsRequired(false, user name, "", secured);
// the answer comes to answerCredentials(). A user name sends the request again with them; an empty
// one gives up (finished(false)). When the proxy refuses what was given, credentialsRequired comes
// once more with error true, and that answer ends the test too, so that nobody is asked in a loop.
// Secured: the address is https (the proxy is asked to open a tunnel).
//
// Any HTTP answer of the address counts as connectivity; a network error or a refused proxy does
// not. The credentials live in this object only: they are never stored, logged or signalled back.
class ProxyConnectivityTest : public QObject
{
    Q_OBJECT
public:
    // The slot the answer goes to, in the form SLOT() writes it.
    static const char* const AnswerSlot;

    explicit ProxyConnectivityTest(QObject* parent = nullptr);
    ~ProxyConnectivityTest() override;

    // The proxy the user's settings ("proxy_settings/") name for url: none for type 0 or an unknown
    // type, the system's for 1, the http or https server and port for 2 (none without a server).
    static QNetworkProxy proxyFor(const QUrl& url);

    // Ignored while a test runs.
    void start(const QUrl& url, const QNetworkProxy& proxy);
    bool isRunning() const { return m_Running; }
    QNetworkProxy proxy() const { return m_Proxy; }

signals:
    void credentialsRequired(bool error, const QString& username, const QString& password, bool isSecured);
    void finished(bool ok);

public slots:
    // Only while credentials are asked for; an empty user name gives up.
    void answerCredentials(const QString& username, const QString& password);

private:
    void send();
    void onProxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    void onFinished();
    void finish(bool ok);

    QNetworkAccessManager m_Network;
    QPointer<QNetworkReply> m_Reply;
    QUrl m_Url;
    QNetworkProxy m_Proxy;
    QString m_Username;
    QString m_Password;
    bool m_HaveCredentials = false;
    bool m_CredentialsTried = false;
    bool m_Refused = false;
    bool m_Waiting = false;
    bool m_Running = false;
};

} // namespace Services
} // namespace Vorn
