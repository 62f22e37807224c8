/*
 * Reads an archive by chaining page requests: query() sends one and registers for its answer,
 * onMessage() gathers the messages meanwhile, and onPageDone() asks for the next page or calls the
 * callback. The members hold the state of a single read, so starting another replaces the first
 * one's callback and results.
 */
#include "vorn/xmpp/archive_catch_up.h"

#include "vorn/xmpp/iq_requests.h"
#include "zu/core/logging/logging.h"

#include <QDomElement>
#include <QXmppMamIq.h>
#include <QXmppMamManager.h>
#include <QXmppResultSet.h>

namespace Vorn {
namespace Xmpp {

ArchiveCatchUp::ArchiveCatchUp(QXmppMamManager& archive, IqRequests& iqs, QObject* parent)
    : QObject(parent)
    , m_Archive(&archive)
    , m_Iqs(iqs)
{
    connect(&archive, &QXmppMamManager::archivedMessageReceived, this, &ArchiveCatchUp::onMessage);
}

void ArchiveCatchUp::readAfter(const QString& mark, const QDateTime& since, Done done)
{
    // A mark takes precedence over the time, which is used only when there is no mark.
    m_Since = mark.isEmpty() ? since : QDateTime();
    m_Done = std::move(done);
    m_Found.clear();
    m_Last = mark;
    m_Pages = 0;
    query(mark, false);
}

void ArchiveCatchUp::findLast(Done done)
{
    m_Since = QDateTime();
    m_Done = std::move(done);
    m_Found.clear();
    m_Last.clear();
    m_Pages = 0;
    query(QString(), true);
}

void ArchiveCatchUp::query(const QString& after, bool lastOnly)
{
    QXmppResultSetQuery page;
    if (lastOnly) {
        // The last page of one: an empty "before" asks for the end.
        page.setMax(1);
        page.setBefore(QStringLiteral(""));
    } else {
        page.setMax(PageSize);
        if (!after.isEmpty())
            page.setAfter(after);
    }
    ++m_Pages;
    m_QueryId = m_Archive->retrieveArchivedMessages(QString(), QString(), QString(), m_Since, QDateTime(), page);
    // The answer may arrive after this object is gone; the guarded pointer then turns it into a
    // no-op.
    const QPointer<ArchiveCatchUp> guarded(this);
    m_Iqs.expect(m_QueryId, QString(), [guarded, lastOnly](const QDomElement& answer) {
        if (guarded)
            guarded->onPageDone(answer, lastOnly);
    });
}

void ArchiveCatchUp::onMessage(const QString& queryId, const QXmppMessage& message)
{
    // The manager's signal also carries messages of queries made by others. Between queries
    // m_QueryId is empty, and the first test keeps an empty id from matching it.
    if (!m_QueryId.isEmpty() && queryId == m_QueryId)
        m_Found.append(message);
}

void ArchiveCatchUp::onPageDone(const QDomElement& answer, bool lastOnly)
{
    m_QueryId.clear();
    const Done done = m_Done;
    if (!IqRequests::isResult(answer)) {
        if (!answer.isNull())
            ZU_LOG_INFO << "The server refused a query of its message archive";
        // Cleared before the call, so that a callback starting a new read does not have its own
        // m_Done wiped afterwards.
        m_Done = nullptr;
        if (done)
            done(false, m_Found, QString());
        return;
    }
    QXmppMamResultIq end;
    end.parse(answer);
    const QString last = end.resultSetReply().last();
    if (lastOnly) {
        m_Done = nullptr;
        if (done)
            done(true, {}, last);
        return;
    }
    // A page without a last id keeps the earlier mark, so a read that finds nothing new hands the
    // caller's mark back.
    if (!last.isEmpty())
        m_Last = last;
    // Without a last id there is nowhere to go on from: an empty "after" would start over. After
    // the 20th page the read ends successfully, with that page's last id as the mark.
    if (!end.complete() && !last.isEmpty()) {
        if (m_Pages < MaxPages)
            return query(m_Last, false);
        ZU_LOG_WARNING << "The archive holds more than " << MaxPages * PageSize
                       << " messages after the mark; only those are read";
    }
    m_Done = nullptr;
    if (done)
        done(true, m_Found, m_Last);
}

} // namespace Xmpp
} // namespace Vorn
