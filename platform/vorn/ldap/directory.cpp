/*
 * Runs one directory search at a time as a chain of requests, each sent when the one before is
 * answered. search() connects when there is no handle, connectToServer() sends StartTLS or the
 * bind, and readAnswers() hands each answer by its message id to the handler that takes the next
 * step. The ids, m_Bound and m_SearchWaiting hold the place in that chain. updatePolling() has to
 * follow a change of an id, or the poll no longer matches the work under way.
 */
#include "vorn/ldap/directory.h"

#include "vorn/ldap/entry.h"
#include "zu/core/logging/logging.h"

#include <QSocketNotifier>
#include <QTimer>

#include <ldap.h>
#include <signal.h>
#include <time.h>

namespace Vorn {
namespace Ldap {

namespace {

// What libldap steps through without data arriving (the connection completing, a request
// flushed) is caught by this poll while something is under way.
constexpr int PollIntervalMs = 50;
constexpr int NetworkTimeoutSeconds = 10;

// The list ends in nullptr, as ldap_search_ext() expects. A name added here needs a row in the
// table of entry.cpp too, or entryRecord() drops its values.
const char* const RequestedAttributes[] = {"cn", "givenName", "sn", "telephoneNumber", "uid", "mail", "title", "ou",
    "departmentNumber", "l", "st", "postalCode", "street", "c", "mobile", "homePhone", "pager", "labeledURI", nullptr};

const char* const SearchedAttributes[] = {"cn", "sn", "givenName", "mail", "telephoneNumber"};

// libldap writes to its socket without MSG_NOSIGNAL: a peer that went away must not end the
// program. SIGPIPE is held back for this thread while libldap runs, and one it raised is taken.
class SigpipeGuard
{
public:
    SigpipeGuard()
    {
        sigemptyset(&m_Pipe);
        sigaddset(&m_Pipe, SIGPIPE);
        sigpending(&m_Pending);
        // A SIGPIPE already pending is not this guard's, so the destructor leaves it. This lets
        // guards nest: an inner one keeps SIGPIPE blocked and leaves a signal raised before it to
        // the outer one.
        m_WasPending = sigismember(&m_Pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_Pipe, &m_Old);
    }
    ~SigpipeGuard()
    {
        sigset_t pending;
        sigpending(&pending);
        // Taken before the old mask returns, or unblocking would deliver it. The zero timeout
        // makes sigtimedwait() return at once.
        if (!m_WasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now {0, 0};
            sigtimedwait(&m_Pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &m_Old, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t m_Pipe;
    sigset_t m_Old;
    sigset_t m_Pending;
    bool m_WasPending = false;
};

bool isCredentialError(int code)
{
    return code == LDAP_INVALID_CREDENTIALS || code == LDAP_INAPPROPRIATE_AUTH || code == LDAP_STRONG_AUTH_REQUIRED
        || code == LDAP_INSUFFICIENT_ACCESS || code == LDAP_UNWILLING_TO_PERFORM;
}

} // namespace

// Only sets up the timers; the first search connects. The base DN is the URL's path without its
// leading slash: "/dc=example,dc=org" gives "dc=example,dc=org".
Directory::Directory(const QUrl& url, QObject* parent)
    : DirectorySearch(parent)
    , m_Url(url)
    , m_Base(url.path(QUrl::FullyDecoded).mid(1).toUtf8())
    , m_Poll(new QTimer(this))
    , m_Deadline(new QTimer(this))
{
    m_Poll->setInterval(PollIntervalMs);
    ZU_CONNECT(m_Poll, &QTimer::timeout, this, &Directory::readAnswers);
    m_Deadline->setSingleShot(true);
    ZU_CONNECT(m_Deadline, &QTimer::timeout, this, &Directory::onDeadline);
}

Directory::~Directory()
{
    disconnectFromServer();
}

void Directory::setCredentials(const QString& bindDn, const QString& password)
{
    m_BindDn = bindDn;
    m_Password = password;
    // The next search binds with them.
    disconnectFromServer();
}

// Only a last "*" is a wildcard; one further in is escaped to match itself. So "a*b(*" loses its
// last star, becomes "a\2ab\28" and gets the star back, which makes the first part
// "(cn=a\2ab\28*)".
QByteArray Directory::searchFilter(const QString& term)
{
    QString literal = term;
    const bool wildcard = literal.endsWith(QLatin1Char('*'));
    if (wildcard)
        literal.chop(1);
    QByteArray value;
    for (const char byte : literal.toUtf8()) {
        if (byte == '*' || byte == '(' || byte == ')' || byte == '\\' || byte == '\0')
            value += '\\' + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
        else
            value += byte;
    }
    if (wildcard)
        value += '*';
    QByteArray filter("(|");
    for (const char* attribute : SearchedAttributes)
        filter += '(' + QByteArray(attribute) + '=' + value + ')';
    return filter + ')';
}

QString Directory::searchUrl(const QString& term) const
{
    QUrl url(m_Url);
    // attributes ? scope ? filter: the filter is data and percent-encoded whole.
    url.setQuery(
        QStringLiteral("?sub?") + QString::fromLatin1(QUrl::toPercentEncoding(searchFilter(term))), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

void Directory::search(const QString& term, int maxResults)
{
    const SigpipeGuard guard;
    // A new search replaces the one under way. With the id back at -1, late entries of the
    // abandoned one match nothing in handleMessage().
    if (m_SearchMessage >= 0 && m_Ldap)
        ldap_abandon_ext(m_Ldap, m_SearchMessage, nullptr, nullptr);
    m_SearchMessage = -1;
    m_Records.clear();
    m_Filter = searchFilter(term);
    m_MaxResults = maxResults;
    m_SearchWaiting = true;
    m_Running = true;
    m_Deadline->start(m_TimeLimitSeconds * 1000);
    ZU_LOG_DEBUG << "LDAP search " << searchUrl(term);
    if (!m_Ldap && !connectToServer()) {
        // Reported from the event loop, as a server's answer would be.
        QTimer::singleShot(0, this, [this] {
            // Checked again because the state may have changed by now: a cancelled search is not
            // reported, nor one whose successor has a connection. After two failed attempts in a
            // row, the first call reports and the second finds nothing waiting.
            if (m_SearchWaiting && !m_Ldap)
                fail(true, QStringLiteral("No corporate directory server could be reached."));
        });
        return;
    }
    if (m_Bound)
        sendSearch();
    updatePolling();
}

void Directory::cancel()
{
    const SigpipeGuard guard;
    if (m_SearchMessage >= 0 && m_Ldap)
        ldap_abandon_ext(m_Ldap, m_SearchMessage, nullptr, nullptr);
    m_SearchMessage = -1;
    m_SearchWaiting = false;
    m_Running = false;
    m_Records.clear();
    m_Deadline->stop();
    updatePolling();
}

// Opens a handle and sends the first request without waiting for its answer. On false no handle is
// left, which the check in search() relies on.
bool Directory::connectToServer()
{
    const QString scheme = m_Url.scheme().toLower();
    if ((scheme != QLatin1String("ldap") && scheme != QLatin1String("ldaps")) || m_Url.host().isEmpty()) {
        ZU_LOG_WARNING << "No LDAP server configured";
        return false;
    }
    const int defaultPort = scheme == QLatin1String("ldaps") ? 636 : 389;
    const QByteArray uri = QStringLiteral("%1://%2:%3")
                               .arg(scheme, m_Url.host(QUrl::FullyEncoded))
                               .arg(m_Url.port(defaultPort))
                               .toUtf8();
    // Only prepares the handle. The first request opens the connection, so the options below have
    // to be set before it.
    if (ldap_initialize(&m_Ldap, uri.constData()) != LDAP_SUCCESS) {
        m_Ldap = nullptr;
        return false;
    }
    int version = LDAP_VERSION3;
    ldap_set_option(m_Ldap, LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap_set_option(m_Ldap, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    ldap_set_option(m_Ldap, LDAP_OPT_CONNECT_ASYNC, LDAP_OPT_ON);
    timeval timeout {NetworkTimeoutSeconds, 0};
    ldap_set_option(m_Ldap, LDAP_OPT_NETWORK_TIMEOUT, &timeout);

    const bool encrypted = scheme == QLatin1String("ldaps");
    // Credentials on ldap send StartTLS first, and handleStartTls() binds later. An ldaps
    // connection is encrypted from the start and binds at once. An anonymous bind has no password
    // to protect and goes out on plain ldap.
    if (hasCredentials() && !encrypted) {
        // The password waits for StartTLS.
        const int rc = ldap_start_tls(m_Ldap, nullptr, nullptr, &m_TlsMessage);
        if (rc != LDAP_SUCCESS) {
            ZU_LOG_WARNING << "LDAP StartTLS not sent: " << ldap_err2string(rc);
            m_TlsMessage = -1;
            disconnectFromServer();
            return false;
        }
    } else if (!sendBind()) {
        return false;
    }
    // The socket exists only once a request has opened it. Without a descriptor the poll alone
    // fetches the answers.
    int descriptor = -1;
    if (ldap_get_option(m_Ldap, LDAP_OPT_DESC, &descriptor) == LDAP_OPT_SUCCESS && descriptor >= 0) {
        m_ReadNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        ZU_CONNECT(m_ReadNotifier, &QSocketNotifier::activated, this, &Directory::readAnswers);
    }
    return true;
}

// Without credentials both name and password are empty, which LDAP takes as an anonymous bind. On
// false the connection is already closed, and reporting the failed search is left to the caller.
bool Directory::sendBind()
{
    const bool withCredentials = hasCredentials();
    const QByteArray dn = withCredentials ? m_BindDn.toUtf8() : QByteArray();
    QByteArray secret = withCredentials ? m_Password.toUtf8() : QByteArray();
    berval credentials {ber_len_t(secret.size()), secret.data()};
    const int rc = ldap_sasl_bind(m_Ldap, dn.isEmpty() ? nullptr : dn.constData(), LDAP_SASL_SIMPLE, &credentials,
        nullptr, nullptr, &m_BindMessage);
    secret.fill('\0');
    if (rc != LDAP_SUCCESS) {
        ZU_LOG_WARNING << "LDAP bind not sent: " << ldap_err2string(rc);
        disconnectFromServer();
        return false;
    }
    return true;
}

void Directory::handleStartTls(LDAPMessage* message)
{
    m_TlsMessage = -1;
    // Keeps this value when the answer cannot be parsed, so that counts as a refusal.
    int code = LDAP_OTHER;
    ldap_parse_result(m_Ldap, message, &code, nullptr, nullptr, nullptr, nullptr, 0);
    // A success answer only permits TLS; ldap_install_tls() then does the handshake. The bind goes
    // out only when both succeed.
    if (code == LDAP_SUCCESS)
        code = ldap_install_tls(m_Ldap);
    if (code == LDAP_SUCCESS) {
        if (!sendBind())
            fail(true, QStringLiteral("The corporate directory could not be asked."));
        return;
    }
    ZU_LOG_WARNING << "LDAP StartTLS failed (" << ldap_err2string(code) << "): the credentials are not sent";
    fail(true,
        QStringLiteral("The corporate directory server offers no secure connection (StartTLS) that could be "
                       "trusted, so your directory password was not sent. Ask for an ldaps address or a server "
                       "with StartTLS."));
}

void Directory::onDeadline()
{
    if (!m_Running)
        return;
    ZU_LOG_WARNING << "LDAP search gave no answer within " << m_TimeLimitSeconds << " s: given up";
    // Comes before fail(), which forgets the message id and closes the handle.
    if (m_SearchMessage >= 0 && m_Ldap) {
        const SigpipeGuard guard;
        ldap_abandon_ext(m_Ldap, m_SearchMessage, nullptr, nullptr);
    }
    fail(true, QStringLiteral("The corporate directory did not answer in time."));
}

void Directory::disconnectFromServer()
{
    const SigpipeGuard guard;
    // The notifier goes before its descriptor closes.
    delete m_ReadNotifier;
    m_ReadNotifier = nullptr;
    // Unbinding also frees the handle. Message ids belong to one handle, so they are all reset
    // below: an old one could match an answer on the next connection.
    if (m_Ldap)
        ldap_unbind_ext(m_Ldap, nullptr, nullptr);
    m_Ldap = nullptr;
    m_Bound = false;
    m_TlsMessage = -1;
    m_BindMessage = -1;
    m_SearchMessage = -1;
    updatePolling();
}

void Directory::sendSearch()
{
    m_SearchWaiting = false;
    // The server is asked to keep to the same limit.
    timeval limit {m_TimeLimitSeconds, 0};
    // The 0 asks for values as well as names. A server with more than m_MaxResults matches ends
    // with LDAP_SIZELIMIT_EXCEEDED, which handleSearchDone() accepts.
    const int rc = ldap_search_ext(m_Ldap, m_Base.constData(), LDAP_SCOPE_SUBTREE, m_Filter.constData(),
        const_cast<char**>(RequestedAttributes), 0, nullptr, nullptr, &limit, m_MaxResults, &m_SearchMessage);
    if (rc != LDAP_SUCCESS) {
        ZU_LOG_WARNING << "LDAP search not sent: " << ldap_err2string(rc);
        m_SearchMessage = -1;
        fail(true, QStringLiteral("The corporate directory could not be asked."));
    }
}

void Directory::readAnswers()
{
    const SigpipeGuard guard;
    // Each answer may end the connection: look again before every read.
    while (m_Ldap) {
        // The zero timeout only looks. The loop has to drain everything: one read can bring
        // several messages into libldap's buffer, and the notifier does not fire for those.
        timeval poll {0, 0};
        LDAPMessage* message = nullptr;
        const int type = ldap_result(m_Ldap, LDAP_RES_ANY, LDAP_MSG_ONE, &poll, &message);
        if (type == 0)
            break;
        if (type < 0) {
            int code = LDAP_SERVER_DOWN;
            ldap_get_option(m_Ldap, LDAP_OPT_RESULT_CODE, &code);
            ZU_LOG_WARNING << "LDAP connection failed: " << ldap_err2string(code);
            fail(true, QStringLiteral("The connection to the corporate directory failed."));
            break;
        }
        handleMessage(message);
        ldap_msgfree(message);
    }
    updatePolling();
}

// The ids tell current answers from late ones: -1 matches no message, and a notice the server
// sends unasked has id 0.
void Directory::handleMessage(LDAPMessage* message)
{
    const int id = ldap_msgid(message);
    switch (ldap_msgtype(message)) {
    case LDAP_RES_EXTENDED:
        if (id == m_TlsMessage)
            handleStartTls(message);
        break;
    case LDAP_RES_BIND:
        if (id == m_BindMessage)
            handleBind(message);
        break;
    case LDAP_RES_SEARCH_ENTRY:
        if (id == m_SearchMessage)
            addEntry(message);
        break;
    case LDAP_RES_SEARCH_RESULT:
        if (id == m_SearchMessage)
            handleSearchDone(message);
        break;
    default:
        break;
    }
}

void Directory::handleBind(LDAPMessage* message)
{
    m_BindMessage = -1;
    int code = LDAP_OTHER;
    ldap_parse_result(m_Ldap, message, &code, nullptr, nullptr, nullptr, nullptr, 0);
    if (code == LDAP_SUCCESS) {
        m_Bound = true;
        if (hasCredentials())
            emit credentialsAccepted();
        // Read after the signal, so a search cancelled by a directly connected slot is not sent.
        if (m_SearchWaiting)
            sendSearch();
        return;
    }
    ZU_LOG_WARNING << "LDAP bind refused: " << ldap_err2string(code);
    if (isCredentialError(code))
        emit credentialsRefused();
    fail(true, QStringLiteral("The corporate directory refused the sign-in."));
}

void Directory::handleSearchDone(LDAPMessage* message)
{
    m_SearchMessage = -1;
    int code = LDAP_OTHER;
    ldap_parse_result(m_Ldap, message, &code, nullptr, nullptr, nullptr, nullptr, 0);
    // Reaching the size limit still counts as an answer: with 200 matches and a limit of 50, the
    // entries received are handed over.
    if (code != LDAP_SUCCESS && code != LDAP_SIZELIMIT_EXCEEDED) {
        ZU_LOG_WARNING << "LDAP search refused: " << ldap_err2string(code);
        if (isCredentialError(code) && hasCredentials())
            emit credentialsRefused();
        fail(false, QStringLiteral("The corporate directory refused the search."));
        return;
    }
    // The records move out and the state is cleared before the signal, so a slot may start the
    // next search at once.
    const QList<QVariantMap> records = std::move(m_Records);
    m_Records.clear();
    m_Deadline->stop();
    m_Running = false;
    emit answered(records);
}

void Directory::addEntry(LDAPMessage* entry)
{
    QList<Attribute> attributes;
    BerElement* position = nullptr;
    for (char* name = ldap_first_attribute(m_Ldap, entry, &position); name;
         name = ldap_next_attribute(m_Ldap, entry, position)) {
        Attribute attribute {QByteArray(name), {}};
        // Values are copied by length, since they may hold NUL. A null array gives an attribute
        // without values, which entryRecord() skips.
        berval** values = ldap_get_values_len(m_Ldap, entry, name);
        for (berval** value = values; value && *value; ++value)
            attribute.values.append(QByteArray((*value)->bv_val, int((*value)->bv_len)));
        ldap_value_free_len(values);
        ldap_memfree(name);
        attributes.append(attribute);
    }
    ber_free(position, 0);
    m_Records.append(entryRecord(attributes));
}

void Directory::fail(bool dropConnection, const QString& reason)
{
    m_Deadline->stop();
    m_Records.clear();
    m_SearchWaiting = false;
    m_Running = false;
    m_SearchMessage = -1;
    if (dropConnection)
        disconnectFromServer();
    emit failed(reason);
}

// Polls while a request awaits its answer; on an idle connection the notifier alone listens. A
// running timer is left alone, since start() would begin its interval anew.
void Directory::updatePolling()
{
    const bool busy = m_Ldap && (m_TlsMessage >= 0 || m_BindMessage >= 0 || m_SearchMessage >= 0);
    if (busy && !m_Poll->isActive())
        m_Poll->start();
    else if (!busy)
        m_Poll->stop();
}

} // namespace Ldap
} // namespace Vorn
