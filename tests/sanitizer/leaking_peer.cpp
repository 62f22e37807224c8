// A small program for the leak-detection test. It shows a window on the current platform, then
// quits from a timer callback of its own.
//
//   clean     frees everything it allocates; must leave nothing for the leak checker to report
//   leak      also loses one block of kLeakedBytes in the timer callback (leakFromTimer)

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kLeakedBytes = 4242;

// Read through a volatile pointer so that the compiler keeps the allocation.
void* volatile g_lastBlock = nullptr;

__attribute__((noinline)) void leakFromTimer()
{
    g_lastBlock = std::malloc(kLeakedBytes);
    std::memset(g_lastBlock, 0x5a, kLeakedBytes);
    g_lastBlock = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool leak = app.arguments().value(1) == QLatin1String("leak");
    if (!leak && app.arguments().value(1) != QLatin1String("clean"))
        return 2;

    QLabel window(QStringLiteral("peer"));
    window.show();
    QTimer::singleShot(0, &app, [leak] {
        if (leak)
            leakFromTimer();
        QCoreApplication::quit();
    });
    return app.exec();
}
