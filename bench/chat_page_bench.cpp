// The chat page with a long conversation: opening it (from the model's rebuild to the page loaded
// with the newest block), then appending one message at a time to it, each timed from the chat model
// until the page answers that the message is in its DOM (also: the program's part of it, and the
// page's own part measured inside the page); then the whole history brought in by scrolling to the
// top again and again, until the conversation's start is on the page, and appending once more to
// that page; plus the peak memory of the program and of the web engine's processes with it open.

#include "Models/Chat/message_model.h"
#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "libqml/window/qml_view.h"
#include "libqml/window/qml_window.h"
#include "samples.h"
#include "software_graphics.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"
#include "wait_for.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQmlContext>
#include <QQuickItem>
#include <QResource>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int DefaultMessages = 5000;
constexpr int DefaultAppends = 50;
constexpr int TimeoutMs = 60000;

using Vorn::Data::Message::Data;

class PageWindow : public QML::Window
{
public:
    bool load() { return loadQML(QStringLiteral("qrc:/bench/qml/ChatPageScene.qml")); }
};

Data message(int n, const QDateTime& time)
{
    const bool incoming = n % 3 != 0;
    Data data(QStringLiteral("b%1").arg(n), incoming ? Data::Incoming : Data::Outgoing, time,
        incoming ? QStringLiteral("ada@example.net") : QStringLiteral("me@example.net"),
        QStringLiteral("Message %1 with a link http://example.com/%1 and <markup> & more text to wrap.").arg(n), 4);
    return data;
}

bool waitFor(const std::function<bool()>& done)
{
    return Bench::waitFor(done, TimeoutMs);
}

// VmHWM or VmRSS from a /proc status file, in kB; 0 when unreadable.
long statusKb(const QString& path, const QByteArray& key)
{
    QFile status(path);
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// The peak memory of the web engine's processes, which are this process's children.
long childrenPeakKb()
{
    long total = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The parent is the fourth field, after the name in parentheses.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.value(1) == self.toLatin1())
            total += statusKb(QStringLiteral("/proc/%1/status").arg(pid), "VmHWM:");
    }
    return total;
}

// A page expression's value, read back through the document's title; empty when it never came.
QString pageValue(QDeclarativeWebView2* web, const QString& expression)
{
    static int query = 0;
    const QString marker = QStringLiteral("q%1:").arg(++query);
    web->evaluateJavaScript(QStringLiteral("document.title = '%1' + String(%2);").arg(marker, expression));
    if (!waitFor([&] { return web->title().startsWith(marker); }))
        return QString();
    return web->title().mid(marker.size());
}

const QString MessageCount
    = QStringLiteral("document.querySelectorAll('#messagelist .local_content, #messagelist .remote_content').length");

