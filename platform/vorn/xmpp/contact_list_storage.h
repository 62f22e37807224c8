#pragma once

#include <functional>

class QDomElement;

namespace Vorn {
namespace Xmpp {

class Account;
class IqRequests;

// What a roster cannot hold of the user's contact list - the order of the groups, groups without
// members, the favourites (Account::groupOrder, Account::favourites) - kept in the server's private
// storage (XEP-0049) under the program's own element, so that it outlasts the program's run.
class ContactListStorage
{
public:
    static const char* const Namespace; // "urn:zarn:contact-list:0"

    explicit ContactListStorage(IqRequests& iqs);

    // Reads what the server keeps into the account; an account the server keeps nothing for (or
    // that it refuses to read) stays as it is. done() follows in every case.
    void load(Account& account, const std::function<void()>& done);
    // Writes the account's groups and favourites; done(false) when the server refused.
    void save(const Account& account, const std::function<void(bool ok)>& done);

private:
    // Whether the answer held the program's element; the account takes what it lists.
    static bool read(const QDomElement& answer, Account& account);

    IqRequests& m_Iqs;
};

} // namespace Xmpp
} // namespace Vorn
