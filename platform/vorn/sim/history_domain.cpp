/*
 * Keeps each user's history entries and message-waiting count, answers the requests that load,
 * mark and delete them, and tells the signed-in connections of changes. The data is stored under
 * the account's spelling of the user name: handle() and the test controls resolve it first, and
 * the private helpers expect it resolved. Entries are found by id with indexOf(), so one that
 * arrives without an id gets one before it is stored. Tests can also make the next load of one
 * type fail.
 */
#include "vorn/sim/history_domain.h"

#include "vorn/backend/sign_in_result.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"
#include "vorn/sim/fixture_records.h"

#include <QJsonArray>
#include <QUuid>

namespace Vorn {
namespace Sim {

namespace {

// An entry without an id gets the next "h<N>" (fixtures that give ids use other names), a live
// one also this run's tag.
History::Record withId(History::Record record, HistoryDomain::UserHistory& data, const QString& tag = QString())
{
    // Only entries without an id advance the counter, which belongs to the user's own history, so
    // two users can both have an "h1".
    if (record.id.isEmpty())
        record.id = QStringLiteral("h%1").arg(++data.lastId) + tag;
    return record;
}

} // namespace

// The tag is a dash and the first 12 hex digits of a new UUID. A live entry's id, such as "h4-"
// and those digits, thus differs from the fixture's plain "h4" and from the ids of another run.
HistoryDomain::HistoryDomain(DomainHost& host)
    : Domain(host)
    , m_RunTag(QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12))
{
}

QList<Request::Kind> HistoryDomain::kinds() const
{
    return {Request::LoadHistory, Request::SetHistoryUnread, Request::DeleteVoiceMail};
}

Domain::Answer HistoryDomain::handle(const QString& user, const Request& request)
{
    const QString name = accountUser(user);
    switch (request.kind) {
    case Request::LoadHistory:
        return load(name, request);
    case Request::SetHistoryUnread:
        return setUnread(name, request);
    case Request::DeleteVoiceMail:
        return deleteVoiceMail(name, request);
    default:
        return Domain::handle(user, request);
    }
}

Domain::Answer HistoryDomain::load(const QString& name, const Request& request)
{
    const int type = request.payload.value(QStringLiteral("type")).toInt();
    // remove() is true only when a failure was planned for this type, and takes it out at once:
    // this load fails, the next one works, and loads of other types are not affected.
    if (m_FailingLoads[name].remove(type))
        return {QVariant(), RequestError(RequestError::Unavailable, QStringLiteral("history not available"))};
    QList<History::Record> records;
    for (const History::Record& record : m_Users.value(name).records) {
        if (record.type == type)
            records.append(record);
    }
    return {QVariant::fromValue(records), RequestError()};
}

Domain::Answer HistoryDomain::setUnread(const QString& name, const Request& request)
{
    const QStringList ids = request.payload.value(QStringLiteral("ids")).toStringList();
    const bool unread = request.payload.value(QStringLiteral("unread")).toBool();
    // All or nothing: one unknown id refuses the whole request.
    for (const QString& id : ids) {
        if (indexOf(name, id) < 0)
            return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such entry"))};
    }
    for (const QString& id : ids) {
        // The first loop has found each id and nothing is removed in between, so the index is
        // valid here. An id listed twice is already at the wanted value the second time, and sends
        // one event only.
        History::Record& record = m_Users[name].records[indexOf(name, id)];
        if (record.unread == unread)
            continue;
        record.unread = unread;
        // The event runs after the latency, when the list may have changed, so it carries a copy
        // and not the reference.
        const History::Record changed = record;
        tell(name, [changed](Connection* connection) { emit connection->historyChanged(changed); });
    }
    // Answers all the ids asked for, including those that already had the wanted value.
    return {ids, RequestError()};
}

Domain::Answer HistoryDomain::deleteVoiceMail(const QString& name, const Request& request)
{
    const QString id = request.payload.value(QStringLiteral("id")).toString();
    const int index = indexOf(name, id);
    if (index < 0)
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such entry"))};
    if (m_Users.value(name).records.at(index).type != History::Record::VoiceMail)
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("not a voice mail"))};
    m_Users[name].records.removeAt(index);
    tell(name, [id](Connection* connection) { emit connection->historyRemoved(id); });
    return {id, RequestError()};
}

// The position of the first entry with that id, or -1 when the user has no history or no such
// entry. Positions shift when an entry is removed, so look them up anew after a change.
int HistoryDomain::indexOf(const QString& name, const QString& id) const
{
    const auto user = m_Users.constFind(name);
    if (user == m_Users.constEnd())
        return -1;
    const QList<History::Record>& records = user->records;
    for (int i = 0; i < records.size(); ++i) {
        if (records.at(i).id == id)
            return i;
    }
    return -1;
}

bool HistoryDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QJsonValue history = account.value(QLatin1String("history"));
    if (!history.isUndefined() && !history.isArray())
        return fail(QStringLiteral("account %1: \"history\" is not a list").arg(user));
    UserHistory data;
    for (const QJsonValue& value : history.toArray()) {
        // An item that is not an object reads as an empty one and is refused for its missing type.
        std::optional<History::Record> record = historyFromJson(value.toObject(), error);
        if (!record)
            return false;
        data.records.append(withId(*record, data));
    }
    const QJsonValue waiting = account.value(QLatin1String("messageWaiting"));
    // toInt(-1) gives -1 for a fraction such as 2.5, so it is refused together with the negative
    // counts.
    if (!waiting.isUndefined() && (!waiting.isDouble() || waiting.toInt(-1) < 0))
        return fail(QStringLiteral("account %1: \"messageWaiting\" is not a count").arg(user));
    data.messageWaiting = waiting.toInt();
    // Stored only once everything has been read, so a broken account leaves no partial history
    // behind.
    m_Users.insert(user, data);
    return true;
}

void HistoryDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    const UserHistory data = of(user);
    result.history = data.records;
    result.messageWaiting = data.messageWaiting;
}

bool HistoryDomain::addRecord(const QString& user, const History::Record& record)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return false;
    // A reference into the stored history, so that withId() advances the counter that the next
    // entry will use.
    UserHistory& data = m_Users[name];
    History::Record added = withId(record, data, m_RunTag);
    added.local = false;
    data.records.append(added);
    // Sends the stored copy, with the id it was given, so that the client can name the entry in
    // later requests.
    tell(name, [added](Connection* connection) { emit connection->historyAdded(added); });
    return true;
}

bool HistoryDomain::failNextLoad(const QString& user, History::Record::Type type)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return false;
    // Waits until load() is asked for this type and uses it up.
    m_FailingLoads[name].insert(type);
    return true;
}

bool HistoryDomain::setMessageWaiting(const QString& user, int count)
{
    const QString name = accountUser(user);
    if (name.isEmpty() || count < 0)
        return false;
    // An unchanged count succeeds without an event.
    if (m_Users.value(name).messageWaiting == count)
        return true;
    m_Users[name].messageWaiting = count;
    tell(name, [count](Connection* connection) { emit connection->messageWaitingChanged(count); });
    return true;
}

} // namespace Sim
} // namespace Vorn
