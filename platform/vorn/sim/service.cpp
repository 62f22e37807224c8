/*
 * Runs the in-process server: loads its fixture into a set of domains, then takes connections,
 * sign-ins and requests and answers them later. What a client sends enters through receive(),
 * passes handle() to a domain, and leaves through deliverAnswer() and deliver(), which queues it
 * on the event loop. A connection's phase decides what it may ask and hear: closing changes it at
 * once, while the client is told after the latency. The domains call back through the host
 * interface to reach signed-in users. m_Connections holds guarded pointers to connections owned
 * elsewhere, so each loop over it tests for null.
 */
#include "vorn/sim/service.h"

#include "vorn/backend/sign_in_result.h"
#include "zu/core/logging/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

// A fixture without a numeric "format" reads as 0 and is refused like any other number.
const int kFormat = 1;

} // namespace

// Domains are built while the service itself is still being constructed, and again for each
// fixture loaded. A domain's constructor may keep the host reference but must not ask the host for
// other domains or state: on the first run these do not exist yet.
Service::Domains::Domains(DomainHost& host)
    : sessions(std::make_unique<SessionDomain>(host))
    , contacts(std::make_unique<ContactsDomain>(host))
    , presence(std::make_unique<PresenceDomain>(host))
    , history(std::make_unique<HistoryDomain>(host))
    , communications(std::make_unique<CommunicationsDomain>(host))
    , callServices(std::make_unique<SupplementaryServicesDomain>(host))
    , anywhere(std::make_unique<AnywhereDomain>(host))
    , simultaneousRing(std::make_unique<SimultaneousRingDomain>(host))
    , rooms(std::make_unique<RoomsDomain>(host))
    , calls(std::make_unique<CallsDomain>(host))
    , voiceMailMedia(std::make_unique<VoiceMailMediaDomain>(host))
    , prompts(std::make_unique<PromptsDomain>(host))
    , credentials(std::make_unique<CredentialsDomain>(host))
    , contactSync(std::make_unique<ContactSyncDomain>(host))
    , directory(std::make_unique<DirectoryDomain>(host))
    , busyLamp(std::make_unique<BlfDomain>(host))
    , presenceRequests(std::make_unique<PresenceRequestsDomain>(host))
    , presenceRules(std::make_unique<PresenceRulesDomain>(host))
    , chat(std::make_unique<ChatDomain>(host))
    , shares(std::make_unique<ShareDomain>(host))
    , callCentre(std::make_unique<CallCentreDomain>(host))
{
}

// In the order they fill a sign-in result: the session first, presence after contacts.
QList<Domain*> Service::Domains::all() const
{
    // Loading, sign-in results and the search for a request's handler all walk this list. A new
    // domain left out of it would get no fixture data and no requests.
    return {sessions.get(), contacts.get(), presence.get(), history.get(), communications.get(), callServices.get(),
        anywhere.get(), simultaneousRing.get(), rooms.get(), calls.get(), voiceMailMedia.get(), prompts.get(),
        credentials.get(), contactSync.get(), directory.get(), busyLamp.get(), presenceRequests.get(),
        presenceRules.get(), chat.get(), shares.get(), callCentre.get()};
}

Service::Service(QObject* parent)
    : Backend::Service(parent)
    , m_Domains(*this)
{
}

Service::~Service()
{
    // Connections belong to the parent given to connectTo() and may outlive the service, so those
    // still existing are marked here, before m_Connections goes.
    for (const QPointer<Connection>& connection : qAsConst(m_Connections)) {
        if (connection)
            connection->m_Alive = nullptr;
    }
}

Service* Service::demo(const QString& applicationDirectory, QObject* parent)
{
    auto* demo = new Service(parent);
    const QString path = QDir(applicationDirectory).filePath(QStringLiteral("demo_service.json"));
    QString error;
    // A failed load is only logged; the caller gets a usable service without accounts, not null.
    if (!demo->loadFile(path, &error))
        ZU_LOG_ERROR << "Service fixture " << path << " not loaded: " << error;
    return demo;
}

