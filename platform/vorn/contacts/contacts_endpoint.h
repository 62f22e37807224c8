#pragma once

#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Backend {
class Connection;
struct SignInResult;
} // namespace Backend

namespace Contacts {

class Contacts;

// The client side of the service's contacts domain: applies what the service says of the user's
// list to the contacts manager. (The manager's own requests go through the session's request
// channel: Contacts::requestAddContact and the others.)
class ContactsEndpoint : public QObject
{
    Q_OBJECT
public:
    ContactsEndpoint(Contacts* contacts, QObject* parent);

    // The list of a sign-in: the first time the whole list; after a reconnection only what
    // changed meanwhile, so that the contacts the program holds stay the same objects.
    void load(const Vorn::Backend::SignInResult& result);
    // Follows the changes the connection reports.
    void attach(Vorn::Backend::Connection* connection);

private:
    void onGroupRemoved(const QString& name);

    QPointer<Contacts> m_Contacts;
    bool m_Loaded = false;
};

} // namespace Contacts
} // namespace Vorn
