// From the click on Call to the communications window shown, in the program's own application object
// started from the installation directory and signed in to the simulated service with many contacts;
// plus the process's peak memory with that one call window open, and whether the web engine was
// loaded for it.

#include "application.h"
#include "bench_support.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/main_window.h"
#include "libqml/window/qml_view.h"
#include "vorn/actions/action.h"
#include "vorn/sim/service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int DefaultContacts = 5000;
constexpr int TimeoutMs = 60000;
// The contact the user calls. It answers at once: under the demo configuration the window of an
// audio call shows when the call connects.
constexpr int CalledContact = 1;

QByteArray fixture(int contacts)
{
    static const char* const presences[] = {"available", "offline", "busy", "away"};
    QJsonArray list;
    for (int i = 1; i <= contacts; ++i) {
        list.append(QJsonObject {{"id", i}, {"firstName", QStringLiteral("First%1").arg(i)},
            {"lastName", QStringLiteral("Last%1").arg(i)}, {"im", QStringLiteral("user%1@example.net").arg(i)},
            {"numbers", QJsonObject {{"work", QStringLiteral("+49 30 %1").arg(100000 + i)}}},
            {"presence", presences[i % 4]}});
    }
    const QJsonObject account {{"user", "bench@example.net"}, {"password", "bench"}, {"contacts", list},
        {"calls", QJsonObject {{"answerAfterMs", 0}}}};
    return QJsonDocument(QJsonObject {{"format", 1}, {"accounts", QJsonArray {account}}}).toJson();
}

bool libraryMapped(const QByteArray& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

// Sees the first communications window shown.
class ShowWatch : public QObject
{
public:
    std::function<void(QML::CommunicationsWindow*)> onShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && onShown) {
            if (auto* window = qobject_cast<QML::CommunicationsWindow*>(watched)) {
                auto shown = std::move(onShown);
                onShown = nullptr;
                shown(window);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    Bench::ProgramOnService program(
        argc, argv, {QStringLiteral("contacts"), QStringLiteral("Contacts of the signed-in user."), DefaultContacts});
    Application& app = program.app();
    const int contacts = program.count();
    if (!program.start(fixture(contacts), "bench_comms_window"))
        return 1;

    QElapsedTimer timer;
    double shownMs = -1;
    double paintedMs = -1;
    ShowWatch watch;
    app.installEventFilter(&watch);
    watch.onShown = [&](QML::CommunicationsWindow* window) {
        shownMs = timer.nsecsElapsed() / 1e6;
        // Painted once the call pane's scene has rendered a frame.
        auto* pane = qobject_cast<QML::View*>(window->pane(QStringLiteral("CallWidget")));
        QQuickWindow* scene = pane ? pane->quickWindow() : nullptr;
        if (!scene) {
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
            return;
        }
        QObject::connect(scene, &QQuickWindow::afterRendering, &app, [&] {
            if (paintedMs >= 0)
                return;
            paintedMs = timer.nsecsElapsed() / 1e6;
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    };

    // The user's click on Call: the Call action of the contact's provider, as the contact list has it.
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    Bench::clickOnSignIn(app, CalledContact, Vorn::Actions::Action::Call, owner.get(), [&] { timer.start(); });
    QTimer::singleShot(TimeoutMs, &app, [] { QCoreApplication::exit(2); });

    Bench::signIn(app);
    const int result = app.exec();
    if (result != 0 || shownMs < 0) {
        std::fprintf(stderr, "bench_comms_window: the communications window did not show (%d)\n", result);
        return 1;
    }
    std::printf("bench_comms_window: contacts=%d window_shown_ms=%.1f window_painted_ms=%.1f peak_rss_kb=%ld "
                "web_engine_loaded=%s platform=%s\n",
        contacts, shownMs, paintedMs, Bench::peakRssKb(), libraryMapped("libQt5WebEngineCore") ? "yes" : "no",
        qPrintable(QGuiApplication::platformName()));
    return 0;
}