bool Service::loadFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    if (!loadJson(file.readAll(), error))
        return false;
    // Has to follow loadJson(), which replaces all domains: set earlier, the directory would go to
    // the media domain about to be discarded. With loadJson() alone, no directory is set.
    voiceMailMedia().setDirectory(QFileInfo(path).absolutePath());
    return true;
}

bool Service::loadJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // False both for text that does not parse and for valid JSON of another type, such as an
    // array; the parse error tells the two apart for the message.
    if (!document.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object");
        return false;
    }
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("format")).toInt() != kFormat) {
        if (error)
            *error = QStringLiteral("unknown fixture format");
        return false;
    }
    // Read into new domains, so that a broken fixture changes nothing.
    Domains loaded(*this);
    // A missing "accounts" counts as an empty list, so such a fixture loads and leaves nobody to
    // serve. While reading, the host still leads to the domains in use, not to those being filled:
    // a domain that asks the host here sees the old data.
    for (const QJsonValue& value : root.value(QLatin1String("accounts")).toArray()) {
        const QJsonObject object = value.toObject();
        std::optional<Account> account = Account::fromJson(object, error);
        if (!account)
            return false;
        // The session domain knows the account before any domain reads its own members, which are
        // filed under account->user.
        loaded.sessions->addAccount(*account);
        for (Domain* domain : loaded.all()) {
            if (!domain->readAccount(account->user, object, error))
                return false;
        }
    }
    // Must come before the swap, while m_Domains still holds the old sessions whose tickets are
    // carried over; clients can keep theirs across a reload.
    loaded.sessions->keepTickets(*m_Domains.sessions);
    // The old domains are now in the local variable and die on return, so a reference taken
    // earlier from sessions(), contacts() and the like must not be used after a load.
    std::swap(m_Domains, loaded);
    // Without the member the present latency stays, even one set by an earlier fixture; a negative
    // value becomes 0.
    if (root.contains(QLatin1String("latencyMs")))
        setLatency(root.value(QLatin1String("latencyMs")).toInt());
    return true;
}

QVector<Account> Service::accounts() const
{
    QVector<Account> result;
    // Dereferenced unchecked: each user the session domain lists must also be found by it.
    for (const Account& account : sessions().accounts())
        result.append(*this->account(account.user));
    return result;
}

QString Service::accountUser(const QString& user) const
{
    return sessions().accountUser(user);
}

std::optional<Account> Service::account(const QString& user) const
{
    const Account* found = sessions().find(user);
    if (!found)
        return std::nullopt;
    // Works on a copy: the session domain's account is completed with what contacts, presence and
    // history hold now, and later changes there do not show in it.
    Account account = *found;
    const ContactsDomain::UserContacts list = contacts().of(user);
    account.groups = list.groups;
    account.contacts = list.contacts;
    const PresenceDomain::Own own = presence().own(user);
    account.presenceState = own.state;
    account.statusText = own.statusText;
    const HistoryDomain::UserHistory history = this->history().of(user);
    account.history = history.records;
    account.messageWaiting = history.messageWaiting;
    return account;
}

Connection* Service::connectTo(const QString& address, QObject* parent)
{
    auto* connection = new Connection(this, this, address, parent);
    m_Connections.append(connection);
    // The outcome comes through the event loop, so the caller still has time to connect to the
    // signals of the returned connection. connectAttempted(), however, is emitted before this
    // returns.
    handleConnect(connection);
    return connection;
}

void Service::deliver(Connection* connection, std::function<void()> event)
{
    // The connection is the timer's context, so destroying it cancels the event and the raw
    // pointers captured by callers stay valid when it runs. With a latency of 150 and a time scale
    // of 10 the wait is 15 ms; with 5 and 10 the division gives 0, which realMs() raises to 1.
    QTimer::singleShot(realMs(m_Latency), connection, std::move(event));
}

