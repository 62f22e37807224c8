// Sign-in to the main window shown, in the program's own application object started from the
// installation directory, against the simulated service holding a user with many contacts; plus
// the process's peak memory once signed in.

#include "application.h"
#include "bench_support.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/window/qml_view.h"
#include "vorn/client.h"
#include "vorn/sim/service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int DefaultContacts = 5000;
constexpr int Groups = 20;
// Bounds the whole wait in the event loop, from before the sign-in click to the first rendered
// frame.
constexpr int TimeoutMs = 60000;

// Builds the service's data as JSON text: one account whose contacts are derived from their index
// alone, so two runs with the same count get the same data.
QByteArray fixture(int contacts)
{
    QJsonArray groups;
    for (int g = 0; g < Groups; ++g)
        groups.append(QStringLiteral("Group %1").arg(g));
    static const char* const presences[] = {"available", "offline", "busy", "away"};
    QJsonArray list;
    // Ids start at 1, and the remainders spread the attributes: contact 97 lands in Group 17 (97 %
    // 20), is a favourite (97 % 97 == 0) and is "offline" (97 % 4 == 1). The default 5000 contacts
    // give 51 favourites.
    for (int i = 1; i <= contacts; ++i) {
        list.append(QJsonObject {{"id", i}, {"firstName", QStringLiteral("First%1").arg(i)},
            {"lastName", QStringLiteral("Last%1").arg(i)}, {"im", QStringLiteral("user%1@example.net").arg(i)},
            {"numbers", QJsonObject {{"work", QStringLiteral("+49 30 %1").arg(100000 + i)}}},
            {"groups", QJsonArray {QStringLiteral("Group %1").arg(i % Groups)}}, {"favourite", i % 97 == 0},
            {"presence", presences[i % 4]}});
    }
    const QJsonObject account {
        {"user", "bench@example.net"}, {"password", "bench"}, {"groups", groups}, {"contacts", list}};
    return QJsonDocument(QJsonObject {{"format", 1}, {"accounts", QJsonArray {account}}}).toJson();
}

} // namespace

int main(int argc, char** argv)
{
    Bench::ProgramOnService program(
        argc, argv, {QStringLiteral("contacts"), QStringLiteral("Contacts of the signed-in user."), DefaultContacts});
    Application& app = program.app();
    const int contacts = program.count();
    if (!program.start(fixture(contacts), "bench_signin"))
        return 1;

    QElapsedTimer timer;
    // Negative means not reached yet; both the frame handler and the final check rely on that for
    // shownMs.
    double signedInMs = -1;
    double shownMs = -1;
    // Runs after the application's own handler, which builds the main window; it counts as shown
    // once its scene has rendered a frame.
    QObject::connect(app.client(), &Vorn::Client::sessionOpened, &app, [&](Vorn::Sessions::SessionManagerBase&) {
        signedInMs = timer.nsecsElapsed() / 1e6;
        QML::MainWindow* window = app.mainWindow();
        // Without a window no frame handler is attached, so shownMs stays negative and the run
        // ends as a failure.
        if (!window)
            return;
        // The inner handler outlives this one, so it may refer to main's variables but not to the
        // local window.
        QObject::connect(window->view()->quickWindow(), &QQuickWindow::afterRendering, &app, [&] {
            // The signal comes with every frame; only the first sets the time.
            if (shownMs >= 0)
                return;
            shownMs = timer.nsecsElapsed() / 1e6;
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    });
    // The non-zero exit code reaches the check after exec(), which turns it into a return of 1.
    QTimer::singleShot(TimeoutMs, &app, [] { QCoreApplication::exit(2); });

    QML::LoginWindow* login = app.loginWindow();
    // These must match the user and password in fixture().
    login->setUsername(QStringLiteral("bench@example.net"));
    login->setPassword(QStringLiteral("bench"));
    // Started after the fields are filled, so neither start-up nor typing counts.
    timer.start();
    login->onSigninClicked();
    const int result = app.exec();
    if (result != 0 || shownMs < 0) {
        std::fprintf(stderr, "bench_signin: the main window did not show\n");
        return 1;
    }
    std::printf("bench_signin: contacts=%d signed_in_ms=%.1f main_window_shown_ms=%.1f peak_rss_kb=%ld platform=%s\n",
        contacts, signedInMs, shownMs, Bench::peakRssKb(), qPrintable(QGuiApplication::platformName()));
    return 0;
}