// Appends messages one by one, each timed until the page holds it: the times, and the program's part.
bool append(Vorn::Models::ChatModel& chat, QDeclarativeWebView2* web, int first, int count, std::vector<double>& times,
    std::vector<double>& syncTimes)
{
    const int shown = pageValue(web, MessageCount).toInt();
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        const QString expected = QString::number(shown + i + 1);
        timer.restart();
        chat.appendMessage(message(first + i, QDateTime::currentDateTime()));
        syncTimes.push_back(timer.nsecsElapsed() / 1e6);
        web->evaluateJavaScript(QStringLiteral("document.title = String(%1);").arg(MessageCount));
        if (!waitFor([&] { return web->title() == expected; })) {
            std::fprintf(
                stderr, "bench_chat_page: append %d never reached the page (%s)\n", i + 1, qPrintable(web->title()));
            return false;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    SoftwareGraphics graphics;
    QApplication app(argc, argv);
    graphics.restoreEnvironment();
    QML::Style style;
    QML::registerQmlTypes();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"messages", "Messages the page holds.", "count", QString::number(DefaultMessages)});
    parser.addOption({"appends", "Messages appended one by one.", "count", QString::number(DefaultAppends)});
    parser.process(app);
    const int messages = std::max(1, parser.value("messages").toInt());
    const int appends = std::max(1, parser.value("appends").toInt());

    // The page's scripts and style sheet are the theme's.
    const QString theme
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("themes/default/resources.rcc"));
    if (!QResource::registerResource(theme)) {
        std::fprintf(stderr, "bench_chat_page: no theme at %s\n", qPrintable(theme));
        return 1;
    }

    Vorn::Models::ChatModel chat;
    const QDateTime start = QDateTime::currentDateTime().addSecs(-messages);
    for (int i = 0; i < messages; ++i)
        chat.appendMessage(message(i, start.addSecs(i)));

    Models::Chat::MessageModel model(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), true);
    PageWindow window;
    window.view()->viewContext()->setContextProperty(QStringLiteral("chatModel"), &model);
    if (!window.load()) {
        std::fprintf(stderr, "bench_chat_page: the scene did not load\n");
        return 1;
    }
    QObject* pane = window.view()->rootObject()->findChild<QObject*>(QStringLiteral("chat"));
    auto* web = window.view()->rootObject()->findChild<QDeclarativeWebView2*>(QStringLiteral("chatPage"));
    if (!pane || !web)
        return 1;
    window.show();

    // Opening: the rebuild of the whole page and its load, until fragments may flow.
    QElapsedTimer timer;
    timer.start();
    model.setSourceModel(&chat);
    chat.getMessagesFrom(Vorn::Models::ChatModel::Current);
    const double buildMs = timer.nsecsElapsed() / 1e6;
    if (!waitFor([&] { return model.isPageLoaded(); })) {
        std::fprintf(stderr, "bench_chat_page: the page did not load\n");
        return 1;
    }
    const double openMs = timer.nsecsElapsed() / 1e6;

    const int opened = pageValue(web, MessageCount).toInt();

    // Appending: from the chat model to the DOM, read back through the page's title.
    std::vector<double> times;
    std::vector<double> syncTimes;
    if (!append(chat, web, messages, appends, times, syncTimes))
        return 1;

    // Another history period chosen on that page: the new content until its page has loaded.
    timer.restart();
    QMetaObject::invokeMethod(&model, "modelReset");
    if (!waitFor([&] { return model.isPageLoaded(); }))
        return 1;
    const double periodMs = timer.nsecsElapsed() / 1e6;

    // The whole history: the reader scrolls to the top, the page asks for the block above, and so
    // on until the conversation's start is there.
    timer.restart();
    int blocks = 0;
    for (int shown = pageValue(web, MessageCount).toInt(); shown < messages + appends; ++blocks) {
        web->evaluateJavaScript(QStringLiteral("scrollRoot().scrollTop = 0;"));
        const int before = shown;
        if (!waitFor([&] { return (shown = pageValue(web, MessageCount).toInt()) > before; })) {
            std::fprintf(stderr, "bench_chat_page: no older block came after %d messages\n", before);
            return 1;
        }
    }
    const double historyMs = timer.nsecsElapsed() / 1e6;
    if (pageValue(web, QStringLiteral("document.getElementById('historystart') !== null")) != QLatin1String("true"))
        return 1;
    std::vector<double> fullTimes;
    std::vector<double> fullSyncTimes;
    if (!append(chat, web, messages + appends, appends, fullTimes, fullSyncTimes))
        return 1;

    // The model's own part of opening: the whole page made anew from the chat model.
    timer.restart();
    QMetaObject::invokeMethod(&model, "modelReset");
    const double rebuildMs = timer.nsecsElapsed() / 1e6;
    if (!waitFor([&] { return model.isPageLoaded(); }))
        return 1;
    // The same from a page that holds every message.
    const double reloadMs = timer.nsecsElapsed() / 1e6;
    // The program's part of an older block: its entries drawn and handed to the page.
    std::vector<double> blockTimes;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        model.olderEntriesRequested(model.pageGeneration());
        blockTimes.push_back(timer.nsecsElapsed() / 1e6);
    }

    // Inside the page alone: one entry added and laid out, as a mean over 20.
    web->evaluateJavaScript(QStringLiteral(
        "(function() { var html = \"<div class='remote_content'>probe</div>\"; var start = performance.now();"
        " for (var i = 0; i < 20; ++i) { addMessage(html, false); document.documentElement.scrollHeight; }"
        " document.title = 'in page:' + ((performance.now() - start) / 20).toFixed(3); })();"));
    if (!waitFor([&] { return web->title().startsWith(QLatin1String("in page:")); }))
        return 1;
    const QString inPageMs = web->title().mid(8);

    std::printf(
        "bench_chat_page: messages=%d page_build_ms=%.1f page_rebuild_ms=%.1f period_chosen_ms=%.1f "
        "page_reload_ms=%.1f page_open_ms=%.1f opened_with=%d older_block_in_program_ms=%.2f "
        "append_median_ms=%.2f append_max_ms=%.2f append_in_program_median_ms=%.2f history_ms=%.1f history_blocks=%d "
        "append_full_median_ms=%.2f append_full_max_ms=%.2f append_in_page_ms=%s appends=%d peak_rss_kb=%ld "
        "web_engine_peak_rss_kb=%ld html_kb=%lld\n",
        messages, buildMs, rebuildMs, periodMs, reloadMs, openMs, opened, Bench::median(blockTimes),
        Bench::median(times), *std::max_element(times.begin(), times.end()), Bench::median(syncTimes), historyMs,
        blocks, Bench::median(fullTimes), *std::max_element(fullTimes.begin(), fullTimes.end()), qPrintable(inPageMs),
        appends, statusKb(QStringLiteral("/proc/self/status"), "VmHWM:"), childrenPeakKb(),
        static_cast<long long>(model.htmlContent().size() * 2 / 1024));
    return 0;
}
