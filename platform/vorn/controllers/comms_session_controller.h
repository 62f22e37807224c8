#pragma once

#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Sessions {
class RequestChannel;
}

namespace Controllers {

// Starts and changes the session's communications (calls, chats, video, sharing, conferences,
// transfers) by asking the service over the session's request channel. One per session, a child
// of it.
class CommsSessionController : public QObject
{
    Q_OBJECT
public:
    CommsSessionController(Sessions::RequestChannel* requests, QObject* parent);

    Sessions::RequestChannel* getRequestChannel() const { return m_Requests; }

signals:
    // A communication asks for a page of the preferences (0 to 5).
    void preferenceActivated(int tab);
    // Relays the user's preference changes to the communications.
    void preferencesChanged();

private:
    QPointer<Sessions::RequestChannel> m_Requests;
};

} // namespace Controllers
} // namespace Vorn
