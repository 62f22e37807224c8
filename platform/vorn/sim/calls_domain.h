#pragma once

#include "vorn/backend/call_record.h"
#include "vorn/sim/call_debug_values.h"
#include "vorn/sim/called_parties.h"
#include "vorn/sim/calls_settings.h"
#include "vorn/sim/domain.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace Vorn {
namespace Sim {

// The calls under way: their state (ringing out or in, connected, held by either side), the user's microphone, video,
// recording, conference parties, and the tones the user sends. A call belongs to a communication session of the
// communications domain (its id). The client hears every change as Connection::callChanged, a hand-over as
// callTransferred, a party a conference could not take in as conferenceJoinFailed, and the end of a call as callEnded.
// A call that becomes a conference (merged, or a party joined) brings the conference's share
// (ShareDomain::openConferenceShare), which ends before the call does. The sign-in result carries the calls of the
// moment, the account's service codes and its call classifications. A placed call the other party does not take tells
// callFailed before it ends (486 busy, 603 declined, 480 no answer). Every call that ends leaves a call-log entry in
// the history domain: placed or received, missed when it rang in and nobody answered, from when it connected (else when
// it ended), with the seconds it was connected.
//
// Fixture member of an account (read by its CallsSettings; the engine's statistics are its
// CallDebugValues', how the parties the user calls answer its CalledParties'):
//   "calls": {
//     "answerAfterMs": 3000,             optional: the other party answers a call the user places
//                                          after that long; without it the call rings until a test
//                                          connects it
//     "parties": [                       optional: how particular parties answer instead
//       {"address": "+49 30 2", "answer": "busy"}      ends at once, busy
//       {"address": "+49 30 3", "answer": "never"}     rings until "noAnswerMs", then ends
//       {"address": "+49 30 4", "answer": "refuse", "afterMs": 2000}    hangs up without answering
//       {"address": "+49 30 5", "answer": "accept", "afterMs": 6000}    answers after that long
//     ],
//     "noAnswerMs": 30000,               optional: how long a placed call rings at a party that
//                                          never answers (default 30 s)
//     "ringMs": 30000,                   optional: how long a call ringing in rings unanswered
//                                          before the caller gives up: it ends, missed (default 30 s)
//     "callBack": {"address": "+49 30 777", "from": "+49 30 1", "afterMs": 4000}
//                                        optional: a call to the address ends soon, and a call
//                                          from "from" rings in that long after
//     "recordMode": 4,                   optional: 3 always recorded (pause, resume), 4 on demand
//                                          (start, pause, resume), 5 start and stop; else none
//     "parkRetrieveCode": "*88",         optional: calling it takes the user's parked call back
//     "pullCode": "*11",                 optional: the call pull code (told to the client only)
//     "emergency": ["112", "911"],      optional: numbers refused as emergency calls (these by
//                                          default)
//     "classifications": ["Public"],     optional: the security classifications a call can take
//                                          (told at sign-in); without it calls carry none
//     "incoming": [                      optional: calls that ring in after the user's first sign-in
//       {"address": "+49 30 1234", "media": "audio", "afterMs": 20000, "name": "Reception",
//        "executive": "+49 30 100", "silent": false}
//     ],
//     "addinCalls": [                    optional: add-ins that ask the client for a call after the
//       {"addin": "Desk Notes", "address": "+49 30 1234", "afterMs": 30000}   user's first sign-in
//     ]
//   }
//
// Requests: AnswerCall (a call ringing in; other connected calls are held), EndCall (any call),
// HoldCall (hold a connected call, resume a held one), MuteCall (a connected or held call),
// SendDtmf (a connected call, digits of 0-9, "*", "#", ","), RecordCall (as the record mode
// allows), ParkCall (a connected or held call: it ends, parked), SetCallVideo (a connected call;
// the other party takes video after videoAfterMs, 500), MergeCalls (both connected or held: the
// other call's party joins this call's conference), TransferToExecutive (an executive's call goes
// to the named executive, or back to its own), SetCallClassification (one of "classifications"),
// FetchCallDebugInfo and SetCallDebugValue (the engine's statistics, by name), PlayFileIntoCall (a
// connected call; the file is read at once and kept, see playedFiles; one that cannot be read is
// NotFound). A call that is not
// there is NotFound; one in the wrong state Refused. The communications domain hands it the calls
// the user places, transfers and conferences. ConfigureMedia sets the user's media settings
// (camera, capture resolution, gain control, recording directory); a negative profile level is
// Refused.
class CallsDomain : public Domain, private CalledParties::Calls
{
public:
    explicit CallsDomain(DomainHost& host);
    ~CallsDomain() override;

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    // Whether a call to the address is an emergency call the service does not carry.
    bool isEmergency(const QString& user, const QString& address) const;
    // The communications domain started a call of the user ("audio", "video" or "deskphone"),
    // possibly on behalf of an executive, or as a consultation for another call's transfer.
    void placeCall(const QString& user, int session, const QString& address, const QString& media,
        const QString& onBehalfOf = QString(), int consultFor = 0);
    // The user asks to hand the call to an address, or to the party of another call (toSession);
    // Refused (answer's error) when it cannot be done.
    RequestError transferCall(const QString& user, int session, const QString& address, int toSession);
    // The user asks for parties (addresses) to join the call; NotFound without such a call.
    RequestError addParticipants(const QString& user, int session, const QStringList& parties);
    // The service signed the user in; the first time starts the fixture's incoming calls.
    void userSignedIn(const QString& user);
    // Every call of the user ends (the user's last connection signed out): one ringing in is missed.
    void endCalls(const QString& user);