void Service::handleConnect(Connection* connection)
{
    m_ConnectAddresses.append(connection->address());
    RequestError::Code error = RequestError::NoError;
    // A planned failure wins over the real state and is used up by this one attempt, even if the
    // service is unreachable anyway.
    if (m_PendingConnectFailure != RequestError::NoError) {
        error = m_PendingConnectFailure;
        m_PendingConnectFailure = RequestError::NoError;
    } else if (!m_Reachable || !sessions().isServed(connection->address())) {
        error = RequestError::NetworkUnreachable;
    }
    // The error is captured by value, so setReachable() or a new fixture during the latency does
    // not change this attempt. The phase changes before the signal, so that a slot already sees
    // the new one.
    deliver(connection, [connection, error] {
        if (error != RequestError::NoError) {
            connection->m_Phase = Connection::Closed;
            emit connection->failed(error);
            return;
        }
        connection->m_Phase = Connection::Open;
        emit connection->connected();
    });
    emit connectAttempted(connection->address());
}

void Service::failNext(RequestError::Code error)
{
    // Connecting has a single slot, so a second call replaces the first failure. NoError does
    // nothing; it does not clear a failure already planned.
    if (error == RequestError::NetworkUnreachable || error == RequestError::ServerConnectionFailed)
        m_PendingConnectFailure = error;
    else if (error != RequestError::NoError)
        failNext(Request::SignIn, RequestError(error));
}

void Service::failNext(Request::Kind kind, const RequestError& error)
{
    // One failure per kind: a second call replaces the first. It is used up when a request is
    // handled, so a held request meets it at its release, not on arrival.
    m_Failures.insert(kind, error);
}

void Service::hold(Request::Kind kind)
{
    m_Held.insert(kind);
}

void Service::release(Request::Kind kind)
{
    // Lifted first, so that a request arriving during the loop below is handled at once. The
    // matching ones are moved to their own list before any is handled, because handling may change
    // m_HeldRequests. With kinds A, B, A waiting, releasing A handles the first and third in that
    // order and leaves B.
    m_Held.remove(kind);
    QList<HeldRequest> released;
    for (auto it = m_HeldRequests.begin(); it != m_HeldRequests.end();) {
        if (it->request.kind == kind) {
            released.append(*it);
            it = m_HeldRequests.erase(it);
        } else {
            ++it;
        }
    }
    for (const HeldRequest& held : qAsConst(released)) {
        // Its client went away meanwhile: there is nobody to answer.
        if (held.connection)
            handle(held.connection, held.request, held.secret);
    }
}

int Service::heldCount(Request::Kind kind) const
{
    // Includes requests whose connection is gone; they leave the list only at release.
    return int(std::count_if(m_HeldRequests.begin(), m_HeldRequests.end(),
        [kind](const HeldRequest& held) { return held.request.kind == kind; }));
}

QList<Request> Service::requests(Request::Kind kind) const
{
    QList<Request> result;
    for (const Request& request : m_RequestLog) {
        if (request.kind == kind)
            result.append(request);
    }
    return result;
}

int Service::receive(Connection* connection, Request::Kind kind, const QVariantMap& payload, const QString& secret)
{
    Request request;
    request.kind = kind;
    // Ids start at 1 and keep rising, also after clearRequests(), so an id is not reused.
    request.id = ++m_LastRequestId;
    request.payload = payload;
    // The secret stays outside the request, which keeps it from both the log and the signal.
    // Watchers hear of the request before it is handled.
    m_RequestLog.append(request);
    emit requestReceived(request);
    // Sign-out bypasses handle(), so neither hold() nor failNext() affects it.
    if (kind == Request::SignOut) {
        // Always granted: the client has closed its side already. The user's calls end with the
        // account's last connection, and the client hears how before it is signed out.
        if (!otherConnectionOf(connection)) {
            // This connection no longer counts as signed in, so tellSignedIn() would pass it over;
            // the mark lets it through. It is needed only during endCalls(), whose events are
            // queued ahead of signedOut() below.
            m_Leaving = connection;
            calls().endCalls(connection->user());
            m_Leaving = nullptr;
        }
        deliver(connection, [connection] { emit connection->signedOut(); });
    } else if (m_Held.contains(kind)) {
        // The secret is kept beside the request, since a held sign-in needs it when handled later.
        m_HeldRequests.append(HeldRequest {connection, request, secret});
    } else {
        handle(connection, request, secret);
    }
    // Returned before any answer can arrive, so the client knows the id that answered() or
    // refused() will carry.
    return request.id;
}

