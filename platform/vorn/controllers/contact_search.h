#pragma once

#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Sessions {
class RequestChannel;
}
namespace Controllers {
namespace Search {

// The session's search of the server's directory. What it offers so far is the way to the
// directory that contact synchronisation asks through (Contacts::ContactSynchronizer).
class ContactSearch : public QObject
{
    Q_OBJECT
public:
    ContactSearch(Vorn::Sessions::RequestChannel* requests, QObject* parent);

    // Null once the session's channel is gone.
    Vorn::Sessions::RequestChannel* requestChannel() const;

private:
    QPointer<Vorn::Sessions::RequestChannel> m_Requests;
};

} // namespace Search
} // namespace Controllers
} // namespace Vorn
