#pragma once

#include "vorn/sessions/request_channel.h"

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

public slots:
    // Joins the chat room's group chat; groupChatJoined follows, or nothing when refused (logged).
    void createGroupChat(const QString& roomJid);

signals:
    void groupChatJoined(const QString& roomJid);

private:
    QPointer<Sessions::RequestChannel> m_Requests;
};

} // namespace Controllers
} // namespace Vorn
