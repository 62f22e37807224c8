// From the Preferences menu action's trigger to the Preferences window shown and painted, in the
// program's own application object started from the installation directory and signed in to the
// simulated service under the demo configuration (every page offered, a monitored line for team
// telephony). Also checks that opening the window loads no media stack: that waits until the Audio
// or Video page is shown.

#include "Preferences/preferences_window.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "application.h"
#include "bench_support.h"
#include "samples.h"
#include "vorn/media/media_backend.h"

#include <QAction>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int DefaultRuns = 20;
constexpr int TimeoutMs = 60000;

QByteArray fixture()
{
    const QJsonObject line {{"id", 1}, {"name", "Ines Albrecht"}, {"number", "+49 30 311"}, {"state", "available"}};
    const QJsonObject account {{"user", "bench@example.net"}, {"password", "bench"},
        {"contacts", QJsonArray {QJsonObject {{"id", 1}, {"firstName", "Ada"}, {"lastName", "Lovelace"}}}},
        {"busyLamp", QJsonObject {{"lines", QJsonArray {line}}}}};
    return QJsonDocument(QJsonObject {{"format", 1}, {"accounts", QJsonArray {account}}}).toJson();
}

// Sees the first paint of a Preferences window.
class PaintWatch : public QObject
{
public:
    std::function<void()> onPainted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && onPainted && qobject_cast<Dialogs::PreferencesWindow*>(watched)) {
            auto painted = std::move(onPainted);
            onPainted = nullptr;
            painted();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    Bench::ProgramOnService program(
        argc, argv, {QStringLiteral("runs"), QStringLiteral("How often the window is opened."), DefaultRuns});
    Application& app = program.app();
    const int runs = qMax(1, program.count());
    if (!program.start(fixture(), "bench_preferences_open"))
        return 1;
    QAction* preferences = app.getMenuActionProvider()->action(Providers::MenuActionId::Preferences);

    std::vector<double> shown;
    std::vector<double> painted;
    bool mediaBeforePages = false;
    QElapsedTimer timer;
    PaintWatch watch;
    app.installEventFilter(&watch);

    // One opening: trigger, shown when the trigger returns, painted on the first paint; then the
    // window closes and goes before the next one.
    std::function<void()> openOnce = [&] {
        if (int(painted.size()) == runs) {
            QCoreApplication::quit();
            return;
        }
        watch.onPainted = [&] {
            painted.push_back(timer.nsecsElapsed() / 1e6);
            mediaBeforePages = mediaBeforePages || Vorn::Media::backendLoaded();
            QMetaObject::invokeMethod(
                &app,
                [&] {
                    if (Dialogs::PreferencesWindow* window = app.preferencesWindow())
                        window->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    QTimer::singleShot(0, &app, openOnce);
                },
                Qt::QueuedConnection);
        };
        timer.start();
        preferences->trigger();

        shown.push_back(timer.nsecsElapsed() / 1e6);
    };

    // The session's reference cannot be queued: the first opening is.
    QObject::connect(app.client(), &Vorn::Client::sessionOpened, &app, [&] { QTimer::singleShot(0, &app, openOnce); });
    QTimer::singleShot(TimeoutMs, &app, [] { QCoreApplication::exit(2); });
    Bench::signIn(app);
    const int result = app.exec();
    if (result != 0 || int(painted.size()) != runs || !preferences->isEnabled()) {
        std::fprintf(stderr, "bench_preferences_open: the window did not show %d times (%d)\n", runs, result);
        return 1;
    }
    std::printf("bench_preferences_open: runs=%d shown_median_ms=%.1f shown_max_ms=%.1f painted_median_ms=%.1f "
                "painted_max_ms=%.1f media_loaded_before_audio_or_video=%s platform=%s\n",
        runs, Bench::median(shown), *std::max_element(shown.begin(), shown.end()), Bench::median(painted),
        *std::max_element(painted.begin(), painted.end()), mediaBeforePages ? "yes" : "no",
        qPrintable(QGuiApplication::platformName()));
    // The budget: no media stack for a window that has not shown the Audio or Video page.
    return mediaBeforePages ? 3 : 0;
}
