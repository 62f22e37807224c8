#pragma once

#include "vorn/backend/call_record.h"
#include "vorn/backend/history/record.h"

#include <QHash>
#include <QList>
#include <QObject>

typedef struct _LinphoneCall LinphoneCall;

namespace Vorn::Backend {
class RunHistory;
}

namespace Vorn::Sip {

// The calls the other party transferred (REFER), which the library holds while the call it placed to
// the target takes their place in the user's session (Calls), one a session: each is kept with its
// record until it ends, whereupon the record goes into the history, or until the new call fails before
// it connects, whereupon the session takes it back.
class HandedCalls : public QObject
{
    Q_OBJECT
public:
    HandedCalls(Vorn::Backend::RunHistory& history, QObject* parent);
    ~HandedCalls() override;

    // Keeps the session's transferred call (a reference of its own) with its record.
    void keep(int session, LinphoneCall* call, const Vorn::Backend::CallRecord& record);
    LinphoneCall* of(int session) const;
    QList<LinphoneCall*> calls() const;
    // A call ended: when it was a kept one, its record goes into history, and true.
    bool ended(LinphoneCall* call);
    // The session's transferred call, still under way, back with its record (the caller takes the
    // reference); null when there is none.
    LinphoneCall* takeBack(int session, Vorn::Backend::CallRecord* record);
    // The session goes: its transferred call ends and goes into history.
    void close(int session);

signals:
    void logged(const Vorn::History::Record& entry);

private:
    struct Kept
    {
        LinphoneCall* call = nullptr; // referenced
        Vorn::Backend::CallRecord record;
    };

    void forget(int session);

    Vorn::Backend::RunHistory& m_History;
    QHash<int, Kept> m_Kept; // by session
};

} // namespace Vorn::Sip
