#pragma once

#include "sip_calls_fixture.h"
#include "support/baresip_peer.h"
#include "vorn/backend/history/record.h"

#include <memory>

Q_DECLARE_METATYPE(BaresipPeer::Srtp)

// Alice signed in through the SIP back end (SipCallsFixture, with the liblinphone agent as Bob), and a
// phone of another make (baresip) that a test starts as Carol. The phone sends back what it hears, so
// that Alice hears her own tone once media flows both ways.
class BaresipCallsFixture : public SipCallsFixture
{
    Q_OBJECT
protected slots:
    void initTestCase();

protected:
    // Carol's phone, registered; none when it could not start.
    std::unique_ptr<BaresipPeer> startCarol(BaresipPeer::Srtp srtp);
    // A call between Alice and Carol's phone, connected at both; Alice's session, 0 when it failed.
    int callWith(BaresipPeer& carol, bool alicePlaces);
    // Alice ends the call after two seconds of her recording of it, which holds her own tone sent back
    // by the phone.
    void endAndCheckSound(int session, BaresipPeer& carol);
    // Waits until the phone's trace shows the answer of its call's offer (a 200 with SDP, either way).
    bool waitForAnswer(const BaresipPeer& carol);
    // The last such answer, or none.
    static QByteArray answerIn(const BaresipPeer& carol);
    QList<Vorn::History::Record> history() const;
    static QString shown(const QString& user) { return user + QStringLiteral("@localhost"); }
};
