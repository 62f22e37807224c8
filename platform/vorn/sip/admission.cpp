/*
 * Decides whether an incoming SIP request may go on: screen returns 0 to let it pass, or the SIP
 * status to refuse it with. New calls are counted by admitCall over a sliding minute, per sender
 * and in total; other methods are judged by their kind, by whether they belong to a dialog and,
 * for REFER, by a screen if one is set.
 */
#include "vorn/sip/admission.h"

#include "zu/core/logging/logging.h"

#include <QElapsedTimer>

namespace Vorn::Sip {

namespace {

constexpr int MethodNotAllowed = 405;
constexpr int BusyHere = 486;
constexpr int BadEvent = 489;
constexpr int NoSuchSubscription = 481;
const QByteArray PictureUpdates = "application/media_control+xml";

// Drops the times older than a minute before now; how many remain.
int withinMinute(QVector<qint64>& times, qint64 now)
{
    int stale = 0;
    // Times are appended in clock order, so the old ones stand in front and the search stops at
    // the first recent one. A time exactly Minute old is dropped.
    while (stale < times.size() && now - times.at(stale) >= Admission::Minute)
        ++stale;
    times.remove(0, stale);
    return times.size();
}

} // namespace

Admission::Admission(std::function<qint64()> clock)
    : m_Clock(std::move(clock))
{
    if (!m_Clock) {
        m_Clock = [] {
            // A steady timer, shared by all instances that use this default: setting the system
            // clock does not shift the window.
            static QElapsedTimer steady = [] {
                QElapsedTimer started;
                started.start();
                return started;
            }();
            return steady.elapsed();
        };
    }
}

int Admission::screen(const RequestGate::Request& request)
{
    const QByteArray& method = request.method;
    // The dialog is checked first, so an INVITE within a running call is not counted as a new
    // call.
    if (method == "INVITE")
        return request.withinDialog || admitCall(request.sender) ? 0 : BusyHere;
    if (method == "ACK" || method == "BYE" || method == "CANCEL" || method == "UPDATE" || method == "PRACK")
        return 0;
    if (method == "OPTIONS")
        return 0;
    if (method == "NOTIFY")
        return request.withinDialog ? 0 : NoSuchSubscription;
    if (method == "REFER") {
        if (!request.withinDialog)
            return MethodNotAllowed;
        return m_ReferScreen ? m_ReferScreen(request) : 0;
    }
    if (method == "INFO")
        return request.withinDialog && request.contentType == PictureUpdates ? 0 : MethodNotAllowed;
    if (method == "SUBSCRIBE")
        return BadEvent;
    return MethodNotAllowed;
}

bool Admission::admitCall(const QByteArray& sender)
{
    const qint64 now = m_Clock();
    QVector<qint64>& senders = m_Calls[sender];
    const bool senderFull = withinMinute(senders, now) >= CallsPerSender;
    if (senderFull || withinMinute(m_AllCalls, now) >= CallsPerMinute) {
        // The lookup above made an entry for a new sender; when the total limit refuses the call,
        // it must not stay.
        if (senders.isEmpty())
            m_Calls.remove(sender);
        // Once a minute, however many come.
        if (now - m_LastRefusalLogged >= Minute) {
            m_LastRefusalLogged = now;
            ZU_LOG_INFO << "SIP: new calls turned away: too many within a minute"
                        << (senderFull ? QByteArray(" from ") + sender : QByteArray());
        }
        return false;
    }
    // Only admitted calls are counted, so trying again while refused does not prolong the wait.
    senders.append(now);
    m_AllCalls.append(now);
    // Senders of no call within the minute are forgotten, so that made-up senders take no room.
    for (auto it = m_Calls.begin(); it != m_Calls.end();) {
        if (withinMinute(*it, now) == 0)
            it = m_Calls.erase(it);
        else
            ++it;
    }
    return true;
}

} // namespace Vorn::Sip
