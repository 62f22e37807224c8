#pragma once

#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Requests {
class RequestChannel;
}
namespace Controllers {
namespace Search {

// The way to the server's directory that contact synchronisation asks through
// (Contacts::ContactSynchronizer): one match for a contact, where the searches find many.
class SyncSearch : public QObject
{
    Q_OBJECT
public:
    SyncSearch(Vorn::Requests::RequestChannel* requests, QObject* parent);

    // Null once the session's channel is gone.
    Vorn::Requests::RequestChannel* requestChannel() const;

private:
    QPointer<Vorn::Requests::RequestChannel> m_Requests;
};

} // namespace Search
} // namespace Controllers
} // namespace Vorn
