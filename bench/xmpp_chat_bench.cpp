// A chat message's way through the user's own XMPP server to the chat page: the program's own
// application object, signed in to a private Prosody over the XMPP back end with a chat window
// open; another user (a plain XMPP client) sends one message at a time. Each is timed from its
// arrival at the program's XMPP client (budget: 50 ms) and from the send, through the server's hop
// on loopback, to the page's DOM holding it. The page tells that itself, with the time by its own
// clock (its title follows the number of messages it holds), so that nothing asks it again and again
// meanwhile and the way of the title back to the program is not counted; that way is reported
// apart. The way is cut into the program's part (arrival to the fragment handed to the page), the
// hand-over into the page's process (to the page's function starting), the page's function, and
// the page's work at its next frames (keeping to the end of the conversation).

#include "Models/Chat/message_model.h"
#include "bench_support.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "libqml/window/qml_view.h"
#include "samples.h"
#include "support/private_prosody.h"
#include "support/xmpp_peer.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/xmpp/service.h"
#include "wait_for.h"

#include <QDomElement>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTimer>
#include <QXmppClient.h>
#include <QXmppClientExtension.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int DefaultMessages = 50;
constexpr int TimeoutMs = 120000;
const QString Password = QStringLiteral("bench-secret");

bool waitFor(const std::function<bool()>& done)
{
    return Bench::waitFor(done, TimeoutMs);
}

// Wall-clock time in milliseconds, the clock the page's own times are read in.
double wallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Tells when the client has read a chat message, before anything of the program handles it.
class ArrivalMark : public QXmppClientExtension
{
public:
    explicit ArrivalMark(const std::function<void()>& arrived)
        : m_Arrived(arrived)
    {
    }

    bool handleStanza(const QDomElement& stanza) override
    {
        if (stanza.tagName() == QLatin1String("message") && !stanza.firstChildElement(QStringLiteral("body")).isNull())
            m_Arrived();
        return false;
    }

private:
    std::function<void()> m_Arrived;
};

// The XMPP back end, its connections' clients marking each chat message's arrival.
class WatchedService : public Vorn::Xmpp::Service
{
public:
    std::function<void()> messageArrived;

    Vorn::Xmpp::Connection* connectTo(const QString& address, QObject* parent) override
    {
        Vorn::Xmpp::Connection* connection = Vorn::Xmpp::Service::connectTo(address, parent);
        connection->xmppClient()->insertExtension(0, new ArrivalMark([this] {
            if (messageArrived)
                messageArrived();
        }));
        return connection;
    }
};

// The chat page among the items under item (loaders make items no child of another).
QDeclarativeWebView2* findPage(QQuickItem* item)
{
    auto* page = qobject_cast<QDeclarativeWebView2*>(item);
    if (page && page->objectName() == QLatin1String("chatPage"))
        return page;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QDeclarativeWebView2* found = findPage(child))
            return found;
    }
    return nullptr;
}

