#include "vorn/sip/socket_wake.h"

#include "vorn/sip/udp_socket.h"

#include <QTimer>

#include <linphone/core.h>
#include <poll.h>

#include <utility>

namespace Vorn::Sip {

namespace {

bool readable(int fd)
{
    pollfd waiting {fd, POLLIN, 0};
    return poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN);
}

// How long a socket whose message an iteration left unread is not watched: the core's own timer
// takes the message up meanwhile, and the process is not woken round after round for it.
constexpr int RestMs = 20;

} // namespace

SocketWake::SocketWake(LinphoneCore* core, std::function<void()> iterate, QObject* parent)
    : QObject(parent)
    , m_Core(core)
    , m_Iterate(std::move(iterate))
{
    if (!m_Iterate)
        m_Iterate = [core] { linphone_core_iterate(core); };
    watch();
}

SocketWake::~SocketWake() = default;

bool SocketWake::watching()
{
    // The library opened its sockets anew (another port, or the descriptor now another's).
    if (m_Notifier
        && (UdpSocket::portOf(m_Core) != m_Port || UdpSocket::portOfDescriptor(int(m_Notifier->socket())) != m_Port))
        watch();
    return m_Notifier != nullptr;
}

void SocketWake::watch()
{
    // Perhaps from within its own activation.
    if (m_Notifier) {
        m_Notifier->setEnabled(false);
        m_Notifier.release()->deleteLater();
    }
    m_Port = UdpSocket::portOf(m_Core);
    const int fd = m_Port > 0 ? UdpSocket::descriptorOn(m_Port) : -1;
    if (fd < 0)
        return;
    m_Notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_Notifier.get(), &QSocketNotifier::activated, this, &SocketWake::onReadable);
}

void SocketWake::onReadable()
{
    m_Notifier->setEnabled(false);
    QSocketNotifier* notifier = m_Notifier.get();
    m_Iterate();
    // Gone within the iteration (looked at anew).
    if (notifier != m_Notifier.get())
        return;
    if (!readable(int(m_Notifier->socket())))
        m_Notifier->setEnabled(true);
    else
        QTimer::singleShot(RestMs, m_Notifier.get(), [notifier] { notifier->setEnabled(true); });
}

} // namespace Vorn::Sip
