#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

namespace Vorn {
namespace Requests {
class RequestChannel;
}

namespace Controllers {

// The sessions' chats being closed (CloseChat), one close at a time a chat: a second close while the
// first is on its way would find the chat ended, and the closing of chats at the limit of
// communications passes over a chat already closing. A child of the CommsSessionController.
class ChatClosing : public QObject
{
    Q_OBJECT
public:
    ChatClosing(Requests::RequestChannel* requests, QObject* parent);

    // Asks the service to end the chat of the session, told whether it leaves messages unread;
    // closed runs once the service agrees. Nothing while that chat is closing already.
    void close(int sessionId, bool unread, const std::function<void()>& closed);
    bool isClosing(int sessionId) const { return m_Closing.contains(sessionId); }

private:
    QPointer<Requests::RequestChannel> m_Requests;
    QSet<int> m_Closing; // by session id
};

} // namespace Controllers
} // namespace Vorn
