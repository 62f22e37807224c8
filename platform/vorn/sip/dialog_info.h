#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace Vorn::Sip {

// A watched line's state as a dialog-info document (RFC 4235) tells it, in the numbers of the busy
// lamp's lines (the client's Contacts::IContact::BlfState).
struct LineState
{
    enum State { Offline = 1, Available = 2, Ringing = 3, Dialing = 4, Busy = 5 };

    int state = Offline;
    // Who calls a ringing line: the remote party's display name, else its address; empty when the
    // document does not say.
    QString caller;
};

// A confirmed dialog makes the line Busy; otherwise a dialog being set up (trying, proceeding,
// early) Ringing where the watched user is its recipient, Dialing where it is the initiator (or
// does not say); otherwise (no dialog, or only terminated ones) Available. Nothing for a document
// that is not well-formed dialog-info.
std::optional<LineState> lineStateOf(const QByteArray& document);

// The documents of one line's subscription, read one after another. A dialog never goes back to an
// earlier state, yet a presence server that takes a line's updates in parallel may notify a dialog's
// earlier state after its later one (Kamailio: "early" after "confirmed" of a call answered at once):
// each dialog of the last document is remembered, by id, at the furthest state it reached, and a
// document that shows it earlier is read with that state.
class LineDialogs
{
public:
    // As lineStateOf, with what the earlier documents told.
    std::optional<LineState> read(const QByteArray& document);

private:
    QHash<QString, int> m_Reached; // dialog id: how far it got
};

} // namespace Vorn::Sip
