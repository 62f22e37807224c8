// A chat message's way through the user's own XMPP server to the chat page: the program's own
// application object, signed in to a private Prosody over the XMPP back end with a chat window
// open; another user (a plain XMPP client) sends one message at a time. Each is timed from its
// arrival at the program's XMPP client (budget: 50 ms) and from the send, through the server's hop
// on loopback, to the page's DOM holding it: the page tells that itself (its title follows the
// number of messages it holds), so that nothing asks it again and again meanwhile.

#include "Models/Chat/message_model.h"
#include "bench_support.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "libqml/window/qml_view.h"
#include "support/private_prosody.h"
#include "support/xmpp_peer.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/xmpp/service.h"
#include "wait_for.h"

#include <QDomElement>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTimer>
#include <QXmppClient.h>
#include <QXmppClientExtension.h>

#include <algorithm>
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

double percentile(std::vector<double> values, double part)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(part * double(values.size()))));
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

    Vorn::Backend::Connection* connectTo(const QString& address, QObject* parent) override
    {
        Vorn::Backend::Connection* connection = Vorn::Xmpp::Service::connectTo(address, parent);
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

    // The page sets its title to the number of messages it holds whenever that changes.
    page->evaluateJavaScript(QStringLiteral(
        "(function() {"
        "  var count = function() {"
        "    return document.querySelectorAll('#messagelist .local_content, #messagelist .remote_content').length;"
        "  };"
        "  var told = -1;"
        "  var tell = function() { var now = count(); if (now !== told) { told = now; document.title = 'shown:' + now; "
        "} };"
        "  new MutationObserver(tell).observe(document.getElementById('messagelist'), {childList: true, subtree: "
        "true});"
        "  tell();"
        "})();"));
    const QString shownPrefix = QStringLiteral("shown:");
    const auto shownNow = [page, &shownPrefix]() -> int {
        const QString title = page->title();
        return title.startsWith(shownPrefix) ? title.mid(shownPrefix.size()).toInt() : -1;
    };
    if (!waitFor([&] { return shownNow() >= 0; })) {
        std::fprintf(stderr, "bench_xmpp_chat: the page does not tell what it shows\n");
        return 1;
    }
    const int before = shownNow();
    QElapsedTimer clock;
    clock.start();
    double arrivedMs = -1;
    double shownMs = -1;
    int awaited = 0;
    xmpp.messageArrived = [&] {
        if (arrivedMs < 0)
            arrivedMs = clock.nsecsElapsed() / 1e6;
    };
    QObject::connect(page, &QDeclarativeWebView2::titleChanged, &app, [&] {
        if (shownMs < 0 && shownNow() >= awaited)
            shownMs = clock.nsecsElapsed() / 1e6;
    });
    std::vector<double> fromSend;
    std::vector<double> fromArrival;
    for (int i = 0; i < messages; ++i) {
        arrivedMs = -1;
        shownMs = -1;
        awaited = before + i + 1;
        const double sentMs = clock.nsecsElapsed() / 1e6;
        ada.sendChat(benchJid, QStringLiteral("Round trip %1 through the server").arg(i + 1));
        if (!waitFor([&] { return shownMs >= 0 && arrivedMs >= 0; })) {
            std::fprintf(
                stderr, "bench_xmpp_chat: message %d never reached the page (%d shown)\n", i + 1, shownNow() - before);
            return 1;
        }
        fromSend.push_back(shownMs - sentMs);
        fromArrival.push_back(shownMs - arrivedMs);
    }
    std::printf("bench_xmpp_chat: messages=%d arrival_to_page_median_ms=%.1f arrival_to_page_p90_ms=%.1f "
                "arrival_to_page_max_ms=%.1f (budget 50) send_to_page_median_ms=%.1f send_to_page_max_ms=%.1f "
                "platform=%s\n",
        messages, percentile(fromArrival, 0.5), percentile(fromArrival, 0.9), percentile(fromArrival, 1.0),
        percentile(fromSend, 0.5), percentile(fromSend, 1.0), qPrintable(QGuiApplication::platformName()));
    server.distrustCaCertificate();
    return 0;
}
