/*
 * Runs an address check with a web service: it asks the user, fetches a session from the
 * configured URL, opens the session's page in the browser and then polls a status URL until a
 * verdict arrives. m_State tells which step the running request belongs to, and m_Reply marks the
 * one reply whose signals count. A status reply that ends without a verdict arms m_RetryTimer for
 * the next request. The outcome goes out as verificationSuccessful or verificationFailed, which
 * also removes the waiting box. setUrl() must come before start() or update(), and the credentials
 * before the service asks for them.
 */
#include "Utils/web_services/external_service_verification.h"

#include "Dialogs/message_window.h"
#include "Utils/web_services/verification_replies.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/user_agent.h"
#include "zu/core/logging/logging.h"

#include <QAuthenticator>
#include <QDesktopServices>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace Utils {

namespace {

const int LogError = Zu::Core::Logging::Error;
using Outcome = VerificationReplies::Outcome;

int defaultPort(const QUrl& url)
{
    // An explicit port wins; otherwise the scheme's default counts, so an HTTPS address without a
    // port equals one with 443.
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

} // namespace

ExternalServiceVerification::ExternalServiceVerification(QObject* parent)
    : QObject(parent)
    , m_Network(new QNetworkAccessManager(this))
{
    ZU_LOG_INFO << "Constructing external service verification";
    // The slot has to fill in the authenticator before it returns, so this connection must stay
    // direct and not be queued.
    ZU_CONNECT(m_Network, &QNetworkAccessManager::authenticationRequired, this,
        &ExternalServiceVerification::authenticationRequired);
    ZU_CONNECT(m_Network, &QNetworkAccessManager::sslErrors, this, &ExternalServiceVerification::onSslErrors);
    // The timer fires once and is armed again only when a status reply has ended, so polls do not
    // overlap however slow the service is.
    m_RetryTimer.setSingleShot(true);
    m_RetryTimer.setInterval(DefaultRetryIntervalMs);
    ZU_CONNECT(&m_RetryTimer, &QTimer::timeout, this, [this] {
        if (m_State == WaitingStatus)
            startWaitingStatus(m_StatusUrl);
    });
}

ExternalServiceVerification::~ExternalServiceVerification()
{
    ZU_LOG_INFO << "Destructing external service verification";
    if (QNetworkReply* reply = m_Reply.data()) {
        // With m_Reply cleared, the signals abort() emits are ignored by finished() and error(),
        // so listeners get no failure from an object being destroyed.
        m_Reply.clear();
        m_State = None;
        reply->abort();
        reply->deleteLater();
    }
    closeBoxes();
}

void ExternalServiceVerification::setUrl(const QString& url)
{
    m_Url = url;
}

void ExternalServiceVerification::setCredentials(const QString& userName, const QString& password)
{
    m_UserName = userName;
    m_Password = password;
}

QString ExternalServiceVerification::loggable(const QUrl& url)
{
    // The query and user info can carry session data or a password, so only scheme, host and path
    // reach the log.
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePort | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString ExternalServiceVerification::stateKey(State state)
{
    return QString::fromLatin1(QMetaEnum::fromType<State>().valueToKey(state));
}

void ExternalServiceVerification::setState(State state)
{
    m_State = state;
}

void ExternalServiceVerification::closeBoxes()
{
    delete m_QuestionBox.data();
    delete m_WaitingBox.data();
}

void ExternalServiceVerification::start()
{
    ZU_LOG_INFO << "Entering function";
    if (m_Url.isEmpty()) {
        ZU_LOG(LogError) << "Cannot start external service verification, because the configured URL is empty";
        return;
    }
    // Ending the old run first leaves the state at None, so if removing its box leads to closed(),
    // that returns without reporting a failure.
    stop();
    closeBoxes();
    setState(None);
    m_QuestionBox = Dialogs::MessageWindow::showQuestion(tr("Address Verification"),
        tr("Do you need to update your address?"), false, QDialogButtonBox::Yes | QDialogButtonBox::No, false, true);
    // Only the acceptance is connected: after a No, no request is sent and the state stays None.
    ZU_CONNECT(
        m_QuestionBox.data(), &Dialogs::MessageWindow::messageAccepted, this, &ExternalServiceVerification::accepted);
}

void ExternalServiceVerification::update()
{
    // Accepting the open question would later call accepted() again and start a second check
    // beside this one.
    if (m_QuestionBox) {
        ZU_LOG(LogError) << "Trying to update while still confirming";
        return;
    }
    ZU_LOG_INFO << "Entering function";
    stop();
    delete m_WaitingBox.data();
    setState(None);
    accepted();
}

// Reached from the question box or directly from update(). The waiting box and its connections
// come before the address check, so that fail() finds the box connected and removes it.
void ExternalServiceVerification::accepted()
{
    m_WaitingBox = Dialogs::MessageWindow::showQuestion(tr("Waiting..."),
        tr("After your address has been updated you will be able to proceed."), false, QDialogButtonBox::Cancel, false,
        true);
    Dialogs::MessageWindow* box = m_WaitingBox.data();
    ZU_CONNECT(box, &Dialogs::MessageWindow::closed, this, &ExternalServiceVerification::closed);
    // Slots run in the order they were connected: the request is stopped before listeners hear of
    // the failure, so one that starts a new check at once does not have it stopped again.
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageRejected, this, &ExternalServiceVerification::stop);
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageRejected, this, &ExternalServiceVerification::verificationFailed);
    // The failure may be emitted from within the box's own rejection, so the box is deleted later,
    // not while its signal is still running.
    ZU_CONNECT(this, &ExternalServiceVerification::verificationFailed, box, &QObject::deleteLater);
    ZU_CONNECT(this, &ExternalServiceVerification::verificationSuccessful, box, &QObject::deleteLater);

