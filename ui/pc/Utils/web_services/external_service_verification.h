#pragma once

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QTimer>
#include <QUrl>

class QAuthenticator;
class QNetworkAccessManager;

namespace Dialogs {
class MessageWindow;
}

namespace Utils {

// Has the user confirm or update the account's emergency address on an external web service: asks
// whether the address needs updating, fetches a session from the service, sends the user to the
// service's page in the desktop browser and follows the service's status until it reports the
// update done or failed.
//
// Safety beyond the service's own protocol: the credentials go only to the configured service's
// scheme, host and port, and only over HTTPS whose certificate checks passed; any network error
// ends the check as failed; status requests that bring no outcome are repeated after a pause; the
// log names addresses by scheme, host and path only, never tokens or bodies; a page from a reply
// is opened only when it is an http or https address.
//
// No credentials go while "settings/simplifiedSslHandling" lets certificate errors through.
class ExternalServiceVerification : public QObject
{
    Q_OBJECT
public:
    enum State { None = 0, FetchingSession = 1, WaitingStatus = 2, Finished = 3, Error = 4 };
    Q_ENUM(State)

    static constexpr int DefaultRetryIntervalMs = 2000;

    explicit ExternalServiceVerification(QObject* parent = nullptr);
    ~ExternalServiceVerification() override;

    void setUrl(const QString& url);
    void setCredentials(const QString& userName, const QString& password);
    // The pause before a status request that brought no outcome is sent again.
    void setRetryInterval(int milliseconds) { m_RetryTimer.setInterval(milliseconds); }

    State state() const { return m_State; }
    // Runs the check without asking first (the menu command).
    void update();

    // An address as the log may show it: scheme, host and path only.
    static QString loggable(const QUrl& url);

signals:
    void verificationFailed();
    void verificationSuccessful();

public slots:
    void start();
    void stop();
    void authenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void accepted();
    void closed();
    void finished();
    void error(QNetworkReply::NetworkError code);
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onSslErrors(QNetworkReply* reply, const QList<QSslError>& errors);

private:
    void startWaitingStatus(const QString& url);
    QNetworkReply* get(const QUrl& url);
    // Whether the reply is the service's own, over a connection whose certificates were checked.
    bool mayAuthenticate(const QNetworkReply* reply) const;
    void fail();
    void closeBoxes();
    void setState(State state);
    static QString stateKey(State state);

    QString m_Url;
    QNetworkAccessManager* m_Network;
    QPointer<QNetworkReply> m_Reply;
    State m_State = None;
    QPointer<Dialogs::MessageWindow> m_WaitingBox;
    QPointer<Dialogs::MessageWindow> m_QuestionBox;
    QString m_UserName;
    QString m_Password;
    QString m_StatusUrl;
    // Once a certificate error was let through, connections to the service may be reused without
    // new checks: no credentials go out for the rest of the object's life.
    bool m_CertificateErrorsIgnored = false;
    QTimer m_RetryTimer;
};

} // namespace Utils
