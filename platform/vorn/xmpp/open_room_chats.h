#pragma once

#include <QStringList>

namespace Vorn {
namespace Xmpp {

class DomainHost;

// The rooms whose group chat the user has open, kept in the account with the sign-in that opened
// them, so that a reconnection of that sign-in goes back into them. The rooms domain owns it.
class OpenRoomChats
{
public:
    explicit OpenRoomChats(DomainHost& connection);

    void open(const QString& jid);
    void forget(const QString& jid);
    // The sign-in's ticket: a reconnection (the same ticket) keeps the open chats to go back
    // into; a new sign-in begins without any.
    void signIn(const QString& ticket);
    // The rooms to go back into once signed in, handed out once.
    QStringList takeRejoin();

private:
    DomainHost& m_Connection;
    QStringList m_Rejoin;
};

} // namespace Xmpp
} // namespace Vorn