    const QUrl url(m_Url);
    if (!VerificationReplies::isWebAddress(url)) {
        ZU_LOG(LogError) << "The verification service's address is not a web address";
        fail();
        return;
    }
    m_Reply = get(url);
    ZU_CONNECT(m_Reply.data(), &QNetworkReply::finished, this, &ExternalServiceVerification::finished);
    ZU_CONNECT(m_Reply.data(), &QNetworkReply::errorOccurred, this, &ExternalServiceVerification::error);
    setState(FetchingSession);
}

QNetworkReply* ExternalServiceVerification::get(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, Vorn::Utils::userAgent());
    request.setRawHeader("Accept", "application/json");
    return m_Network->get(request);
}

void ExternalServiceVerification::finished()
{
    ZU_LOG_INFO << "Entering function";
    if (m_State == Finished)
        return;
    // An earlier reply that ends late (aborted or replaced) says nothing about the current one.
    if (sender() && sender() != m_Reply.data())
        return;
    QNetworkReply* reply = m_Reply.data();
    if (!reply) {
        emit verificationFailed();
        return;
    }
    // The body is taken before the reply is released. deleteLater() is needed because this slot
    // runs inside the reply's own signal.
    const QByteArray body = reply->readAll();
    ZU_LOG_INFO << "http status: " << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_Reply.clear();
    reply->deleteLater();
    ZU_LOG_INFO << "State: " << stateKey(m_State);

    switch (m_State) {
    case FetchingSession: {
        const VerificationReplies::Session session = VerificationReplies::readSession(body);
        m_StatusUrl = session.statusUrl;
        ZU_LOG_INFO << "redirectUrl: " << loggable(session.redirect);
        ZU_LOG_INFO << "m_StatusUrl: " << loggable(QUrl(m_StatusUrl));
        if (!session.usable) {
            ZU_LOG(LogError) << "Session reply is no JSON with web addresses";
            fail();
            return;
        }
        // Reached only when readSession() called the session usable; otherwise no browser opens
        // and no polling begins.
        QDesktopServices::openUrl(session.redirect);
        startWaitingStatus(m_StatusUrl);
        break;
    }
    case WaitingStatus:
        // A verdict would have been handled in downloadProgress(), which stops the reply, so this
        // one ended without any and the next poll follows after the timer's interval.
        ZU_LOG_INFO << "Resume waiting the status";
        m_RetryTimer.start();
        break;
    // Set by error(), which Qt calls before finished(); the failure is therefore reported once,
    // here.
    case Error:
        fail();
        break;
    default:
        break;
    }
}

void ExternalServiceVerification::startWaitingStatus(const QString& url)
{
    ZU_LOG_INFO << loggable(QUrl(url));
    m_Reply = get(QUrl(url));
    QNetworkReply* reply = m_Reply.data();
    ZU_CONNECT(reply, &QNetworkReply::finished, this, &ExternalServiceVerification::finished);
    ZU_CONNECT(reply, &QNetworkReply::errorOccurred, this, &ExternalServiceVerification::error);
    ZU_CONNECT(reply, &QNetworkReply::downloadProgress, this, &ExternalServiceVerification::downloadProgress);
    // The manager holds back progress reports that follow the headers closely; each arrival is
    // read when it comes.
    ZU_CONNECT(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // A reply that has been replaced may still deliver data, hence the comparison. A missing
        // length header reads as 0, which affects only the log line.
        if (reply == m_Reply.data())
            downloadProgress(reply->bytesAvailable(), reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    setState(WaitingStatus);
}

void ExternalServiceVerification::downloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    QNetworkReply* reply = m_Reply.data();
    // Both readyRead and downloadProgress lead here. Whichever comes first reads the data, and the
    // other finds no bytes available and returns.
    if (!reply || (sender() && sender() != reply) || reply->bytesAvailable() <= 0)
        return;
    // Sizes only: the body may carry what the service considers private.
    ZU_LOG_INFO << "bytesReceived: " << bytesReceived << ", bytesTotal: " << bytesTotal;
    const Outcome outcome = VerificationReplies::readStatus(reply->readAll());
    if (outcome == Outcome::Unknown)
        return;
    // While stop() aborts the reply, this state makes finished() return at once. stop() then
    // leaves None, so the closing of the waiting box is not reported as a failure after a success.
    setState(Finished);
    stop();
    if (outcome == Outcome::Success)
        emit verificationSuccessful();
    else
        emit verificationFailed();
}

void ExternalServiceVerification::error(QNetworkReply::NetworkError code)
{
    if (sender() && sender() != m_Reply.data())
        return;
    ZU_LOG(LogError) << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code) << " (" << int(code) << ")";
    ZU_LOG_INFO << "State: " << stateKey(m_State);
    // In the other states no request is under way whose end would have to be recorded.
    if (m_State != FetchingSession && m_State != WaitingStatus)
        return;
    // A cancellation is ours (stop()); any other error ends the check, which the finished() that
    // follows reports, so the waiting box never stays behind.
    setState(code == QNetworkReply::OperationCanceledError ? None : Error);
}

