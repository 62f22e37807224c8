// Time to the first frame of a small QML window, for the first window and for the ones after it, which
// reuse the shared engine and its compiled scene; plus the process's peak memory.

#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "libqml/window/qml_engine.h"
#include "libqml/window/qml_view.h"
#include "libqml/window/qml_window.h"
#include "samples.h"
#include "software_graphics.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString SceneUrl = QStringLiteral("qrc:/bench/qml/SmallScene.qml");
constexpr int DefaultWindows = 20;
constexpr int FrameTimeoutMs = 10000;

class BenchWindow : public QML::Window
{
public:
    bool load() { return loadQML(SceneUrl); }
};

// Ends its loop once the view has painted a rendered scene. The paint is the last step on every
// platform and scene graph back end; the time is taken after it, from a queued call.
class FirstFrameWatcher : public QObject
{
public:
    FirstFrameWatcher(QML::View* view, QEventLoop* loop)
        : m_Loop(loop)
    {
        connect(view->quickWindow(), &QQuickWindow::afterRendering, this, [this] { m_Rendered = true; });
        view->installEventFilter(this);
    }

    bool framed() const { return m_Framed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_Rendered && !m_Framed) {
            m_Framed = true;
            QMetaObject::invokeMethod(m_Loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* m_Loop;
    bool m_Rendered = false;
    bool m_Framed = false;
};

// Milliseconds from creating a window to its first frame on screen; negative when it never came.
double openWindow()
{
    QElapsedTimer timer;
    timer.start();
    QPointer<BenchWindow> window = new BenchWindow;
    if (!window->load()) {
        delete window.data();
        return -1;
    }
    QEventLoop loop;
    FirstFrameWatcher watcher(window->view(), &loop);
    QTimer::singleShot(FrameTimeoutMs, &loop, &QEventLoop::quit);
    window->show();
    loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;

    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete window.data();
    return watcher.framed() ? ms : -1;
}

// VmHWM from /proc/self/status, in kB; 0 when unreadable.
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // A /proc file has no size, so it is read whole rather than until atEnd().
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    SoftwareGraphics graphics;
    QApplication app(argc, argv);
    graphics.restoreEnvironment();
    // The palette every scene reads and the program's QML types, as the program makes them before its
    // first window.
    QML::Style style;
    QML::registerQmlTypes();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Time to first frame of QML windows on the shared engine."));
    parser.addHelpOption();
    const QCommandLineOption windowsOption(QStringList {QStringLiteral("n"), QStringLiteral("windows")},
        QStringLiteral("Windows to open one after another (at least 2)."), QStringLiteral("count"),
        QString::number(DefaultWindows));
    parser.addOption(windowsOption);
    parser.process(app);
    const int windows = std::max(2, parser.value(windowsOption).toInt());

    std::vector<double> times;
    for (int i = 0; i < windows; ++i) {
        const double ms = openWindow();
        if (ms < 0) {
            std::fprintf(stderr, "bench_qml_window: window %d showed no frame\n", i + 1);
            return 1;
        }
        times.push_back(ms);
    }
    const double first = times.front();
    const double rest = Bench::median(std::vector<double>(times.begin() + 1, times.end()));
    std::printf("bench_qml_window: windows=%d first_frame_ms=%.1f second_frame_ms=%.1f median_next_ms=%.1f "
                "first_to_median=%.1fx peak_rss_kb=%ld platform=%s\n",
        windows, first, times[1], rest, rest > 0 ? first / rest : 0.0, peakRssKb(),
        qPrintable(QGuiApplication::platformName()));

    QML::Engine::destroy();
    return 0;
}
