#pragma once

class QDomElement;

namespace Vorn {
namespace Xmpp {

// What others write reaches the domains without the characters that would reorder it when shown
// (Utils::withoutReordering): every text of a stanza (bodies, subjects, status texts, vCard names,
// nicknames in presence requests, invitations' reasons) and the attributes that carry such text
// (rooms' and services' names), before any extension or handler reads it. Addresses keep theirs, since they
// name someone; a room nickname, the last part of an occupant's address, is cleaned where a name
// is made of it.
namespace PeerText {

void neutralise(const QDomElement& stanza);

} // namespace PeerText
} // namespace Xmpp
} // namespace Vorn
