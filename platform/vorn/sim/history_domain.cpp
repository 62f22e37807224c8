#include "vorn/sim/history_domain.h"

#include "vorn/sim/fixture_records.h"
#include "vorn/sim/service.h"
#include "vorn/sim/sign_in_result.h"

#include <QJsonArray>

namespace Vorn {
namespace Sim {

namespace {

// An entry without an id gets the next "h<N>" (fixtures that give ids use other names).
History::Record withId(History::Record record, HistoryDomain::UserHistory& data)
{
    if (record.id.isEmpty())
        record.id = QStringLiteral("h%1").arg(++data.lastId);
    return record;
}

} // namespace

HistoryDomain::HistoryDomain(Service& service)
    : Domain(service)
{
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
        std::optional<History::Record> record = historyFromJson(value.toObject(), error);
        if (!record)
            return false;
        data.records.append(withId(*record, data));
    }
    const QJsonValue waiting = account.value(QLatin1String("messageWaiting"));
    if (!waiting.isUndefined() && (!waiting.isDouble() || waiting.toInt(-1) < 0))
        return fail(QStringLiteral("account %1: \"messageWaiting\" is not a count").arg(user));
    data.messageWaiting = waiting.toInt();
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
    UserHistory& data = m_Users[name];
    const History::Record added = withId(record, data);
    data.records.append(added);
    tell(name, [added](Connection* connection) { emit connection->historyAdded(added); });
    return true;
}

bool HistoryDomain::setMessageWaiting(const QString& user, int count)
{
    const QString name = accountUser(user);
    if (name.isEmpty() || count < 0)
        return false;
    if (m_Users.value(name).messageWaiting == count)
        return true;
    m_Users[name].messageWaiting = count;
    tell(name, [count](Connection* connection) { emit connection->messageWaitingChanged(count); });
    return true;
}

} // namespace Sim
} // namespace Vorn
