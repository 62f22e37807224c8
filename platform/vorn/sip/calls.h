#pragma once

#include "vorn/backend/call_record.h"
#include "vorn/backend/history/record.h"
#include "vorn/backend/request.h"
#include "vorn/backend/run_history.h"
#include "vorn/sip/call_entry.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QVariant>

#include <functional>

typedef struct _LinphoneCall LinphoneCall;

namespace Vorn::Sip {

class CallVideo;
class ConferenceCall;
class Core;
class HandedCalls;

// The user's calls over SIP, audio and video, each named by the communication session it belongs to (an id
// the service counts, unique for the run). What the library reports of a call becomes a CallRecord
// (callChanged): ringing out or in, connected, held by the user or by the other party; a call the
// user placed that the other side does not take tells its SIP status first (callFailed: 486 busy,
// 603 declined, 480 no answer, 404 unknown, ...), then every call's end (callEnded), then its entry
// in the account's history (logged).
//
// Requests: StartCall (addresses: one party - a number or user name at the registrar's domain, or a
// SIP address; media "audio" or "video", see CallVideo; consultFor: the session of a call it consults for, see
// TransferCall), AnswerCall (a call ringing in, media "audio" or "video"; a call under way is held), EndCall (hangs up,
// cancels, or declines a call ringing in with 603), HoldCall (hold a connected call, resume a held one), MuteCall (the
// microphone of a call under way), SendDtmf (a connected call; digits 0-9, "*", "#", with "," as a pause that is left
// out; sent as RTP events, RFC 4733), TransferCall (a call under way handed to address - blind - or to the party of the
// call toSession - attended, REFER with Replaces; answered once the other party calls the target, whereupon the user's
// call ends as transferred (callTransferred before callEnded), also the attended one's second call;
// refused when the other party does not take it). SetCallVideo: see CallVideo. MergeCalls, AddParticipants,
// StartConference and the conference's own EndCall, HoldCall and MuteCall: see ConferenceCall (a party that does not
// answer is told as conferenceJoinFailed). A call that is not there is NotFound, one in the wrong state Refused;
// desk-phone calls are Refused.
//
// Transfers by the other party: a REFER passes a ReferScreen first, which follows it only within an
// established call and to an address the registrar routes for the account's domain. The call the library
// then places to the target is the user's: it takes the place of the transferred call in the same
// session (its address the target's, transferredFrom the transferring party's), rings out, connects,
// ends and enters history as any call the user places; the transferred call, held meanwhile, enters
// history as it ends, which it does once the new call connects. When the new call fails before that,
// the session is the held call again.
class Calls : public QObject, private CallEntries
{
    Q_OBJECT
public:
    using Result = CallEntry::Result;

    // nextSession hands out the ids of new calls' sessions; every call that ends goes into history.
    Calls(Core& core, Vorn::Backend::RunHistory& history, std::function<int()> nextSession, QObject* parent);
    ~Calls() override;

    static bool carries(Vorn::Backend::Request::Kind kind);
    // Answers through done, later, from the event loop.
    void handle(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const Result& done);
    QList<Vorn::Backend::CallRecord> records() const;
    // Hangs up every call (the user signs out).
    void endAll();

signals:
    void callChanged(const Vorn::Backend::CallRecord& call);
    void callFailed(int session, int code);
    void callEnded(int session);
    void callTransferred(int session);
    void conferenceJoinFailed(int session, int code, const QString& party);
    // A picture of the call's video: the other party's, or the camera's (preview).
    void videoFrame(int session, bool preview, const QImage& picture);
    // The user asked for video and there is no camera: the call goes on with audio.
    void videoFailed(int session);
    void logged(const Vorn::History::Record& entry);

private:
    using Entry = CallEntry;

    void onStateChanged(LinphoneCall* call, int state);
    // A call the library placed by itself: the one a transfer by the other party makes takes the
    // place of the transferred call (kept in m_Handed), any other is a call of its own.
    void adopt(LinphoneCall* call);
    // The call a transfer made failed while the transferred one lasts: the session is that one again.
    bool takeBackHanded(Entry& entry);
    void onTransferStateChanged(LinphoneCall* call, int state);
    void startCall(const QVariantMap& payload, const Result& done);
    void transfer(const QVariantMap& payload, const Result& done);
    Vorn::Backend::RequestError act(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, Entry& entry);
    Entry* find(LinphoneCall* call);
    Entry& add(LinphoneCall* call, bool incoming);
    void finish(LinphoneCall* call);
    // The entry goes: its history entry is written, then its end told (after why it failed or that
    // it was handed over).
    void close(int session, int code, bool failed, bool transferred);

    // CallEntries
    Entry* find(int session) override;
    Entry& open() override;
    void emitRecord(const Entry& entry) override;
    bool update(Entry& entry, int state) override;
    void remove(int session) override;

    Core& m_Core;
    Vorn::Backend::RunHistory& m_History;
    std::function<int()> m_NextSession;
    QHash<int, Entry> m_Calls; // by session
    ConferenceCall* m_Conference; // a child
    HandedCalls* m_Handed; // a child
    CallVideo* m_Video; // a child
};

} // namespace Vorn::Sip
