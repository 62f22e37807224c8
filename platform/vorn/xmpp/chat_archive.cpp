#include "vorn/xmpp/chat_archive.h"

#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/service_discovery.h"
#include "zu/core/logging/logging.h"

#include <QXmppMamIq.h>
#include <QXmppMamManager.h>
#include <QXmppMessage.h>
#include <QXmppResultSet.h>

#include <algorithm>
#include <utility>

namespace Vorn {
namespace Xmpp {

namespace {

using Backend::ChatMessageRecord;
using Backend::Request;
using Backend::RequestError;

const QString AddressKey = QStringLiteral("address");
const QString ArchiveNs = QStringLiteral("urn:xmpp:mam:2");
// A history request reads one page of the archive, of at most this many messages (a server may
// give fewer).
const int ArchivePageSize = 100;

} // namespace

ChatArchive::ChatArchive(DomainHost& connection, QXmppMamManager& archive, ToRecord toRecord, QObject* parent)
    : QObject(parent)
    , m_Connection(connection)
    , m_Archive(&archive)
    , m_ToRecord(std::move(toRecord))
{
    connect(m_Archive, &QXmppMamManager::archivedMessageReceived, this, &ChatArchive::onArchived);
}

void ChatArchive::onFeaturesDiscovered()
{
    m_Support = m_Connection.discovery().accountOffers(ArchiveNs) ? Offered : Absent;
}

void ChatArchive::fetchHistory(int id, const QVariantMap& payload)
{
    const QString address = bareJidKey(payload.value(AddressKey).toString());
    if (address.isEmpty())
        return m_Connection.refuse(id, RequestError(RequestError::Refused, QStringLiteral("no chat named")));
    Account& account = m_Connection.account();
    // Without an archive, or for a room (whose archive is the room's), the server holds no history.
    if (m_Support == Absent || account.isGroupSession(account.findSession(address)))
        return m_Connection.answer(id, QVariant::fromValue(Backend::ChatHistoryPage()));
    HistoryQuery history;
    history.request = id;
    history.address = address;
    QDateTime since = payload.value(QStringLiteral("since")).toDateTime();
    const QDateTime deleted = account.historyDeletedAt.value(address);
    if (deleted.isValid() && (!since.isValid() || since < deleted))
        since = deleted;
    query(history, since, payload.value(QStringLiteral("before")).toString());
}

void ChatArchive::query(const HistoryQuery& query, const QDateTime& since, const QString& before)
{
    // From the end backwards, so that the newest part comes first. An empty "before" asks for the
    // last page.
    QXmppResultSetQuery page;
    page.setMax(ArchivePageSize);
    page.setBefore(before.isNull() ? QStringLiteral("") : before);
    const QDateTime start = since.isValid() ? since.toUTC() : QDateTime();
    const QString queryId
        = m_Archive->retrieveArchivedMessages(QString(), QString(), query.address, start, QDateTime(), page);
    m_Queries.insert(queryId, query);
    // Its end comes from the user's own account, as its messages do.
    m_Connection.iqRequests().expect(
        queryId, QString(), [this, queryId](const QDomElement& answer) { onDone(queryId, answer); });
}

void ChatArchive::onArchived(const QString& queryId, const QXmppMessage& message)
{
    const auto found = m_Queries.find(queryId);
    if (found == m_Queries.end() || message.body().trimmed().isEmpty())
        return;
    const Account& account = m_Connection.account();
    const ChatMessageRecord record = m_ToRecord(message, account.findSession(found->address), found->address);
    // The archive's times are whole seconds: what it has of the second the history went, went too.
    const QDateTime deleted = account.historyDeletedAt.value(found->address);
    if (deleted.isValid() && record.time <= deleted)
        return;
    if (!account.deletedMessages.contains(qMakePair(found->address, record.id)))
        found->found.append(record);
}

void ChatArchive::onDone(const QString& queryId, const QDomElement& answer)
{
    const auto found = m_Queries.find(queryId);
    if (found == m_Queries.end())
        return;
    Backend::ChatHistoryPage page;
    const int request = found->request;
    if (IqRequests::isResult(answer)) {
        page.messages = found->found;
        std::stable_sort(page.messages.begin(), page.messages.end(),
            [](const ChatMessageRecord& a, const ChatMessageRecord& b) { return a.time < b.time; });
        QXmppMamResultIq end;
        end.parse(answer);
        if (!end.complete())
            page.before = end.resultSetReply().first();
    } else {
        // The server refused the query: the history ends here.
        ZU_LOG_INFO << "The server refused a query of its message archive";
    }
    m_Queries.erase(found);
    m_Connection.answer(request, QVariant::fromValue(page));
}

void ChatArchive::forget(int id, Request::Kind kind, const QVariantMap& payload)
{
    const QString address = bareJidKey(payload.value(AddressKey).toString());
    if (address.isEmpty())
        return m_Connection.refuse(id, RequestError(RequestError::Refused, QStringLiteral("no chat named")));
    Account& account = m_Connection.account();
    if (kind == Request::DeleteChatHistory) {
        account.historyDeletedAt.insert(address, QDateTime::currentDateTimeUtc());
        // How many went is not known: the archive keeps them.
        return m_Connection.answer(id, 0);
    }
    const QString messageId = payload.value(QStringLiteral("id")).toString();
    if (messageId.isEmpty())
        return m_Connection.refuse(id, RequestError(RequestError::NotFound, QStringLiteral("no such message")));
    account.deletedMessages.insert(qMakePair(address, messageId));
    m_Connection.answer(id, messageId);
}

} // namespace Xmpp
} // namespace Vorn
