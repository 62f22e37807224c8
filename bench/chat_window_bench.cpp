// Chat windows in the program's own application object, started from the installation directory and
// signed in to the simulated service, as a user keeps several open: the memory of the whole process
// tree (the program and the web engine's processes, PSS) signed in, with one chat window and with
// each further one, and after closing them all; the time from the click on Chat to the page showing
// its messages, for the first chat window and the later ones; and, in a chat with a long history, the
// time from choosing All History to the page showing it. Built twice: on the simulated service, and
// (bench_chat_window_xmpp) on the XMPP back end with a private Prosody whose archive holds the history.

#include "Models/Chat/message_model.h"
#include "application.h"
#include "bench_support.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/main_window.h"
#include "samples.h"
#include "vorn/actions/action.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/models/chat_model.h"
#include "wait_for.h"

#if defined(ZARN_BENCH_XMPP)
#include "support/private_prosody.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/xmpp/service.h"
#endif

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int DefaultMessages = 5000;
constexpr int TimeoutMs = 60000;
// The contact with the long history, then those whose chats open one after the other.
constexpr int Ada = 1;
const int ChatContacts[] = {2, 3, 4, 5, 6};
const char* const Names[] = {"Ada", "Ben", "Cleo", "Dan", "Eve", "Finn"};
// Messages earlier today with each of the others.
constexpr int ShortHistory = 20;
// How long memory must stay still before it is read: the web engine frees and the heaps settle.
constexpr int SettleMs = 1500;

#if defined(ZARN_BENCH_XMPP)
const char* const BenchName = "bench_chat_window_xmpp";
const char* const Domain = PrivateProsody::Domain;
const QString Password = QStringLiteral("bench-secret");
#else
const char* const BenchName = "bench_chat_window";
const char* const Domain = "example.net";
#endif

QString userOf(int contact)
{
    return QString::fromLatin1(Names[contact - 1]).toLower();
}

QString addressOf(int contact)
{
    return QStringLiteral("%1@%2").arg(userOf(contact), QLatin1String(Domain));
}

// The history: messages earlier today with each of the others, and the long one with Ada.
template <typename Add> void forEachHistoryMessage(int messages, Add add)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime start = now.addDays(-20);
    for (int i = 0; i < messages; ++i)
        add(Ada, i, start.addSecs(i * 300));
    for (int contact : ChatContacts) {
        for (int i = 0; i < ShortHistory; ++i)
            add(contact, i, now.addSecs(-60 * (ShortHistory - i)));
    }
}

QString historyText(int index)
{
    return QStringLiteral("History message %1, see http://example.com/%1 & <more>").arg(index);
}

#if !defined(ZARN_BENCH_XMPP)
QByteArray fixture(int messages)
{
    QJsonArray history;
    forEachHistoryMessage(messages, [&history](int contact, int index, const QDateTime& time) {
        history.append(QJsonObject {{"with", addressOf(contact)}, {"name", QString::fromLatin1(Names[contact - 1])},
            {"incoming", index % 3 != 0}, {"text", historyText(index)}, {"time", time.toString(Qt::ISODate)}});
    });
    QJsonArray contacts;
    for (int contact = 1; contact <= int(std::size(Names)); ++contact) {
        contacts.append(QJsonObject {{"id", contact}, {"firstName", QString::fromLatin1(Names[contact - 1])},
            {"lastName", "Berg"}, {"im", addressOf(contact)}, {"presence", "available"}});
    }
    const QJsonObject account {{"user", "bench@example.net"}, {"password", "bench"}, {"contacts", contacts},
        {"chat", QJsonObject {{"history", history}}}};
    return QJsonDocument(QJsonObject {{"format", 1}, {"accounts", QJsonArray {account}}}).toJson();
}

