#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vorn {
namespace Controllers {
class XmppChatController;
}
} // namespace Vorn

namespace Utils {

// The chat side of the communications windows. Of it, only room deletion exists so far: it asks
// the user (unless told not to ask again) and then has the XMPP chat controller destroy the room.
class WindowManagerChatHelper : public QObject
{
    Q_OBJECT
public:
    // alwaysOnTop: whether the question stays on top of other windows.
    WindowManagerChatHelper(
        Vorn::Controllers::XmppChatController* xmppChatController, bool alwaysOnTop, QObject* parent);

public slots:
    void deleteRoom(const QString& roomJid, const QString& roomName);

private:
    QPointer<Vorn::Controllers::XmppChatController> m_XmppChat;
    bool m_AlwaysOnTop;
};

} // namespace Utils
