// A second process for the single-instance tests. Messages in its files and output are peer text
// (peer_text.h).
//
//   receive <id>                  prints "first" or "running"; when first, prints "message <text>" per
//                                 message received and exits 0 when its standard input closes
//   send <id> <file>              sends each line of file in order; prints "sent" or "failed" per
//                                 message; exits 0 when all were sent, 1 when one failed, 3 when first
//   probe <id>                    prints "running=<0|1> sent=<0|1> ms=<elapsed>"
//   foreign <socket>              as another user, sends one frame; prints "dropped" when the
//                                 receiver closed on it, else what went otherwise; exits 77 when it
//                                 cannot become another user

#include "peer_text.h"
#include "qtsingleapplication/qt_single_application.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kExitSkipped = 77;
constexpr uid_t kNobody = 65534;

void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int receive(QtSingleApplication& app)
{
    printLine(app.isRunning() ? "running" : "first");
    if (app.isRunning())
        return 3;
    QObject::connect(&app, &QtSingleApplication::messageReceived,
        [](const QString& message) { printLine("message " + toPeerText(message)); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}

int send(QtSingleApplication& app, const QString& path)
{
    if (!app.isRunning()) {
        printLine("first");
        return 3;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeLast();
    bool allSent = true;
    for (const QByteArray& line : lines) {
        const bool sent = app.sendMessage(fromPeerText(line), 20000);
        printLine(sent ? "sent" : "failed");
        allSent = allSent && sent;
    }
    return allSent ? 0 : 1;
}

int probe(QtSingleApplication& app)
{
    QElapsedTimer timer;
    timer.start();
    const bool sent = app.sendMessage(QStringLiteral("probe"), 5000);
    printLine(QStringLiteral("running=%1 sent=%2 ms=%3")
                  .arg(int(app.isRunning()))
                  .arg(int(sent))
                  .arg(timer.elapsed())
                  .toUtf8());
    return 0;
}

// Becomes "nobody" but keeps the right to pass directory permissions, so that only the server's
// own uid check can stop the frame.
bool becomeAnotherUser()
{
    if (::geteuid() != 0 || ::prctl(PR_SET_KEEPCAPS, 1L, 0L, 0L, 0L) != 0 || ::setgroups(0, nullptr) != 0
        || ::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0)
        return false;
    __user_cap_header_struct header {};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct data[2] {};
    data[0].effective = data[0].permitted = 1u << CAP_DAC_OVERRIDE;
    return ::syscall(SYS_capset, &header, data) == 0;
}

int foreign(const char* path)
{
    if (!becomeAnotherUser())
        return kExitSkipped;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof(address.sun_path) - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        printLine("connect-failed");
        return 1;
    }
    const char frame[] = {0, 0, 0, 7, 'i', 'n', 't', 'r', 'u', 'd', 'e'};
    timeval limit {20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    // The receiver may close before the frame is written (EPIPE) or with it unread (ECONNRESET).
    const auto closedByPeer = [] { return errno == EPIPE || errno == ECONNRESET; };
    if (::send(fd, frame, sizeof(frame), MSG_NOSIGNAL) != ssize_t(sizeof(frame))) {
        printLine(closedByPeer() ? "dropped" : "write-failed");
        return 0;
    }
    char answer = 0;
    const ssize_t got = ::read(fd, &answer, 1);
    const bool dropped = got == 0 || (got < 0 && closedByPeer());
    printLine(dropped ? "dropped" : got == 1 ? "acked" : "no-answer");
    ::close(fd);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const QByteArray mode = argv[1];
    if (mode == "foreign") {
        const int code = foreign(argv[2]);
        // Leaves without the leak checker, which cannot inspect a process that changed its uid.
        std::fflush(stdout);
        ::_exit(code);
    }
    const QString id = QString::fromUtf8(argv[2]);
    const QString file = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    QtSingleApplication app(id, argc, argv);
    if (mode == "receive")
        return receive(app);
    if (mode == "send")
        return send(app, file);
    if (mode == "probe")
        return probe(app);
    return 2;
}
