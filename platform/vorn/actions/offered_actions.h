#pragma once

#include <QList>

namespace Vorn {
namespace Configuration {
class Config;
}
namespace Actions {

// Every platform action id the program names (Action::Id), each once, in the enumeration's order.
QList<int> everyActionId();

// The action ids a session of this provider configuration can carry out: every id, less the
// telephony commands the configuration leaves out, so that no window or menu offers what would
// only fail:
//   Call, Answer Call                      calls on this computer (85)
//   Call from Phone, Answer Call from Phone  calls through the desk phone (388)
//   Video Call                             video calls (100)
//   Share Desktop                          web collaboration (295) or the provider's own share (300)
//   Pull Call                              85 and call pull (79)
//   Retrieve Parked Call (from Phone)      85 (388) and parked-call retrieval (80)
//   Test Call                              85 and the test call (71)
//   Park, Transfer, Conference, End All Calls  calls of either kind (85 or 388); Park, Transfer and
//                                          Conference not where their buttons (158, 156, 157) are set off
//   Chat, Send File, End All Chats         not where chat and presence over XMPP (361) is set off
// An id the configuration does not set counts as off (but for those three buttons, which then
// follow the calls, and 361, which then offers chat); without a configuration every id is offered.
QList<int> offeredActions(const Configuration::Config* config);

} // namespace Actions
} // namespace Vorn
