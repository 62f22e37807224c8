// The history pane with many entries, in the program's own application object against the
// simulated service: the first show of the pane, then switching its tabs (the first switch to the
// calls loads the call logs) and between panes, each until the next frame. It also reports
// whether the web engine or the media stack was loaded, which nothing here may need.

#include "application.h"
#include "bench_support.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/history_pane.h"
#include "libqml/window/qml_view.h"
#include "vorn/client.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_filter.h"
#include "vorn/sim/service.h"

#include <QDateTime>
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
#include <vector>

namespace {

// Drives the signed-in program through a fixed list of user actions and times each one up to a
// rendered frame. Opening the session supplies the main window and starts the first step; from
// then on control alternates between the step runner, which starts the timer and acts, and the
// frame handler, which stores the time and queues the next step. Both share the step index, the
// waiting flag and the timer. After the last step the event loop ends, and the times and the
// library check are printed.
constexpr int DefaultEntries = 5000;
constexpr int Contacts = 200;
constexpr int Rounds = 3;
constexpr int TimeoutMs = 120000;

QByteArray fixture(int entries)
{
    QJsonArray contacts;
    for (int i = 1; i <= Contacts; ++i) {
        contacts.append(QJsonObject {{"id", i}, {"firstName", QStringLiteral("First%1").arg(i)},
            {"lastName", QStringLiteral("Last%1").arg(i)}, {"im", QStringLiteral("user%1@example.net").arg(i)},
            {"numbers", QJsonObject {{"work", QStringLiteral("+49 30 %1").arg(100000 + i)}}}});
    }
    static const char* const types[] = {"chat", "call", "voicemail"};
    // A fixed UTC start, with entries one minute apart, keeps the history the same on each run:
    // entry 4999 falls on 4 January at 19:19.
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    QJsonArray history;
    for (int i = 0; i < entries; ++i) {
        const int type = i % 3;
        // Every other entry is someone in the list.
        const int who = i % 2 == 0 ? 1 + i % Contacts : 1000 + i;
        // The address has to be spelled as in the contact list for an entry to belong to someone
        // there. Entry 4 is a call from contact 5, +49 30 100005; entry 3 is a chat with user1003,
        // beyond the 200 contacts.
        const QString address
            = type == 0 ? QStringLiteral("user%1@example.net").arg(who) : QStringLiteral("+49 30 %1").arg(100000 + who);
        history.append(QJsonObject {{"type", types[type]}, {"address", address},
            {"time", start.addSecs(i * 60).toString(Qt::ISODate)}, {"missed", type == 1 && i % 7 == 0},
            {"unread", i % 5 == 0}, {"duration", i % 300}, {"fax", type == 2 && i % 11 == 0}});
    }
    const QJsonObject account {
        {"user", "bench@example.net"}, {"password", "bench"}, {"contacts", contacts}, {"history", history}};
    return QJsonDocument(QJsonObject {{"format", 1}, {"accounts", QJsonArray {account}}}).toJson();
}

// Whether a library whose path holds one of the names is mapped into this process.
bool mapped(const QStringList& names)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // Without a readable maps file the answer is no, the same as for a library that is not mapped.
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromLocal8Bit(maps.readAll());
    for (const QString& name : names) {
        if (text.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

struct Step
{
    QString name;
    std::function<void()> run;
};

} // namespace

int main(int argc, char** argv)
{
    Bench::ProgramOnService program(argc, argv,
        {QStringLiteral("entries"), QStringLiteral("History entries of the signed-in user."), DefaultEntries});
    Application& app = program.app();
    const int entries = program.count();
    if (!program.start(fixture(entries), "bench_history"))
        return 1;

    using Filter = Vorn::Models::TimelineFilter;
    // The steps are built before the window exists, so they capture the pointer by reference and
    // read it when they run. Their order matters: index 1 is the call log step, and indexes 2 to
    // 10 are the tab switches averaged at the end.
    std::vector<Step> steps;
    QML::MainWindow* window = nullptr;
    const auto tab = [&window](int type) { return [&window, type] { window->setTimelineFilter(type); }; };
    steps.push_back({"show history (chat)", [&window] {
                         // The filter is set before the pane is shown, so that the first show is
                         // of the chats and the calls are left to the next step.
                         window->setTimelineFilter(Filter::Chat);
                         window->setActiveView(QStringLiteral("historyView"));
                     }});
    steps.push_back({"calls, loading the call logs", tab(Filter::Call)});
    for (int round = 0; round < Rounds; ++round) {
        steps.push_back({"voice mail", tab(Filter::VoiceMail)});
        steps.push_back({"chat", tab(Filter::Chat)});
        steps.push_back({"calls", tab(Filter::Call)});
    }
    steps.push_back({"contacts pane", [&window] { window->setActiveView(QStringLiteral("contactsView")); }});
    steps.push_back({"history pane again", [&window] { window->setActiveView(QStringLiteral("historyView")); }});

    QElapsedTimer timer;
    std::size_t next = 0;
    bool waiting = false;
    // Sized from the finished list, so further steps have to be added above this line.
    std::vector<double> times(steps.size(), -1);
    std::function<void()> runNext = [&] {
        if (next == steps.size()) {
            QCoreApplication::quit();
            return;
        }
        timer.start();
        waiting = true;
        steps[next].run();
        // Asks for a frame even if the step itself changed nothing on screen; without one the
        // handler below would not be called and the run would stall.
        window->view()->quickWindow()->update();
    };
    QObject::connect(app.client(), &Vorn::Client::sessionOpened, &app, [&](Vorn::Sessions::SessionManagerBase&) {
        window = app.mainWindow();
        if (!window)
            return;
        QObject::connect(window->view()->quickWindow(), &QQuickWindow::afterRendering, &app, [&] {
            // Frames drawn between two steps, or before the first, belong to no measurement.
            if (!waiting)
                return;
            // The call logs count once they are in the list.
            if (next == 1 && !window->historyPane()->timeline()->callLogsFetched()) {
                // Stays in the waiting state with the timer running and asks for another frame, so
                // the check repeats until the logs are there and their loading counts in this
                // step's time.
                window->view()->quickWindow()->update();
                return;
            }
            waiting = false;
            times[next] = timer.nsecsElapsed() / 1e6;
            ++next;
            // The next step starts from the event loop, after this handler has returned, and not
            // from within the frame just measured.
            QTimer::singleShot(0, &app, runNext);
        });
        // Once the window has shown its first frame.
        QTimer::singleShot(500, &app, runNext);
    });
    // One limit for sign-in and all steps together; it also ends the run when the session opens
    // without a main window.
    QTimer::singleShot(TimeoutMs, &app, [] { QCoreApplication::exit(2); });

    Bench::signIn(app);
    const int result = app.exec();
    if (result != 0 || next != steps.size()) {
        std::fprintf(stderr, "bench_history: the steps did not finish (%d, step %d)\n", result, int(next));
        return 1;
    }
    double switches = 0;
    double slowest = 0;
    int counted = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::printf("bench_history: %-30s %8.1f ms\n", qPrintable(steps[i].name), times[i]);
        // Takes in just the repeated switches: with 3 rounds, indexes 2 to 10, nine in all. The
        // factor 3 has to match the number of steps added per round.
        if (i >= 2 && i < 2 + 3 * Rounds) {
            switches += times[i];
            slowest = qMax(slowest, times[i]);
            ++counted;
        }
    }
    const int rows = window ? window->historyPane()->timeline()->rowCount() : 0;
    std::printf("bench_history: entries=%d rows=%d tab_switch_mean_ms=%.1f tab_switch_max_ms=%.1f platform=%s\n",
        entries, rows, switches / counted, slowest, qPrintable(QGuiApplication::platformName()));
    const bool web = mapped({QStringLiteral("libQt5WebEngine")});
    const bool media = mapped({QStringLiteral("libQt5Multimedia"), QStringLiteral("libgst")});
    std::printf(
        "bench_history: web_engine_mapped=%s media_stack_mapped=%s\n", web ? "yes" : "no", media ? "yes" : "no");
    // The exit code tells the outcomes apart: 3 for a web or media library found, 1 for a run that
    // did not start or finish. The times themselves do not affect it.
    return web || media ? 3 : 0;
}
