#pragma once

#include <QObject>
#include <QString>

namespace Vorn {
namespace Controllers {
class ChatInterface;
}
} // namespace Vorn

namespace Providers {

// The session's communications windows as the provider factory sees them: whether one is pinned
// on top, and the files their chats send. The communications-window manager is the one kind; the
// factory knows it through this, below the windows it manages.
class CommunicationsWindows : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether an open communications window is pinned on top (kept above other windows).
    virtual bool anyWindowAlwaysOnTop() const = 0;

signals:
    void startFileTransfer(Vorn::Controllers::ChatInterface* chat, QString path);
};

} // namespace Providers