    // Test controls; false (or 0) for an unknown user or call.
    // A call from that address rings in; its session id.
    int ringIn(const QString& user, const QString& address, const QString& media = QStringLiteral("audio"));
    // As ringIn, with all the record's details (its session is set by the service).
    int ringIn(const QString& user, CallRecord record);
    // An add-in on the user's computer asks the client, through the add-ins interface, for a call
    // to the address (Connection::addinCallRequested); the client decides whether the add-in may.
    bool requestCallFromAddin(const QString& user, const QString& addin, const QString& address);
    // The other party answered (or the call connected that long ago).
    bool connectCall(const QString& user, int session, const QDateTime& since = QDateTime::currentDateTimeUtc());
    // The other party hung up.
    bool endCall(const QString& user, int session);
    bool setRecording(const QString& user, int session, bool recording);
    // The other party holds or resumes the call.
    bool holdByPeer(const QString& user, int session, bool held);
    // The other party asks to add video to the call.
    bool requestVideo(const QString& user, int session);
    // A party joins or leaves the call's conference.
    bool participantJoins(const QString& user, int session, const QString& party);
    bool participantLeaves(const QString& user, int session, const QString& party);
    // The connection to the other party is lost, or back.
    bool setLost(const QString& user, int session, bool lost);
    QList<CallRecord> calls(const QString& user) const { return m_Calls.value(accountUser(user)); }
    std::optional<CallRecord> call(const QString& user, int session) const;
    // The parties of the user's parked calls, by extension ("" the user's own).
    QHash<QString, QString> parked(const QString& user) const { return m_Parked.value(accountUser(user)); }
    // The media settings the user's client applied last (ConfigureMedia), empty before.
    QVariantMap mediaSettings(const QString& user) const { return m_MediaSettings.value(accountUser(user)); }
    // A sound file the user's client played into a call (PlayFileIntoCall), as it was read then.
    struct PlayedFile
    {
        int session = 0;
        QString name; // the file's name, without its folder
        QByteArray data;
    };
    QList<PlayedFile> playedFiles(const QString& user) const { return m_Played.value(accountUser(user)); }

private:
    // What the parties the user calls do.
    bool ringsAtParty(const QString& name, int session) const override;
    void partyAnswers(const QString& name, int session) override { connectCall(name, session); }
    void partyHangsUp(const QString& name, int session) override { endCall(name, session); }
    void partyCallsBack(const QString& name, const QString& from) override { ringIn(name, from); }
    // Applies the change to the user's call and tells the user; false without that call.
    bool change(const QString& user, int session, const std::function<void(CallRecord&)>& apply);
    // The call goes: callTransferred first when it was handed over.
    bool finish(const QString& user, int session, bool transferred);
    int indexOf(const QString& name, int session) const;
    void later(int ms, const std::function<void()>& step);
    void holdOthers(const QString& name, int session);
    Answer answer(const QString& user, const Request& request);
    Answer answerFeature(const QString& user, const Request& request, const CallRecord& current);
    Answer record(const QString& user, const Request& request, const CallRecord& current);
    Answer playFile(const QString& user, const Request& request, const CallRecord& current);

    QHash<QString, QList<CallRecord>> m_Calls; // by account user
    CallsSettings m_Settings;
    CalledParties m_CalledParties; // how the parties the user calls answer
    QSet<QString> m_Started; // users whose incoming calls are under way
    QHash<QString, QHash<QString, QString>> m_Parked; // by account user: extension to party
    CallDebugValues m_DebugValues;
    QHash<QString, QVariantMap> m_MediaSettings; // by account user
    QHash<QString, QList<PlayedFile>> m_Played; // by account user
    // The context of the domain's timers: they go with the domain (a fixture loaded anew replaces it).
    std::unique_ptr<QObject> m_Context;
};

} // namespace Sim
} // namespace Vorn