// The page of the visible chat window, once it has loaded.
QDeclarativeWebView2* loadedPage()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QML::CommunicationsWindow*>(widget);
        auto* model = window ? qobject_cast<Models::Chat::MessageModel*>(window->messageModel()) : nullptr;
        // The chat pane is a view of its own.
        auto* pane = window ? qobject_cast<QQuickWidget*>(window->pane(QStringLiteral("ChatWidget"))) : nullptr;
        if (!pane || !window->isVisible() || !model || !model->isPageLoaded() || !pane->rootObject())
            continue;
        if (QDeclarativeWebView2* page = findPage(pane->rootObject()))
            return page;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // Outlives the program's session, whose connection uses it to the end.
    WatchedService xmpp;
    Bench::ProgramOnService program(
        argc, argv, {QStringLiteral("messages"), QStringLiteral("Messages sent one at a time."), DefaultMessages});
    Application& app = program.app();
    const int messages = std::max(1, program.count());
    // The simulated service stays the default; the login address chooses the XMPP back end.
    if (!program.start(R"({"format": 1, "accounts": []})", "bench_xmpp_chat"))
        return 1;
    PrivateProsody server;
    QString error;
    // Ada is a contact: a stranger's messages are limited per minute.
    const QList<PrivateXmppServer::RosterEntry> contacts {
        {server.jid(QStringLiteral("ada")), QStringLiteral("Ada"), {}}};
    if (!server.createAccount(QStringLiteral("bench"), Password, &error)
        || !server.createAccount(QStringLiteral("ada"), Password, &error)
        || !server.writeRoster(QStringLiteral("bench"), contacts, &error) || !server.start(&error)) {
        std::fprintf(stderr, "bench_xmpp_chat: no server: %s\n", qPrintable(error));
        return 1;
    }
    server.trustCaCertificate();
    app.client()->setSchemeService(QStringLiteral("xmpp"), &xmpp);
    XmppPeer ada;
    if (!ada.signIn(server, QStringLiteral("ada"), Password, &error)) {
        std::fprintf(stderr, "bench_xmpp_chat: the other user cannot sign in: %s\n", qPrintable(error));
        return 1;
    }
    const QString benchJid = server.jid(QStringLiteral("bench"));
    const QString adaJid = server.jid(QStringLiteral("ada"));

    // Once signed in, the user starts a chat with ada.
    QObject::connect(
        app.client(), &Vorn::Client::sessionOpened, &app, [&adaJid](Vorn::Sessions::SessionManagerBase& opened) {
            Vorn::Contacts::IContact* contact = opened.contactsManager()->getContactByAddress(adaJid);
            if (!contact) {
                contact = opened.contactsManager()->createContact(-1);
                contact->setParent(&opened);
                contact->setTemporary(true);
                contact->setJid(adaJid);
            }
            opened.getCommsSessionController()->createChat({contact}, false);
        });
    QML::LoginWindow* login = app.loginWindow();
    login->setUsername(benchJid);
    login->setPassword(Password);
    login->setIvqAddress(QStringLiteral("xmpp://%1:%2").arg(server.host()).arg(server.port()));
    login->onSigninClicked();
    QDeclarativeWebView2* page = nullptr;
    if (!waitFor([&page] { return (page = loadedPage()) != nullptr; })) {
        std::fprintf(stderr, "bench_xmpp_chat: no chat page\n");
        return 1;
    }

    // The page's clock against the program's: the page's time must fall between the program's
    // asking and its hearing the answer. The worst miss is reported (0: the clocks agree).
    double clockMissMs = 0;
    for (int probe = 0; probe < 5; ++probe) {
        const double asked = wallMs();
        page->evaluateJavaScript(QStringLiteral("document.title = 'clock:%1:' + (performance.timeOrigin + "
                                                "performance.now()).toFixed(3);")
                                     .arg(probe));
        const QString answer = QStringLiteral("clock:%1:").arg(probe);
        if (!waitFor([&] { return page->title().startsWith(answer); })) {
            std::fprintf(stderr, "bench_xmpp_chat: the page does not tell its clock\n");
            return 1;
        }
        const double heard = wallMs();
        const double pageTime = page->title().mid(answer.size()).toDouble();
        clockMissMs = std::max({clockMissMs, asked - pageTime, pageTime - heard});
    }
    // The page sets its title whenever the number of messages it holds changes: "shown:" that
    // number, when its DOM took the last one, when its addMessage began and how long it ran, and
    // the longest of its frame callbacks so far (wall-clock milliseconds, by the page's clock).
    page->evaluateJavaScript(QStringLiteral(
        "(function() {"
        "  var now = function() { return performance.timeOrigin + performance.now(); };"
        "  var began = 0, ran = 0, frameMax = 0;"
        "  var add = window.addMessage;"
        "  window.addMessage = function(html, prepend) {"
        "    began = now(); var result = add(html, prepend); ran = now() - began; return result;"
        "  };"
        "  var frame = window.requestAnimationFrame.bind(window);"
        "  window.requestAnimationFrame = function(callback) {"
        "    return frame(function(time) {"
        "      var start = performance.now(); callback(time);"
        "      frameMax = Math.max(frameMax, performance.now() - start);"
        "    });"
        "  };"
        "  var count = function() {"
        "    return document.querySelectorAll('#messagelist .local_content, #messagelist .remote_content').length;"
        "  };"
        "  var told = -1;"
        "  var tell = function() {"
        "    var shown = count();"
        "    if (shown === told) return;"
        "    told = shown;"
        "    document.title = ['shown', shown, now().toFixed(3), began.toFixed(3), ran.toFixed(3),"
        "                      frameMax.toFixed(3)].join(':');"
        "  };"
        "  new MutationObserver(tell).observe(document.getElementById('messagelist'), {childList: true, subtree: "
        "true});"
        "  tell();"
        "})();"));
    const QString shownPrefix = QStringLiteral("shown:");
    // A field of the page's title: 1 the count, 2 DOM, 3 addMessage began, 4 its run, 5 longest frame.
    const auto told = [page, &shownPrefix](int field) -> double {
        const QString title = page->title();
        return title.startsWith(shownPrefix) ? title.section(QLatin1Char(':'), field, field).toDouble() : -1;
    };
    const auto shownNow = [&told]() { return int(told(1)); };
    if (!waitFor([&] { return shownNow() >= 0; })) {
        std::fprintf(stderr, "bench_xmpp_chat: the page does not tell what it shows\n");
        return 1;
    }
    const int before = shownNow();
    // Wall-clock times of the message awaited now: its arrival, the fragment handed to the page,
    // the program hearing the page's title.
    double arrivedMs = -1;
    double handedMs = -1;
    double heardMs = -1;
    int awaited = 0;
    xmpp.messageArrived = [&] {
        if (arrivedMs < 0)
            arrivedMs = wallMs();
    };
    Models::Chat::MessageModel* model = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QML::CommunicationsWindow*>(widget);
        if (window && window->isVisible())
            model = qobject_cast<Models::Chat::MessageModel*>(window->messageModel());
    }
    if (!model) {
        std::fprintf(stderr, "bench_xmpp_chat: no chat model\n");
        return 1;
    }
    QObject::connect(model, &Models::Chat::MessageModel::entryAdded, &app, [&] {
        if (handedMs < 0)
            handedMs = wallMs();
    });
    QObject::connect(page, &QDeclarativeWebView2::titleChanged, &app, [&] {
        if (heardMs < 0 && shownNow() >= awaited)
            heardMs = wallMs();
    });
    std::vector<double> fromSend;
    std::vector<double> fromArrival;
    std::vector<double> heard;
    std::vector<double> programPart;
    std::vector<double> handOver;
    std::vector<double> pageRun;
    std::vector<double> wayBack;
    for (int i = 0; i < messages; ++i) {
        arrivedMs = -1;
        handedMs = -1;
        heardMs = -1;
        awaited = before + i + 1;
        const double sentMs = wallMs();
        ada.sendChat(benchJid, QStringLiteral("Round trip %1 through the server").arg(i + 1));
        if (!waitFor([&] { return heardMs >= 0 && arrivedMs >= 0 && handedMs >= 0; })) {
            std::fprintf(
                stderr, "bench_xmpp_chat: message %d never reached the page (%d shown)\n", i + 1, shownNow() - before);
            return 1;
        }
        const double shownMs = told(2);
        fromSend.push_back(shownMs - sentMs);
        fromArrival.push_back(shownMs - arrivedMs);
        heard.push_back(heardMs - arrivedMs);
        programPart.push_back(handedMs - arrivedMs);
        handOver.push_back(told(3) - handedMs);
        pageRun.push_back(told(4));
        wayBack.push_back(heardMs - shownMs);
    }
    std::printf("bench_xmpp_chat: messages=%d arrival_to_page_median_ms=%.1f arrival_to_page_p90_ms=%.1f "
                "arrival_to_page_max_ms=%.1f (budget 50) send_to_page_median_ms=%.1f send_to_page_max_ms=%.1f "
                "platform=%s\n",
        messages, Bench::percentile(fromArrival, 0.5), Bench::percentile(fromArrival, 0.9),
        Bench::percentile(fromArrival, 1.0), Bench::percentile(fromSend, 0.5), Bench::percentile(fromSend, 1.0),
        qPrintable(QGuiApplication::platformName()));
    std::printf("bench_xmpp_chat: page_clock_miss_ms=%.2f program_part_max_ms=%.1f hand_over_median_ms=%.1f "
                "hand_over_max_ms=%.1f page_function_median_ms=%.2f page_function_max_ms=%.1f "
                "page_frame_max_ms=%.1f way_back_max_ms=%.1f arrival_to_program_hearing_median_ms=%.1f "
                "arrival_to_program_hearing_max_ms=%.1f\n",
        clockMissMs, Bench::percentile(programPart, 1.0), Bench::percentile(handOver, 0.5),
        Bench::percentile(handOver, 1.0), Bench::percentile(pageRun, 0.5), Bench::percentile(pageRun, 1.0), told(5),
        Bench::percentile(wayBack, 1.0), Bench::percentile(heard, 0.5), Bench::percentile(heard, 1.0));
    server.distrustCaCertificate();
    return 0;
}