bool signIn(Bench::ProgramOnService& program, int messages)
{
    if (!program.start(fixture(messages), BenchName))
        return false;
    Bench::signIn(program.app());
    return true;
}
#else
// The user's server: an account for each, the others in the user's roster, the history in the
// user's archive.
bool prepareServer(PrivateProsody& server, int messages, QString* error)
{
    QList<PrivateProsody::RosterEntry> roster;
    if (!server.createAccount(QStringLiteral("bench"), Password, error))
        return false;
    for (int contact = 1; contact <= int(std::size(Names)); ++contact) {
        if (!server.createAccount(userOf(contact), Password, error))
            return false;
        roster.append({addressOf(contact), QString::fromLatin1(Names[contact - 1]) + QStringLiteral(" Berg"), {}});
    }
    const QString own = server.jid(QStringLiteral("bench"));
    QList<PrivateProsody::ArchivedMessage> archive;
    forEachHistoryMessage(messages, [&](int contact, int index, const QDateTime& time) {
        const bool incoming = index % 3 != 0;
        archive.append({incoming ? addressOf(contact) : own + QStringLiteral("/desk"),
            incoming ? own : addressOf(contact), historyText(index), time});
    });
    std::stable_sort(archive.begin(), archive.end(),
        [](const PrivateProsody::ArchivedMessage& a, const PrivateProsody::ArchivedMessage& b) {
            return a.time < b.time;
        });
    return server.writeRoster(QStringLiteral("bench"), roster, error)
        && server.writeArchive(QStringLiteral("bench"), archive, error) && server.start(error);
}

bool signIn(Bench::ProgramOnService& program, PrivateProsody& server, Vorn::Xmpp::Service& xmpp, int messages)
{
    QString error;
    if (!prepareServer(server, messages, &error)) {
        std::fprintf(stderr, "%s: no server: %s\n", BenchName, qPrintable(error));
        return false;
    }
    server.trustCaCertificate();
    // The simulated service stays the default; the login address chooses the XMPP back end.
    if (!program.start(R"({"format": 1, "accounts": []})", BenchName))
        return false;
    program.app().client()->setSchemeService(QStringLiteral("xmpp"), &xmpp);
    QML::LoginWindow* login = program.app().loginWindow();
    login->setUsername(server.jid(QStringLiteral("bench")));
    login->setPassword(Password);
    login->setIvqAddress(QStringLiteral("xmpp://%1:%2").arg(server.host()).arg(server.port()));
    login->onSigninClicked();
    return true;
}
#endif

// The contact's id in the session's list: the fixture's, or the one the roster was given.
int contactIdOf(Application& app, int contact)
{
#if defined(ZARN_BENCH_XMPP)
    const Vorn::Contacts::IContact* found
        = app.session() ? app.session()->contactsManager()->getContactByAddress(addressOf(contact)) : nullptr;
    return found ? found->getId() : -1;
#else
    Q_UNUSED(app)
    return contact;
#endif
}

QML::CommunicationsWindow* newChatWindow(const std::vector<QPointer<QML::CommunicationsWindow>>& known)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QML::CommunicationsWindow*>(widget);
        if (window && window->isVisible() && std::find(known.begin(), known.end(), window) == known.end())
            return window;
    }
    return nullptr;
}

Models::Chat::MessageModel* pageOf(QML::CommunicationsWindow* window)
{
    return window ? qobject_cast<Models::Chat::MessageModel*>(window->messageModel()) : nullptr;
}

// The most messages one of the session's chats holds: the long chat's, whose page shows only the
// newest of them.
int heldMessages(Application& app)
{
    Vorn::Controllers::CommsSessionController* comms
        = app.session() ? app.session()->getCommsSessionController() : nullptr;
    int most = 0;
    for (Vorn::Controllers::CommunicationSession* session :
        comms ? comms->commsList() : QList<Vorn::Controllers::CommunicationSession*>()) {
        if (Vorn::Controllers::ChatInterface* chat = session->getChatInterface())
            most = std::max(most, chat->getChatModel()->rowCount());
    }
    return most;
}

