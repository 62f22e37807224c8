#include "vorn/sim/service.h"

#include "zu/core/logging/logging.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace Vorn {
namespace Sim {

using Sessions::SessionManagerBase;

namespace {

const int kFormat = 1;

} // namespace

Service::Service(QObject* parent)
    : QObject(parent)
{
}

Service::~Service()
{
    for (const QPointer<Connection>& connection : qAsConst(m_Connections)) {
        if (connection)
            connection->m_Service = nullptr;
    }
}

bool Service::loadFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    return loadJson(file.readAll(), error);
}

bool Service::loadJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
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
    QVector<Account> accounts;
    for (const QJsonValue& value : root.value(QLatin1String("accounts")).toArray()) {
        std::optional<Account> account = Account::fromJson(value.toObject(), error);
        if (!account)
            return false;
        accounts.append(*account);
    }
    m_Accounts = accounts;
    if (root.contains(QLatin1String("latencyMs")))
        setLatency(root.value(QLatin1String("latencyMs")).toInt());
    return true;
}

int Service::indexOf(const QString& user) const
{
    for (int i = 0; i < m_Accounts.size(); ++i) {
        if (m_Accounts.at(i).isUser(user))
            return i;
    }
    return -1;
}

std::optional<Account> Service::account(const QString& user) const
{
    const int index = indexOf(user);
    return index == -1 ? std::nullopt : std::optional<Account>(m_Accounts.at(index));
}

bool Service::isServed(const QString& address) const
{
    for (const Account& account : m_Accounts) {
        if (account.isServedAt(address))
            return true;
    }
    return false;
}

Connection* Service::connectTo(const QString& address, QObject* parent)
{
    auto* connection = new Connection(this, address, parent);
    m_Connections.append(connection);
    handleConnect(connection);
    return connection;
}

void Service::deliver(Connection* connection, std::function<void()> event)
{
    QTimer::singleShot(m_Latency, connection, std::move(event));
}

void Service::handleConnect(Connection* connection)
{
    m_ConnectAddresses.append(connection->address());
    SessionManagerBase::Error error = SessionManagerBase::NoError;
    if (m_PendingFailure == SessionManagerBase::NetworkUnreachable
        || m_PendingFailure == SessionManagerBase::ServerConnectionFailed) {
        error = m_PendingFailure;
        m_PendingFailure = SessionManagerBase::NoError;
    } else if (!m_Reachable || !isServed(connection->address())) {
        error = SessionManagerBase::NetworkUnreachable;
    }
    deliver(connection, [connection, error] {
        if (error != SessionManagerBase::NoError) {
            connection->m_Phase = Connection::Closed;
            emit connection->failed(error);
            return;
        }
        connection->m_Phase = Connection::Open;
        emit connection->connected();
    });
    emit connectAttempted(connection->address());
}

void Service::handleSignIn(Connection* connection, const SignInRequest& request)
{
    m_SignInRequests.append(request);
    SessionManagerBase::Error error = SessionManagerBase::NoError;
    const int index = indexOf(request.user);
    if (m_PendingFailure != SessionManagerBase::NoError) {
        error = m_PendingFailure;
        m_PendingFailure = SessionManagerBase::NoError;
    } else if (index == -1 || m_Accounts.at(index).password != request.password
        || !m_Accounts.at(index).isServedAt(connection->address())) {
        error = SessionManagerBase::AuthenticationFailed;
    } else if (!m_Accounts.at(index).config.isEmpty() && m_Accounts.at(index).config != request.configName) {
        error = SessionManagerBase::ConfigurationError;
    }
    if (error != SessionManagerBase::NoError) {
        deliver(connection, [connection, error] {
            connection->m_Phase = Connection::Closed;
            emit connection->failed(error);
        });
        return;
    }
    const Account account = m_Accounts.at(index);
    deliver(connection, [connection, account] {
        // The network may have gone in the meantime.
        if (connection->m_Phase != Connection::Open)
            return;
        connection->m_Phase = Connection::SignedIn;
        connection->m_User = account.user;
        emit connection->signedIn(account);
    });
}

void Service::handleSignOut(Connection* connection)
{
    ++m_SignOutCount;
    deliver(connection, [connection] { emit connection->signedOut(); });
}

void Service::forget(Connection* connection)
{
    m_Connections.removeAll(connection);
}

void Service::dropConnections()
{
    for (const QPointer<Connection>& connection : qAsConst(m_Connections)) {
        if (!connection || connection->phase() == Connection::Closed || connection->phase() == Connection::Connecting)
            continue;
        Connection* dropped = connection;
        dropped->m_Phase = Connection::Closed;
        deliver(dropped, [dropped] { emit dropped->dropped(); });
    }
}

