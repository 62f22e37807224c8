#pragma once

#include <QByteArray>
#include <QString>

typedef struct _LinphoneAddress LinphoneAddress;
typedef struct _LinphoneCall LinphoneCall;
typedef struct _LinphoneCallParams LinphoneCallParams;

namespace Vorn::Sip::CallFacts {

// What the program reads of the library's calls.

// "bob@example.org" for "sip:bob@example.org": the address as the user reads and dials it, without the
// headers a transfer's address may carry (Replaces).
QString shownAddress(const LinphoneAddress* address);
// The display name the address carries, as the other party's request gave it, without the characters
// that would reorder it when shown (Utils::withoutReordering): "Bob <RLO>gnp.exe" is no "Bob exe.png".
QString shownName(const LinphoneAddress* address);
// What the other party's offer or the call's answer carries: video, both sides having offered it.
bool carriesVideo(const LinphoneCallParams* params);
// The Call-ID of the call's dialog.
QByteArray callIdOf(LinphoneCall* call);
// Not yet ended (nor failed).
bool stillUnderWay(LinphoneCall* call);

} // namespace Vorn::Sip::CallFacts