void Service::handle(Connection* connection, const Request& request, const QString& secret)
{
    Domain::Answer answer;
    // Tested first, so a planned failure also hits a request that would be refused anyway; take()
    // removes it, and the next one is handled normally.
    if (m_Failures.contains(request.kind)) {
        answer.error = m_Failures.take(request.kind);
    } else if (request.kind == Request::SignIn) {
        answer = answerSignIn(connection, request, secret);
        // Only a granted sign-in is announced to these domains. The connection is still Open here
        // and becomes SignedIn when the answer is delivered, so a tellSignedIn() made directly
        // from these calls does not reach it.
        if (!answer.error.isError()) {
            calls().userSignedIn(request.payload.value(QStringLiteral("user")).toString());
            chat().userSignedIn(request.payload.value(QStringLiteral("user")).toString());
            presence().userSignedIn(request.payload.value(QStringLiteral("user")).toString());
        }
    } else if (connection->phase() != Connection::SignedIn) {
        // Also meets a request that was held while signed in and released after its connection was
        // closed.
        answer.error = RequestError(RequestError::Unavailable, QStringLiteral("not signed in"));
    } else {
        // Each kind should be claimed by one domain: the loop does not stop at a match, so of two
        // claimants the later in all() would get it.
        Domain* domain = nullptr;
        for (Domain* candidate : m_Domains.all()) {
            if (candidate->kinds().contains(request.kind))
                domain = candidate;
        }
        answer = domain ? domain->handleWithSecret(connection->user(), request, secret)
                        : Domain::Answer {QVariant(), RequestError(RequestError::Refused, QStringLiteral("unknown"))};
    }
    deliverAnswer(connection, request, answer);
}

Domain::Answer Service::answerSignIn(Connection* connection, const Request& request, const QString& secret) const
{
    const RequestError refusal = sessions().checkSignIn(request, secret, connection->address());
    if (refusal.isError())
        return {QVariant(), refusal};
    // The name as typed is turned into the account's user name before the domains look up their
    // parts.
    const QString user = sessions().accountUser(request.payload.value(QStringLiteral("user")).toString());
    SignInResult result;
    for (Domain* domain : m_Domains.all())
        domain->fillSignIn(user, result);
    // Set after the loop, so it stands whatever the domains filled in.
    result.ticket = sessions().ticketFor(request, secret);
    return {QVariant::fromValue(result), RequestError()};
}

void Service::deliverAnswer(Connection* connection, const Request& request, const Domain::Answer& answer)
{
    if (request.kind == Request::SignIn) {
        // Sign-in is answered by signedIn() or failed(), without an id. A refusal closes the
        // connection, so another try needs a new one from connectTo().
        deliver(connection, [connection, answer] {
            if (answer.error.isError()) {
                connection->m_Phase = Connection::Closed;
                emit connection->failed(answer.error.code);
                return;
            }
            // The network may have gone in the meantime.
            if (connection->m_Phase != Connection::Open)
                return;
            const SignInResult result = answer.result.value<SignInResult>();
            // Phase and user are set before the signal, so that a slot can send its first requests
            // straight away.
            connection->m_Phase = Connection::SignedIn;
            connection->m_User = result.user;
            emit connection->signedIn(result);
        });
        return;
    }
    const int id = request.id;
    deliver(connection, [connection, id, answer] {
        if (answer.error.isError())
            emit connection->refused(id, answer.error);
        else
            emit connection->answered(id, answer.result);
    });
}

void Service::forget(Connection* connection)
{
    m_Connections.removeAll(connection);
}

void Service::dropConnections()
{
    for (const QPointer<Connection>& connection : qAsConst(m_Connections)) {
        // A connection still connecting is left alone: its outcome is already queued and will set
        // the phase itself.
        if (!connection || connection->phase() == Connection::Closed || connection->phase() == Connection::Connecting)
            continue;
        Connection* dropped = connection;
        // Closed at once, though the client hears it later: a sign-in answer still on its way then
        // finds the phase changed and stays silent, and so do events queued by tellSignedIn().
        dropped->m_Phase = Connection::Closed;
        deliver(dropped, [dropped] { emit dropped->dropped(); });
    }
}