void ExternalServiceVerification::stop()
{
    ZU_LOG_INFO << "Entering function";
    // Without this a pending poll could still fire after the check has ended.
    m_RetryTimer.stop();
    if (QNetworkReply* reply = m_Reply.data()) {
        // abort() emits its signals before it returns. Cleared first, m_Reply no longer matches
        // their sender, so finished() and error() ignore them. stop() itself reports nothing; its
        // callers decide whether the end is a failure.
        m_Reply.clear();
        reply->abort();
        reply->deleteLater();
    }
    setState(None);
}

void ExternalServiceVerification::fail()
{
    // Stopping comes before the signal, because a listener may call start() or update() from it
    // and a later stop() would cancel that new run.
    stop();
    emit verificationFailed();
}

void ExternalServiceVerification::closed()
{
    // None means that the check has already ended, for example through Cancel, so the failure is
    // not reported a second time.
    if (m_State == None)
        return;
    stop();
    emit verificationFailed();
}

// Scheme, host and effective port of the asking address must match the configured service, and
// both must use HTTPS. A status URL on another host, or on port 8443 when the service uses 443,
// gets no credentials, and a service configured with plain HTTP gets none at all.
bool ExternalServiceVerification::mayAuthenticate(const QNetworkReply* reply) const
{
    const QUrl service(m_Url);
    const QUrl asked = reply->url();
    return service.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && asked.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && asked.host().compare(service.host(), Qt::CaseInsensitive) == 0 && defaultPort(asked) == defaultPort(service);
}

void ExternalServiceVerification::authenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator)
{
    ZU_LOG_INFO << "Entering function";
    // The flag counts besides the setting because the setting may have been switched off after an
    // error was ignored. Leaving the authenticator empty makes the request end with an
    // authentication error, which error() and finished() turn into a failed check.
    if (m_CertificateErrorsIgnored || Vorn::readSetting(Vorn::SettingsCatalogue::SimplifiedSslHandling)) {
        ZU_LOG_WARNING << "Certificate checks are relaxed: no credentials sent to " << loggable(reply->url());
        return;
    }
    if (!mayAuthenticate(reply)) {
        ZU_LOG_WARNING << "No credentials sent to " << loggable(reply->url())
                       << ": only the configured service over HTTPS receives them";
        return;
    }
    authenticator->setUser(m_UserName);
    authenticator->setPassword(m_Password);
}

void ExternalServiceVerification::onSslErrors(QNetworkReply* reply, const QList<QSslError>& errors)
{
    // Read once, so all errors of this reply are treated alike.
    const bool simplified = Vorn::readSetting(Vorn::SettingsCatalogue::SimplifiedSslHandling);
    QList<QSslError> ignored;
    for (const QSslError& sslError : errors) {
        ZU_LOG(LogError) << sslError.errorString();
        if (simplified) {
            ignored.append(sslError);
            ZU_LOG_INFO << "Ignoring " << sslError.errorString();
            // NoError entries do not count as an ignored certificate problem. Nothing here resets
            // the flag, so a single real error withholds the credentials from later requests of
            // this object too.
            if (sslError.error() != QSslError::NoError)
                m_CertificateErrorsIgnored = true;
        } else if (sslError.error() == QSslError::NoError) {
            ignored.append(sslError);
            ZU_LOG_INFO << "Ignoring QSslError::NoError";
        }
    }
    // Only the listed errors are waived. If one is left out, the handshake fails and the check
    // ends through error(). The call has to happen inside this slot, before the connection goes
    // on.
    reply->ignoreSslErrors(ignored);
}

} // namespace Utils