// Runs the event loop for a while: what the program does on its own after a step ends in that time.
void settle()
{
    QElapsedTimer timer;
    timer.start();
    Bench::waitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return timer.elapsed() >= SettleMs;
        },
        SettleMs * 2);
}

double mib(long kb)
{
    return kb / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
#if defined(ZARN_BENCH_XMPP)
    // Outlives the program's session, whose connection uses it to the end.
    Vorn::Xmpp::Service xmpp;
#endif
    Bench::ProgramOnService program(argc, argv,
        {QStringLiteral("messages"), QStringLiteral("Messages of the long chat's history."), DefaultMessages});
    Application& app = program.app();
    const int messages = program.count();
#if defined(ZARN_BENCH_XMPP)
    PrivateProsody server;
    if (!signIn(program, server, xmpp, messages))
        return 1;
    // The server is the benchmark's, not the program's.
    const qint64 serverPid = server.processId();
#else
    if (!signIn(program, messages))
        return 1;
    const qint64 serverPid = 0;
#endif
    if (!Bench::waitFor(
            [&] {
                return app.session() && app.mainWindow() && app.mainWindow()->isVisible() && contactIdOf(app, Ada) >= 0;
            },
            TimeoutMs)) {
        std::fprintf(stderr, "%s: the main window did not show\n", BenchName);
        return 1;
    }
    settle();
    const Bench::TreePss signedIn = Bench::processTreePssAside(serverPid);

    QObject owner;
    std::vector<QPointer<QML::CommunicationsWindow>> windows;
    // From the click on Chat to the new window shown, and to its page reporting its content loaded.
    std::vector<double> shownMs;
    auto openChat = [&](int contact) -> double {
        QElapsedTimer timer;
        timer.start();
        if (!Bench::triggerContactAction(
                app, *app.session(), contactIdOf(app, contact), Vorn::Actions::Action::Chat, &owner))
            return -1;
        QPointer<QML::CommunicationsWindow> window;
        const bool shown = Bench::waitFor(
            [&] {
                if (!window) {
                    window = newChatWindow(windows);
                    if (window)
                        shownMs.push_back(timer.nsecsElapsed() / 1e6);
                }
                Models::Chat::MessageModel* page = pageOf(window);
                return page && page->isPageLoaded();
            },
            TimeoutMs);
        if (!shown)
            return -1;
        const double ms = timer.nsecsElapsed() / 1e6;
        windows.push_back(window);
        return ms;
    };

    std::vector<double> openMs;
    std::vector<Bench::TreePss> open;
    for (int contact : ChatContacts) {
        const double ms = openChat(contact);
        if (ms < 0) {
            std::fprintf(stderr, "%s: the chat with %s did not show\n", BenchName, Names[contact - 1]);
            return 1;
        }
        openMs.push_back(ms);
        settle();
        open.push_back(Bench::processTreePssAside(serverPid));
    }
    const double firstMs = openMs.front();
    const double laterMs = Bench::percentile(std::vector<double>(openMs.begin() + 1, openMs.end()), 0.5);
    const double firstShownMs = shownMs.front();
    const double laterShownMs
        = Bench::percentile(std::vector<double>(shownMs.begin() + 1, shownMs.begin() + openMs.size()), 0.5);
    const long perFurtherKb = (open.back().totalKb() - open.front().totalKb()) / long(open.size() - 1);

    // The long chat: its window, then All History chosen in it.
    const double longChatMs = openChat(Ada);
    Models::Chat::MessageModel* longPage = longChatMs < 0 ? nullptr : pageOf(windows.back());
    if (!longPage) {
        std::fprintf(stderr, "%s: the chat with Ada did not show\n", BenchName);
        return 1;
    }
    settle();
    QElapsedTimer historyTimer;
    historyTimer.start();
    const int generation = longPage->pageGeneration();
    // When the content the page shows was made: the chat shows its own stored history at once and
    // the service's answer when it comes, each a new content; the page shows the last.
    double contentMs = -1;
    QObject::connect(longPage, &Models::Chat::MessageModel::htmlChanged, &owner,
        [&] { contentMs = historyTimer.nsecsElapsed() / 1e6; });
    longPage->updateMessagesFrom(Vorn::Models::ChatModel::All);
    // Shown once the page holds the newest message of the history: a content the chat shows before
    // the service answers does not count.
    const QString newest = QStringLiteral(">History message %1, ").arg(messages - 1);
    if (!Bench::waitFor(
            [&] {
                return longPage->pageGeneration() != generation && longPage->isPageLoaded()
                    && longPage->htmlContent().contains(newest);
            },
            TimeoutMs)) {
        std::fprintf(stderr, "%s: the history's newest message did not show\n", BenchName);
        return 1;
    }
    const double historyMs = historyTimer.nsecsElapsed() / 1e6;
    // Complete once the chat holds the whole history and the page shows its last content: a long
    // history may come in batches, newest first.
    if (!Bench::waitFor([&] { return heldMessages(app) >= messages && longPage->isPageLoaded(); }, TimeoutMs)) {
        std::fprintf(stderr, "%s: the whole history did not come\n", BenchName);
        return 1;
    }
    const double completeMs = historyTimer.nsecsElapsed() / 1e6;
    settle();
    const Bench::TreePss withHistory = Bench::processTreePssAside(serverPid);

    for (const QPointer<QML::CommunicationsWindow>& window : windows) {
        if (window)
            window->close();
    }
    // Closed windows go with their deferred deletion, which no event loop runs here.
    if (!Bench::waitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return std::none_of(windows.begin(), windows.end(), [](const auto& w) { return !w.isNull(); });
            },
            TimeoutMs)) {
        std::fprintf(stderr, "%s: a chat window did not close\n", BenchName);
        return 1;
    }
    settle();
    const Bench::TreePss closed = Bench::processTreePssAside(serverPid);

    std::printf("%s: history_messages=%d chat_windows=%d platform=%s\n", BenchName, messages,
        int(std::size(ChatContacts)), qPrintable(QGuiApplication::platformName()));
    auto figure = [](const Bench::TreePss& pss) {
        return QStringLiteral("%1 MiB (program %2, web engine %3)")
            .arg(mib(pss.totalKb()), 0, 'f', 1)
            .arg(mib(pss.programKb), 0, 'f', 1)
            .arg(mib(pss.childrenKb), 0, 'f', 1);
    };
    std::printf("  memory (PSS of the program and the web engine's processes):\n");
    std::printf("    signed in                 %s\n", qPrintable(figure(signedIn)));
    std::printf("    one chat window           %s\n", qPrintable(figure(open.front())));
    std::printf("    each further chat window  %.1f MiB\n", mib(perFurtherKb));
    std::printf("    %zu chat windows%*s%s\n", open.size(), 11, "", qPrintable(figure(open.back())));
    std::printf("    and All History in one    %s\n", qPrintable(figure(withHistory)));
    std::printf("    all closed                %s, %+.1f MiB against signed in\n", qPrintable(figure(closed)),
        mib(closed.totalKb() - signedIn.totalKb()));
    std::printf("  page shown after the click on Chat: first window %.1f ms, later windows %.1f ms (median of %zu); "
                "the window itself shown after %.1f ms and %.1f ms\n",
        firstMs, laterMs, openMs.size() - 1, firstShownMs, laterShownMs);
    std::printf("  history of %d messages: All History chosen to the page showing its newest %.1f ms; to the whole "
                "history held and shown %.1f ms, of which %.1f ms to the page's last content, the service's "
                "answers included (the chat's own window %.1f ms)\n",
        messages, historyMs, completeMs, contentMs, longChatMs);
    std::printf("  peak RSS of the program %.1f MiB\n", mib(Bench::peakRssKb()));
    return 0;
}
