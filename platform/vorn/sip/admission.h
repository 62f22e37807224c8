#pragma once

#include "vorn/sip/request_gate.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <functional>
#include <utility>

namespace Vorn::Sip {

// What the program takes of the SIP requests that reach it, the screen of its RequestGate. It carries
// calls (INVITE and what goes within a call: ACK, BYE, CANCEL, UPDATE, PRACK, REFER, NOTIFY and the
// video's picture requests as INFO), questions for its capabilities (OPTIONS) and the NOTIFYs of its own
// subscriptions. Everything else is refused before the library handles it: chat and typing notices
// (MESSAGE), presence and other event packages asked of the user (SUBSCRIBE: 489), publications (PUBLISH),
// INFO of tones or anything else, a REFER or NOTIFY outside any dialog (a NOTIFY: 481), and methods it
// does not know (405, with the methods it takes). New calls are limited per sender and minute, and for
// all senders together, so that a flood of INVITEs rings a few times and is then turned away busy (486).
class Admission
{
public:
    static constexpr int CallsPerSender = 30;
    static constexpr int CallsPerMinute = 120;
    static constexpr qint64 Minute = 60000;

    // clock: milliseconds of a steady clock (tests move it).
    explicit Admission(std::function<qint64()> clock = {});

    // 0 when the library may take the request, else the status it is refused with.
    int screen(const RequestGate::Request& request);
    // What decides on a REFER within a dialog (a transfer by the other party of a call); without one
    // the library takes it.
    void setReferScreen(RequestGate::Screen screen) { m_ReferScreen = std::move(screen); }

private:
    bool admitCall(const QByteArray& sender);

    std::function<qint64()> m_Clock;
    RequestGate::Screen m_ReferScreen;
    QHash<QByteArray, QVector<qint64>> m_Calls; // the new calls of each sender in the last minute
    QVector<qint64> m_AllCalls;
    qint64 m_LastRefusalLogged = -Minute;
};

} // namespace Vorn::Sip
