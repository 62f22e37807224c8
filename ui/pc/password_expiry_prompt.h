#pragma once

#include <QString>

namespace Dialogs {
class PasswordChangeNotification;
}
namespace Vorn {
class Client;
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

// Tells the user that the service-interface password expires soon or has expired, and wires the
// notification to the session: its change request to the session's credentials control, the
// answer back, and the new credentials to the credentials manager.
class PasswordExpiryPrompt
{
public:
    // The notification's text for days left (negative: expired); empty when nothing is shown.
    static QString message(int days);
    // The notification for days left, shown; null when none is due (more than 3 days, no session
    // or no profile path configured). It deletes itself when closed.
    static Dialogs::PasswordChangeNotification* open(
        int days, Vorn::Sessions::SessionManagerBase* session, Vorn::Client* client);
};
