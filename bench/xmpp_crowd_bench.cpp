// A crowd of strangers against the program: its own application object, signed in to a private Prosody over
// the XMPP back end with its main window shown, while a crowd of fresh accounts of that server (processes
// of their own, this program run with --crowd) each asks once for the user's presence, spread over a minute. Every
// 100 ms the bench asks the main window for a frame and times the answer (the event loop's delay and the
// frame): for 20 s before the crowd (what the machine's load alone gives), during the flood and for 20 s after it.
// Memory (PSS of the program, the server not counted) at the start, signed in with the window shown, and at the end,
// the heap's free pages handed back first each time. Budget: every answer within 100 ms, memory back within 20 MiB of
// the start. The bench keeps its own work off the GUI thread while it measures: the crowd's processes start before
// the sign-in and wait for their word, the peak memory is read on a thread of its own. --slow-ms lists what the GUI
// thread did in its long answers (Bench::SlowDispatches).

#include "application.h"
#include "bench_support.h"
#include "libqml/components/main_window.h"
#include "libqml/components/presence_request_dialog.h"
#include "libqml/window/qml_view.h"
#include "session_scope.h"
#include "slow_dispatches.h"
#include "support/private_prosody.h"
#include "vorn/client.h"
#include "vorn/xmpp/service.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QTimer>
#include <QXmppClient.h>
#include <QXmppPresence.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int DefaultCrowd = 1000;
constexpr int DefaultSpreadMs = 60000;
constexpr int PhaseMs = 20000; // with nobody asking, before and after the crowd
constexpr int ProbeEveryMs = 100;
constexpr int TimeoutMs = 400000;
constexpr int ClientTimeoutMs = 60000;
const QString Password = QStringLiteral("bench-secret");
const QString CrowdPassword = QStringLiteral("crowd-secret");

QString crowdUser(int i)
{
    return QStringLiteral("fresh%1").arg(i);
}

// A crowd's process: each account of its share (every stride-th from first) signs in, asks once and leaves,
// the starts of the whole crowd spread evenly.
int runCrowd(const QCommandLineParser& options)
{
    const int count = options.value(QStringLiteral("count")).toInt();
    const int spreadMs = options.value(QStringLiteral("spread")).toInt();
    const int first = options.value(QStringLiteral("first")).toInt();
    const int stride = qMax(1, options.value(QStringLiteral("stride")).toInt());
    const int share = count > first ? (count - first + stride - 1) / stride : 0;
    const QString target = options.value(QStringLiteral("target"));
    QXmppConfiguration base;
    base.setHost(options.value(QStringLiteral("host")));
    base.setPort(quint16(options.value(QStringLiteral("port")).toInt()));
    base.setDomain(target.section(QLatin1Char('@'), 1));
    base.setPassword(CrowdPassword);
    base.setResource(QStringLiteral("crowd"));
    base.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    base.setIgnoreSslErrors(false);
    base.setAutoReconnectionEnabled(false);
    QFile ca(options.value(QStringLiteral("ca")));
    if (!ca.open(QIODevice::ReadOnly))
        return 1;
    base.setCaCertificates(QSslCertificate::fromData(ca.readAll()));

    // Started early, the crowd waits for its word on standard input.
    char word[16];
    if (!std::fgets(word, sizeof word, stdin))
        return 1;

    int asked = 0;
    int ended = 0;
    int failed = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = first; i < count; i += stride) {
        QTimer::singleShot(qint64(i) * spreadMs / count, [&, i] {
            auto* client = new QXmppClient;
            client->logger()->setLoggingType(QXmppLogger::NoLogging);
            QObject::connect(client, &QXmppClient::connected, client, [&, client] {
                QXmppPresence ask(QXmppPresence::Subscribe);
                ask.setTo(target);
                if (client->sendPacket(ask))
                    ++asked;
                client->disconnectFromServer();
            });
            // Once, however it ends: a sign-in the loaded server does not answer in time is given up.
            const auto end = [&, client](bool gaveUp) {
                if (client->property("ended").toBool())
                    return;
                client->setProperty("ended", true);
                failed += gaveUp ? 1 : 0;
                client->deleteLater();
                if (++ended == share)
                    QCoreApplication::quit();
            };
            QObject::connect(client, &QXmppClient::disconnected, client, [end] { end(false); });
            QTimer::singleShot(ClientTimeoutMs, client, [end] { end(true); });
            QObject::connect(client, &QXmppClient::error, client, [&](QXmppClient::Error) { ++failed; });
            QXmppConfiguration configuration = base;
            configuration.setUser(crowdUser(i));
            client->connectToServer(configuration);
        });
    }
    QTimer::singleShot(TimeoutMs, [] { QCoreApplication::exit(2); });
    const int result = QCoreApplication::exec();
    std::printf("crowd: asked=%d failed=%d in %.1f s\n", asked, failed, clock.elapsed() / 1000.0);
    std::fflush(stdout);
    // Alive until the bench has read the program's memory at the end, as at the start: the program shares this
    // binary's pages with the crowd, which lowers its PSS.
    while (std::fgets(word, sizeof word, stdin)) { }
    return result;
}

