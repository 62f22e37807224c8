#pragma once

#include <QDateTime>
#include <QString>

namespace Vorn {
namespace Xmpp {

// When this program last knew an account connected, kept in the signed-in user's own settings so
// that it outlasts the run: the server can have kept messages for the user only since then
// (MessageTimes). The user's store is bound by the session once it hears the sign-in, so it is
// read after signedIn; it names the account with the time and holds nothing for another one.
class ConnectedTimes
{
public:
    // The last time stored for the account (a bare JID, lower case); invalid when there is none.
    static QDateTime lastKnown(const QString& bareJid);
    // The account was connected at that time; an earlier one than the stored does not replace it.
    static void note(const QString& bareJid, const QDateTime& at);
};

} // namespace Xmpp
} // namespace Vorn
