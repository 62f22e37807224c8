#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

typedef struct _LinphoneCore LinphoneCore;

namespace Vorn::Sip {

// Iterates a core as soon as a SIP message waits on its UDP socket instead of at the next turn of
// its timer: an INVITE, BYE or re-INVITE that comes over UDP is taken up at once. The library gives
// no descriptor of its sockets, so the one bound to the core's UDP port is looked up among the
// process's own, and looked at again before each use (the library may open its sockets anew).
class SocketWake : public QObject
{
    Q_OBJECT
public:
    // Watches the core's UDP socket from the moment it is made; the core must have started. iterate
    // takes the message up (the core's own turn; linphone_core_iterate when none is given).
    explicit SocketWake(LinphoneCore* core, std::function<void()> iterate = {}, QObject* parent = nullptr);
    ~SocketWake() override;
    SocketWake(const SocketWake&) = delete;
    SocketWake& operator=(const SocketWake&) = delete;

    // Whether the core's UDP socket is watched, as far as the core tells now (it looks again).
    bool watching();

private:
    void onReadable();
    void watch();

    LinphoneCore* m_Core;
    std::function<void()> m_Iterate;
    int m_Port = -1;
    std::unique_ptr<QSocketNotifier> m_Notifier;
};

} // namespace Vorn::Sip