void Service::forceLogout(const QString& user)
{
    // Revoked before closing, so that the old tickets are gone by the time the clients hear of it.
    // closeSignedIn() alone leaves tickets as they are.
    sessions().revokeTickets(user);
    closeSignedIn(user, Connection::ForcedLogout);
}

bool Service::changeCredentials(const QString& user, const QString& newPassword)
{
    return sessions().changeCredentials(user, newPassword);
}

void Service::closeSignedIn(const QString& user, Connection::CloseReason reason)
{
    // Names are matched by the account's isUser(), not as plain text; for an unknown user nothing
    // is closed.
    const Account* account = sessions().find(user);
    for (const QPointer<Connection>& connection : qAsConst(m_Connections)) {
        if (!connection || connection->phase() != Connection::SignedIn || !account
            || !account->isUser(connection->user()))
            continue;
        Connection* closed = connection;
        closed->m_Phase = Connection::Closed;
        deliver(closed, [closed, reason] { emit closed->closedByService(reason); });
    }
}

void Service::watchRequests(QObject* context, const std::function<void(const Request&)>& handler)
{
    // The handler goes away with the context. It runs inside receive(), before the request is
    // handled, so it can still plan a failure for that very request.
    connect(this, &Service::requestReceived, context, handler);
}

void Service::tellSignedIn(const QString& user, const std::function<void(Connection*)>& event)
{
    const Account* account = sessions().find(user);
    for (const QPointer<Connection>& connection : qAsConst(m_Connections)) {
        // The connection signing out hears what its sign-out ends.
        const bool leaving = connection && connection == m_Leaving;
        if (!connection || (connection->phase() != Connection::SignedIn && !leaving) || !account
            || !account->isUser(connection->user()))
            continue;
        Connection* told = connection;
        deliver(told, [told, event, leaving] {
            // Checked again at delivery: a connection closed during the latency no longer hears
            // the event.
            if (leaving || told->m_Phase == Connection::SignedIn)
                event(told);
        });
    }
}

int Service::nextSessionId()
{
    return communications().nextSessionId();
}

bool Service::otherConnectionOf(const Connection* connection) const
{
    // The connection's own phase plays no part, as a client signing out has already left SignedIn.
    // An unknown user has no other connection.
    const Account* account = sessions().find(connection->user());
    for (const QPointer<Connection>& other : m_Connections) {
        if (other && other != connection && other->phase() == Connection::SignedIn && account
            && account->isUser(other->user()))
            return true;
    }
    return false;
}

QList<SignInRequest> Service::signInRequests() const
{
    QList<SignInRequest> result;
    // Read from the log, so refused and still held sign-ins count too, and clearRequests() empties
    // the list.
    for (const Request& request : requests(Request::SignIn)) {
        SignInRequest signIn;
        signIn.user = request.payload.value(QStringLiteral("user")).toString();
        signIn.loginAddress = request.payload.value(QStringLiteral("loginAddress")).toString();
        signIn.configName = request.payload.value(QStringLiteral("configName")).toString();
        signIn.reconnection = request.payload.value(QStringLiteral("reconnection")).toBool();
        result.append(signIn);
    }
    return result;
}

std::optional<SignInRequest> Service::lastSignIn() const
{
    const QList<SignInRequest> all = signInRequests();
    return all.isEmpty() ? std::nullopt : std::optional<SignInRequest>(all.last());
}

QStringList Service::signedInUsers() const
{
    // One entry per connection: a user signed in on two of them is listed twice.
    QStringList users;
    for (const QPointer<Connection>& connection : m_Connections) {
        if (connection && connection->phase() == Connection::SignedIn)
            users.append(connection->user());
    }
    return users;
}

void Service::clearRequests()
{
    // Held requests, planned failures and the id counter are untouched, so a request held before
    // this is still answered on release.
    m_RequestLog.clear();
    m_ConnectAddresses.clear();
}

} // namespace Sim
} // namespace Vorn
