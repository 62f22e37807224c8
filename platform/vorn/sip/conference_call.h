#pragma once

#include "vorn/backend/request.h"

#include <QObject>
#include <QVariant>

#include <functional>

typedef struct _LinphoneCall LinphoneCall;

namespace Vorn::Sip {

class CallEntries;
class Conference;
class Core;
struct CallEntry;

// The conference among the user's calls over SIP (Calls), mixed on this computer (Conference), one at a
// time. MergeCalls (merge) makes two calls under way, connected or held, one conference: the session's
// call becomes the conference, of type AudioConference with its parties in participants, and
// withSession's call ends as a call of its own; a call joins a conference under way the same way,
// whichever of the two sessions names it. AddParticipants (addParty; uri) calls a party to join the
// session's conference, or to make one of the session's call (contact ids name nobody over SIP); a
// party that does not answer is told as joinFailed. StartConference (start; addresses) is a new
// conference that calls every party; it rings out until the first answers; when none can be called it
// is Refused. The conference's EndCall hangs up every party, its HoldCall takes the user out of the mix
// (the parties go on hearing each other), its MuteCall the microphone (act); it ends once its last
// party has hung up.
class ConferenceCall : public QObject
{
    Q_OBJECT
public:
    using Result = std::function<void(const QVariant& result, const Vorn::Backend::RequestError& error)>;

    ConferenceCall(Core& core, CallEntries& calls, QObject* parent);

    // Whether the call is one of the conference's parties, whose states the conference follows.
    bool holds(LinphoneCall* call) const;
    void onCallState(LinphoneCall* call, int state);
    // session: the call that names the merge, then the conference's.
    Vorn::Backend::RequestError merge(const QVariantMap& payload, int* session);
    Vorn::Backend::RequestError addParty(const QVariantMap& payload);
    // Answers through done, later, from the event loop.
    void start(const QVariantMap& payload, const Result& done);
    // A request on the entry that stands for the conference.
    Vorn::Backend::RequestError act(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, CallEntry& entry);
    // Hangs up every party (the user signs out).
    void end();

signals:
    void joinFailed(int session, int code, const QString& party);

private:
    // The entry's call becomes the conference's: the entry now stands for the conference.
    void become(CallEntry& entry);
    void onChanged();
    void onEnded();

    Core& m_Core;
    CallEntries& m_Calls;
    Conference* m_Conference; // a child
    int m_Session = 0; // the entry that stands for the conference while it runs
};

} // namespace Vorn::Sip