void Service::closeSignedIn(const QString& user, Connection::CloseReason reason)
{
    for (const QPointer<Connection>& connection : qAsConst(m_Connections)) {
        if (!connection || connection->phase() != Connection::SignedIn || !account(user)
            || !account(user)->isUser(connection->user()))
            continue;
        Connection* closed = connection;
        closed->m_Phase = Connection::Closed;
        deliver(closed, [closed, reason] { emit closed->closedByService(reason); });
    }
}

void Service::tellSignedIn(const QString& user, const std::function<void(Connection*)>& event)
{
    for (const QPointer<Connection>& connection : qAsConst(m_Connections)) {
        if (!connection || connection->phase() != Connection::SignedIn || !account(user)
            || !account(user)->isUser(connection->user()))
            continue;
        Connection* told = connection;
        deliver(told, [told, event] {
            if (told->m_Phase == Connection::SignedIn)
                event(told);
        });
    }
}

bool Service::setPresence(const QString& user, int contactId, int state, const QString& statusText)
{
    const int index = indexOf(user);
    const int contact = index == -1 ? -1 : m_Accounts.at(index).contactIndex(contactId);
    if (contact == -1)
        return false;
    Contacts::ContactRecord& record = m_Accounts[index].contacts[contact];
    record.presenceState = state;
    record.statusText = statusText;
    return updateContact(user, record);
}

int Service::addContact(const QString& user, Contacts::ContactRecord contact)
{
    const int index = indexOf(user);
    if (index == -1)
        return -1;
    Account& account = m_Accounts[index];
    if (contact.id == 0) {
        contact.id = 1;
        for (const Contacts::ContactRecord& other : qAsConst(account.contacts))
            contact.id = qMax(contact.id, other.id + 1);
    } else if (contact.id < 0 || account.contactIndex(contact.id) != -1) {
        return -1;
    }
    account.contacts.append(contact);
    for (const QString& group : qAsConst(contact.groups)) {
        if (!account.groups.contains(group))
            account.groups.append(group);
    }
    tellSignedIn(user, [contact](Connection* connection) { emit connection->contactUpdated(contact); });
    return contact.id;
}

bool Service::updateContact(const QString& user, const Contacts::ContactRecord& contact)
{
    const int index = indexOf(user);
    const int position = index == -1 ? -1 : m_Accounts.at(index).contactIndex(contact.id);
    if (position == -1)
        return false;
    m_Accounts[index].contacts[position] = contact;
    tellSignedIn(user, [contact](Connection* connection) { emit connection->contactUpdated(contact); });
    return true;
}

bool Service::removeContact(const QString& user, int contactId)
{
    const int index = indexOf(user);
    const int position = index == -1 ? -1 : m_Accounts.at(index).contactIndex(contactId);
    if (position == -1)
        return false;
    m_Accounts[index].contacts.removeAt(position);
    tellSignedIn(user, [contactId](Connection* connection) { emit connection->contactRemoved(contactId); });
    return true;
}

bool Service::addGroup(const QString& user, const QString& name)
{
    const int index = indexOf(user);
    if (index == -1 || name.isEmpty() || m_Accounts.at(index).groups.contains(name))
        return false;
    m_Accounts[index].groups.append(name);
    tellSignedIn(user, [name](Connection* connection) { emit connection->groupAdded(name); });
    return true;
}

bool Service::removeGroup(const QString& user, const QString& name)
{
    const int index = indexOf(user);
    if (index == -1 || !m_Accounts[index].groups.removeOne(name))
        return false;
    tellSignedIn(user, [name](Connection* connection) { emit connection->groupRemoved(name); });
    for (Contacts::ContactRecord& contact : m_Accounts[index].contacts) {
        if (contact.groups.removeAll(name) > 0)
            updateContact(user, contact);
    }
    return true;
}

void Service::forceLogout(const QString& user)
{
    closeSignedIn(user, Connection::ForcedLogout);
}

bool Service::changeCredentials(const QString& user, const QString& newPassword)
{
    const int index = indexOf(user);
    if (index == -1)
        return false;
    m_Accounts[index].password = newPassword;
    closeSignedIn(user, Connection::CredentialsChanged);
    return true;
}

std::optional<SignInRequest> Service::lastSignIn() const
{
    return m_SignInRequests.isEmpty() ? std::nullopt : std::optional<SignInRequest>(m_SignInRequests.last());
}

QStringList Service::signedInUsers() const
{
    QStringList users;
    for (const QPointer<Connection>& connection : m_Connections) {
        if (connection && connection->phase() == Connection::SignedIn)
            users.append(connection->user());
    }
    return users;
}

void Service::clearRequests()
{
    m_SignInRequests.clear();
    m_ConnectAddresses.clear();
    m_SignOutCount = 0;
}

} // namespace Sim
} // namespace Vorn