struct Answers
{
    std::vector<double> ms;
    // With --slow-ms, each answer over 50 ms: when it ended (the slow-dispatch clock), the answer, and over the
    // stretch it covers (from the ask before when the timer was late) the wall time, the GUI thread's processor
    // time and its time runnable but waiting for a processor.
    struct Long
    {
        double atS, ms, stretchMs, cpuMs, waitMs;
    };
    std::vector<Long> slow;

    double percentile(double p) const
    {
        if (ms.empty())
            return -1;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(p * (sorted.size() - 1) + 0.5))];
    }
};

// Every 100 ms: asks the window for a frame, and times it from the moment the ask was due to the frame drawn.
class FrameProbe : public QObject
{
public:
    FrameProbe(QQuickWindow* window, const Bench::SlowDispatches* slow)
        : m_Window(window)
        , m_Slow(slow)
    {
        connect(window, &QQuickWindow::afterRendering, this, [this] {
            if (!m_Waiting)
                return;
            m_Waiting = false;
            if (m_Into)
                note(m_Asked.nsecsElapsed() / 1e6, m_AskedMarks);
        });
        m_Timer.setTimerType(Qt::PreciseTimer);
        connect(&m_Timer, &QTimer::timeout, this, &FrameProbe::ask);
    }

    void start(Answers* into)
    {
        m_Into = into;
        m_Due.start();
        m_DueMarks = marks();
        m_Timer.start(ProbeEveryMs);
    }

private:
    void ask()
    {
        if (m_Waiting)
            return;
        // From when the ask was due: a busy event loop runs the timer late.
        const qint64 late = qMax<qint64>(0, m_Due.elapsed() - ProbeEveryMs);
        const Marks due = m_DueMarks;
        m_Due.start();
        m_Asked.start();
        m_DueMarks = m_AskedMarks = marks();
        m_Waiting = true;
        m_Window->update();
        if (m_Into && late > 0)
            note(double(late), due);
    }

    // Wall, processor and waiting time of the GUI thread, in ns, read only with --slow-ms.
    struct Marks
    {
        qint64 wall = 0, cpu = 0, wait = 0;
    };

    Marks marks() const
    {
        if (!m_Slow)
            return {};
        return {qint64(m_Slow->seconds() * 1e9), Bench::SlowDispatches::threadCpuNs(),
            Bench::SlowDispatches::threadWaitNs()};
    }

    void note(double ms, const Marks& from)
    {
        m_Into->ms.push_back(ms);
        if (!m_Slow || ms <= 50)
            return;
        const Marks now = marks();
        m_Into->slow.push_back({now.wall / 1e9, ms, (now.wall - from.wall) / 1e6, (now.cpu - from.cpu) / 1e6,
            (now.wait - from.wait) / 1e6});
    }

