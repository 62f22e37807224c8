#pragma once

#include <QString>

class QDomElement;

namespace Vorn {
namespace Xmpp {

// Anyone can put elements of any namespace into a message or presence, and QXmpp 1.4 keeps each
// element of a namespace it does not know as a copy that writes out its whole subtree once for
// every level of it: hundreds of milliseconds for a stanza the gate lets through, for payload that
// nothing in the program reads. Before anything reads an incoming message or presence (also one
// carried inside another, a carbon copy or an archived message), its elements in other namespaces
// than those QXmpp 1.4 or this program reads are dropped. A new reader of a namespace adds it to
// the list in unread_payload.cpp, or its elements never reach it.
//
// What is left of a message or presence that no extension or handler took goes on to QXmpp's own
// reading: there the elements QXmpp keeps whole are dropped too (dropUnclaimed), but for those the
// program reads from what QXmpp kept (a file offer's metadata, a nickname), while they are small.
// QXmpp keeps every child of an iq nobody took whole: those are dropped but for the few QXmpp's own
// reading looks at (resource binding, session, ping, error), while they are small.
class UnreadPayload
{
public:
    // Drops them from the stanza, in place (the document is shared with every later reader).
    static void drop(const QDomElement& stanza);
    // The same for the elements QXmpp 1.4 would keep whole of a stanza nobody took (also an iq).
    static void dropUnclaimed(const QDomElement& stanza);
    // What a kept element may weigh (its text and elements, each counted once for each element it
    // sits in, an element as StanzaScanner::ElementWeight bytes).
    static constexpr int KeptBytesAtMost = 16 * 1024;
    // Whether something reads elements of the namespace; elements without one are kept too.
    static bool isRead(const QString& ns);
};

} // namespace Xmpp
} // namespace Vorn
