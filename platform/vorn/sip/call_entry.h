#pragma once

#include "vorn/backend/call_record.h"
#include "vorn/backend/request.h"

#include <QVariant>

#include <functional>

typedef struct _LinphoneCall LinphoneCall;

namespace Vorn::Sip {

// One of the user's calls over SIP as Calls keeps it, by its session.
struct CallEntry
{
    using Result = std::function<void(const QVariant& result, const Vorn::Backend::RequestError& error)>;

    // Connected, or held by either side.
    bool isLive() const
    {
        return record.state == Backend::CallRecord::Connected || record.state == Backend::CallRecord::Held
            || record.state == Backend::CallRecord::OnHoldByPeer;
    }

    LinphoneCall* call = nullptr; // referenced; none for the conference, whose calls are its own
    Vorn::Backend::CallRecord record;
    // A transfer asked of the other party and not yet taken: its answer, and the call it
    // replaces (an attended transfer's session, else 0).
    Result transferDone;
    int transferTarget = 0;
    bool transferred = false; // handed over: the other party is with someone else now
    bool videoOffered = false; // the other party's offer to add video waits for the user
};

// The calls as the parts Calls hands a job to (CallVideo, ConferenceCall) reach them.
class CallEntries
{
public:
    CallEntries() = default;
    CallEntries(const CallEntries&) = delete;
    CallEntries& operator=(const CallEntries&) = delete;

    virtual CallEntry* find(int session) = 0;
    // A new entry without a call, in a session of its own.
    virtual CallEntry& open() = 0;
    // Tells the entry's record (callChanged), from the event loop.
    virtual void emitRecord(const CallEntry& entry) = 0;
    // The entry's call state; whether the record changed (and was told).
    virtual bool update(CallEntry& entry, int state) = 0;
    // The entry goes (history, then its end), with no failure or transfer to tell.
    virtual void remove(int session) = 0;

protected:
    ~CallEntries() = default;
};

} // namespace Vorn::Sip