    QQuickWindow* m_Window;
    QTimer m_Timer;
    QElapsedTimer m_Due;
    QElapsedTimer m_Asked;
    Marks m_DueMarks;
    Marks m_AskedMarks;
    bool m_Waiting = false;
    Answers* m_Into = nullptr;
    const Bench::SlowDispatches* m_Slow;
};

// The program's highest PSS, read every 500 ms on a thread of its own: the reading walks the process's page tables,
// and on the GUI thread (with the crowd's processes read too) it took 12-45 ms of that thread's processor time,
// delaying the very answers being measured.
class PeakPss
{
public:
    PeakPss()
        : m_Thread([this] {
            std::unique_lock<std::mutex> lock(m_Mutex);
            while (!m_Stop) {
                lock.unlock();
                const long kb = Bench::selfPssKb();
                lock.lock();
                m_PeakKb = std::max(m_PeakKb, kb);
                m_Wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_Stop; });
            }
        })
    {
    }

    ~PeakPss() { stop(); }

    long stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
        return m_PeakKb;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    long m_PeakKb = 0;
    std::thread m_Thread; // last: starts once the rest is made
};

// The processor time this process (the program, not the crowd or the server) has used, in seconds.
double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--crowd") == 0) {
            QCoreApplication crowd(argc, argv);
            QCommandLineParser options;
            options.addOptions({{QStringLiteral("crowd"), QStringLiteral("Run as the crowd.")},
                {QStringLiteral("host"), QStringLiteral("host"), QStringLiteral("host")},
                {QStringLiteral("port"), QStringLiteral("port"), QStringLiteral("port")},
                {QStringLiteral("ca"), QStringLiteral("CA file"), QStringLiteral("file")},
                {QStringLiteral("target"), QStringLiteral("who is asked"), QStringLiteral("jid")},
                {QStringLiteral("count"), QStringLiteral("accounts"), QStringLiteral("count")},
                {QStringLiteral("first"), QStringLiteral("first account"), QStringLiteral("index")},
                {QStringLiteral("stride"), QStringLiteral("accounts apart"), QStringLiteral("count")},
                {QStringLiteral("spread"), QStringLiteral("ms"), QStringLiteral("ms")}});
            options.process(crowd);
            return runCrowd(options);
        }
    }

    Bench::PrivateHome home;
    SoftwareGraphics graphics;
    Vorn::Xmpp::Service service;
    Application app(argc, argv);
    graphics.restoreEnvironment();
    QML::Style style;
    Dialogs::MessageWindowTestAnswer noBoxes;
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({{QStringLiteral("crowd-size"), QStringLiteral("Fresh accounts that ask."),
                           QStringLiteral("count"), QString::number(DefaultCrowd)},
        {QStringLiteral("spread"), QStringLiteral("Over how many ms they ask."), QStringLiteral("ms"),
            QString::number(DefaultSpreadMs)},
        {QStringLiteral("crowd-processes"),
            QStringLiteral("Processes the crowd runs in (more get its sign-ins done in time on a loaded machine)."),
            QStringLiteral("count"), QStringLiteral("4")},
        {QStringLiteral("slow-ms"),
            QStringLiteral("Lists the GUI thread's events and loop turns that took longer (0: none)."),
            QStringLiteral("ms"), QStringLiteral("0")}});
    parser.process(app);
    const int count = parser.value(QStringLiteral("crowd-size")).toInt();
    const int spreadMs = parser.value(QStringLiteral("spread")).toInt();
    const int crowdProcessCount = qMax(1, parser.value(QStringLiteral("crowd-processes")).toInt());
    const double slowMs = parser.value(QStringLiteral("slow-ms")).toDouble();
    std::unique_ptr<Bench::SlowDispatches> slow;
    double crowdStartS = 0;
    double crowdEndS = 0;

    PrivateProsody server;
    QString error;
    QStringList crowd;
    for (int i = 0; i < count; ++i)
        crowd << crowdUser(i);
    if (!server.createAccount(QStringLiteral("bench"), Password, &error)
        || !server.createAccounts(crowd, CrowdPassword, &error) || !server.start(&error)) {
        std::fprintf(stderr, "bench_xmpp_crowd: the server did not start: %s\n", qPrintable(error));
        return 1;
    }
    server.trustCaCertificate();
    if (!app.initialize()) {
        std::fprintf(stderr, "bench_xmpp_crowd: start-up failed\n");
        return 1;
    }
    app.client()->setSchemeService(QStringLiteral("xmpp"), &service);

    Answers before;
    Answers during;
    Answers after;
    std::unique_ptr<FrameProbe> probe;
    double cpuAtCrowd = 0;
    double cpuAfterCrowd = 0;
    std::vector<std::unique_ptr<QProcess>> crowdProcesses;
    int crowdsEnded = 0;
    long startKb = -1;
    long startPrivateKb = -1;
    long peakKb = 0;
    double load = loadAverage();
    std::unique_ptr<PeakPss> peak;

    QObject::connect(app.client(), &Vorn::Client::sessionOpened, &app, [&] {
        QML::MainWindow* window = app.mainWindow();
        if (!window)
            return;
        // Signed in and settled: the start's figures; the answers with nobody asking, then the crowd.
        QTimer::singleShot(5000, &app, [&, window] {
            malloc_trim(0);
            startKb = Bench::processTreePss(server.processId()).programKb;
            startPrivateKb = Bench::selfPrivateKb();
            if (slowMs > 0)
                slow = std::make_unique<Bench::SlowDispatches>(slowMs);
            probe = std::make_unique<FrameProbe>(window->view()->quickWindow(), slow.get());
            probe->start(&before);
            peak = std::make_unique<PeakPss>();
        });
        QTimer::singleShot(5000 + PhaseMs, &app, [&] {
            probe->start(&during);
            crowdStartS = slow ? slow->seconds() : 0;
            cpuAtCrowd = processorSeconds();
            for (const auto& process : crowdProcesses)
                process->write("go\n");
        });
    });
    // The crowd's processes start before the sign-in and wait for the word: forking this process during the
    // measurement held its GUI thread up to 200 ms (the bench's own work, not the program's).
    for (int first = 0; first < crowdProcessCount; ++first) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A crowd's process says when its share is done, and stays until the end.
        QObject::connect(process.get(), &QProcess::readyReadStandardOutput, &app, [&, process = process.get()] {
            if (!process->canReadLine() || process->property("done").toBool())
                return;
            process->setProperty("done", true);
            std::printf("%s", process->readAllStandardOutput().constData());
            if (++crowdsEnded < crowdProcessCount)
                return;
            cpuAfterCrowd = processorSeconds();
            crowdEndS = slow ? slow->seconds() : 0;
            probe->start(&after);
            QTimer::singleShot(PhaseMs, &app, [&] { QCoreApplication::quit(); });
        });
        QObject::connect(process.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &app,
            [process = process.get()] {
                if (process->property("done").toBool())
                    return;
                std::fprintf(stderr, "bench_xmpp_crowd: a crowd process ended before its share was done\n");
                QCoreApplication::exit(1);
            });
        process->start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--crowd"), QStringLiteral("--host"), server.host(), QStringLiteral("--port"),
                QString::number(server.port()), QStringLiteral("--ca"), server.caCertificateFile(),
                QStringLiteral("--target"), server.jid(QStringLiteral("bench")), QStringLiteral("--count"),
                QString::number(count), QStringLiteral("--spread"), QString::number(spreadMs),
                QStringLiteral("--first"), QString::number(first), QStringLiteral("--stride"),
                QString::number(crowdProcessCount)});
        crowdProcesses.push_back(std::move(process));
    }
    QTimer::singleShot(TimeoutMs, &app, [] { QCoreApplication::exit(2); });

    QML::LoginWindow* login = app.loginWindow();
    login->setConfigName(QStringLiteral("XMPP"));
    login->setIvqAddress(QStringLiteral("xmpp://%1:%2").arg(server.host()).arg(server.port()));
    login->setUsername(server.jid(QStringLiteral("bench")));
    login->setPassword(Password);
    login->onSigninClicked();
    const int result = app.exec();
    if (result != 0 || startKb < 0) {
        std::fprintf(stderr, "bench_xmpp_crowd: did not run to the end (%d)\n", result);
        return 1;
    }
    if (slow) {
        for (const auto* answers : {&before, &during, &after}) {
            for (const Answers::Long& answer : answers->slow) {
                std::printf("long answer ending at %7.2f s: %6.1f ms; over its %6.1f ms the GUI thread ran %5.1f ms, "
                            "waited for a processor %6.1f ms\n",
                    answer.atS, answer.ms, answer.stretchMs, answer.cpuMs, answer.waitMs);
                slow->printBusiest(answer.atS - answer.stretchMs / 1000, answer.atS, 4);
            }
        }
        std::printf("crowd from %.1f s to %.1f s\n", crowdStartS, crowdEndS);
        slow->print(0, 1e9);
    }
    peakKb = peak ? peak->stop() : 0;
    malloc_trim(0);
    const long endKb = Bench::processTreePss(server.processId()).programKb;
    const long endPrivateKb = Bench::selfPrivateKb();
    for (const auto& process : crowdProcesses) {
        QObject::disconnect(process.get(), nullptr, &app, nullptr);
        process->closeWriteChannel();
        process->waitForFinished(10000);
    }
    QML::PresenceRequestDialog* dialog = app.sessionScope() ? app.sessionScope()->presenceRequestDialog() : nullptr;
    const int shown = dialog && dialog->model() ? dialog->model()->rowCount() : -1;
    const auto largest = [](const Answers& answers) {
        return answers.ms.empty() ? -1.0 : *std::max_element(answers.ms.begin(), answers.ms.end());
    };
    const auto overBudget = [](const Answers& answers) {
        return std::count_if(answers.ms.begin(), answers.ms.end(), [](double ms) { return ms > 100; });
    };
    std::printf(
        "bench_xmpp_crowd: crowd=%d spread_ms=%d requests_shown=%d dialog_height=%d "
        "answer_before_ms median=%.1f p99=%.1f max=%.1f (n=%zu, %ld over 100) "
        "answer_during_ms median=%.1f p99=%.1f max=%.1f (n=%zu, %ld over 100) answer_after_ms median=%.1f "
        "p99=%.1f max=%.1f (n=%zu, %ld over 100) (budget 100) pss_start_mib=%.1f pss_peak_mib=%.1f pss_end_mib=%.1f "
        "end_minus_start_mib=%.1f (budget 20) private_start_mib=%.1f private_end_mib=%.1f "
        "private_end_minus_start_mib=%.1f "
        "program_cpu_during_s=%.1f crowd_processes=%d load_before=%.1f "
        "load_after=%.1f platform=%s\n",
        count, spreadMs, shown, dialog ? dialog->height() : -1, before.percentile(0.5), before.percentile(0.99),
        largest(before), before.ms.size(), long(overBudget(before)), during.percentile(0.5), during.percentile(0.99),
        largest(during), during.ms.size(), long(overBudget(during)), after.percentile(0.5), after.percentile(0.99),
        largest(after), after.ms.size(), long(overBudget(after)), startKb / 1024.0, peakKb / 1024.0, endKb / 1024.0,
        (endKb - startKb) / 1024.0, startPrivateKb / 1024.0, endPrivateKb / 1024.0,
        (endPrivateKb - startPrivateKb) / 1024.0, cpuAfterCrowd - cpuAtCrowd, crowdProcessCount, load, loadAverage(),
        qPrintable(QGuiApplication::platformName()));
    return 0;
}
