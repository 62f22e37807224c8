/*
 * Holds at most one transferred call per session, each entry owning a library reference. An entry
 * leaves through takeBack(), which hands that reference on, or through forget(), which drops it.
 * The end of a call reaches close() by way of ended(), and close() writes the history entry.
 */
#include "vorn/sip/handed_calls.h"

#include "vorn/backend/call_log.h"
#include "vorn/backend/run_history.h"
#include "vorn/sip/call_facts.h"
#include "zu/core/logging/logging.h"

#include <QDateTime>

#include <linphone/core.h>

namespace Vorn::Sip {

HandedCalls::HandedCalls(Backend::RunHistory& history, QObject* parent)
    : QObject(parent)
    , m_History(history)
{
}

HandedCalls::~HandedCalls()
{
    for (const Kept& kept : qAsConst(m_Kept))
        linphone_call_unref(kept.call);
}

void HandedCalls::keep(int session, LinphoneCall* call, const Backend::CallRecord& record)
{
    // Ends a call the session already kept, without a history entry; overwriting it would leak its
    // reference.
    forget(session);
    m_Kept.insert(session, {linphone_call_ref(call), record});
}

LinphoneCall* HandedCalls::of(int session) const
{
    return m_Kept.value(session).call;
}

QList<LinphoneCall*> HandedCalls::calls() const
{
    QList<LinphoneCall*> result;
    for (const Kept& kept : m_Kept)
        result.append(kept.call);
    return result;
}

bool HandedCalls::ended(LinphoneCall* call)
{
    for (auto it = m_Kept.cbegin(); it != m_Kept.cend(); ++it) {
        if (it->call == call) {
            // Closing removes the entry and invalidates the iterator, so the loop must end here.
            close(it.key());
            return true;
        }
    }
    return false;
}

LinphoneCall* HandedCalls::takeBack(int session, Backend::CallRecord* record)
{
    const auto found = m_Kept.find(session);
    if (found == m_Kept.end() || !CallFacts::stillUnderWay(found->call))
        return nullptr;
    LinphoneCall* call = found->call;
    *record = found->record;
    // Erased without an unref: the entry's reference is now the caller's.
    m_Kept.erase(found);
    return call;
}

void HandedCalls::close(int session)
{
    const auto found = m_Kept.find(session);
    if (found == m_Kept.end())
        return;
    const History::Record entry = m_History.add(
        Backend::callLogEntry(found->record, false, QDateTime::currentDateTimeUtc()), QStringLiteral("sc"));
    ZU_LOG_INFO << "SIP: the transferred call of session " << session << " ended";
    forget(session);
    QMetaObject::invokeMethod(
        this, [this, entry] { emit logged(entry); }, Qt::QueuedConnection);
}

void HandedCalls::forget(int session)
{
    // Taken out before terminating, so that if the library reports the end at once, ended() finds
    // no entry to log again.
    const Kept kept = m_Kept.take(session);
    if (!kept.call)
        return;
    if (CallFacts::stillUnderWay(kept.call))
        linphone_call_terminate(kept.call);
    linphone_call_unref(kept.call);
}

} // namespace Vorn::Sip
