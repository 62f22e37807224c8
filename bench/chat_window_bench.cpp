// A chat window with a long history, in the program's own application object started from the
// installation directory and signed in to the simulated service: from the click on Chat to the
// window shown and its page loaded, then the whole history of many messages chosen and loaded into
// the page; plus the peak memory of the program and of the web engine's processes with that one
// chat window open.

#include "Models/Chat/message_model.h"
#include "application.h"
#include "bench_support.h"
#include "libqml/components/communications/communications_window.h"
#include "vorn/actions/action.h"
#include "vorn/models/chat_model.h"
#include "vorn/sim/service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int DefaultMessages = 5000;
constexpr int TimeoutMs = 120000;
constexpr int Ada = 1;

QByteArray fixture(int messages)
{
    QJsonArray history;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-20);
    for (int i = 0; i < messages; ++i) {
        history.append(QJsonObject {{"with", "ada@example.net"}, {"name", "Ada"}, {"incoming", i % 3 != 0},
            {"text", QStringLiteral("History message %1, see http://example.com/%1 & <more>").arg(i)},
            {"time", start.addSecs(i * 300).toString(Qt::ISODate)}});
    }
    const QJsonObject account {{"user", "bench@example.net"}, {"password", "bench"},
        {"contacts",
            QJsonArray {QJsonObject {{"id", Ada}, {"firstName", "Ada"}, {"lastName", "Berg"}, {"im", "ada@example.net"},
                {"presence", "available"}}}},
        {"chat", QJsonObject {{"history", history}}}};
    return QJsonDocument(QJsonObject {{"format", 1}, {"accounts", QJsonArray {account}}}).toJson();
}

// The peak memory of this process's children (the web engine's processes), in kB.
long childrenPeakKb()
{
    long total = 0;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        if (text.mid(text.lastIndexOf(')') + 2).split(' ').value(1) != self)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                total += line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    Bench::ProgramOnService program(
        argc, argv, {QStringLiteral("messages"), QStringLiteral("Messages of the chat's history."), DefaultMessages});
    Application& app = program.app();
    const int messages = program.count();
    if (!program.start(fixture(messages), "bench_chat_window"))
        return 1;

    QElapsedTimer timer;
    double shownMs = -1;
    double loadedMs = -1;
    double historyMs = -1;
    QPointer<QML::CommunicationsWindow> window;
    QPointer<Models::Chat::MessageModel> model;
    int historyGeneration = -1;

    // Polls what the window shows: cheap, and it needs no hook in the program.
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!window) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* candidate = qobject_cast<QML::CommunicationsWindow*>(widget);
                if (candidate && candidate->isVisible()) {
                    window = candidate;
                    shownMs = timer.nsecsElapsed() / 1e6;
                }
            }
            return;
        }
        if (!model)
            model = qobject_cast<Models::Chat::MessageModel*>(window->messageModel());
        if (!model)
            return;
        if (loadedMs < 0) {
            if (!model->isPageLoaded())
                return;
            loadedMs = timer.nsecsElapsed() / 1e6;
            // The user picks the whole history.
            timer.restart();
            model->updateMessagesFrom(Vorn::Models::ChatModel::All);
            return;
        }
        // Loaded once the page holds the history and has reported its load.
        if (model->htmlContent().count(QLatin1String("_content'")) >= messages && model->isPageLoaded()
            && model->pageGeneration() != historyGeneration) {
            historyGeneration = model->pageGeneration();
            historyMs = timer.nsecsElapsed() / 1e6;
            poll.stop();
            QTimer::singleShot(500, &app, &QCoreApplication::quit);
        }
    });

    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    Bench::clickOnSignIn(app, Ada, Vorn::Actions::Action::Chat, owner.get(), [&] {
        timer.start();
        poll.start();
    });
    QTimer::singleShot(TimeoutMs, &app, [] { QCoreApplication::exit(2); });

    Bench::signIn(app);
    const int result = app.exec();
    if (result != 0 || historyMs < 0) {
        std::fprintf(stderr,
            "bench_chat_window: the chat window did not show its history (%d; shown %.1f ms, page %.1f ms)\n", result,
            shownMs, loadedMs);
        return 1;
    }
    std::printf("bench_chat_window: messages=%d window_shown_ms=%.1f page_loaded_ms=%.1f history_loaded_ms=%.1f "
                "peak_rss_kb=%ld web_engine_peak_rss_kb=%ld platform=%s\n",
        messages, shownMs, loadedMs, historyMs, Bench::peakRssKb(), childrenPeakKb(),
        qPrintable(QGuiApplication::platformName()));
    return 0;
}
