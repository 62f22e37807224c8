// A chat message's round trip through the user's own XMPP server to the chat page: the program's own
// application object, signed in to a private Prosody over the XMPP back end with a chat window
// open; another user (a plain XMPP client) sends one message at a time, each timed from the send
// until the page answers that the message is in its DOM. The server's hop on loopback is part of
// it, and the page is asked again and again (each question one trip to the page's process), so the
// time is an upper bound of the time from the message's arrival to the page.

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

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTimer>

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
    Vorn::Xmpp::Service xmpp;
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

    // Each message from the send to the page's DOM, read back through the page's title: each
    // question is numbered, so that its answer is told apart from the one before.
    std::vector<double> times;
    int question = 0;
    const auto messagesOnPage = [page, &question]() -> int {
        const QString asked = QString::number(++question) + QLatin1Char(':');
        page->evaluateJavaScript(QStringLiteral("document.title = '%1' + String(document.querySelectorAll("
                                                "'#messagelist .local_content, #messagelist .remote_content').length);")
                                     .arg(asked));
        if (!waitFor([page, &asked] { return page->title().startsWith(asked); }))
            return -1;
        return page->title().mid(asked.size()).toInt();
    };
    QElapsedTimer timer;
    for (int i = 0; i < messages; ++i) {
        timer.start();
        ada.sendChat(benchJid, QStringLiteral("Round trip %1 through the server").arg(i + 1));
        int shownNow = 0;
        const bool shown = waitFor([&] { return (shownNow = messagesOnPage()) > i || shownNow < 0; }) && shownNow > i;
        if (!shown) {
            std::fprintf(stderr, "bench_xmpp_chat: message %d never reached the page (%d shown)\n", i + 1, shownNow);
            return 1;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("bench_xmpp_chat: messages=%d send_to_page_median_ms=%.1f send_to_page_p90_ms=%.1f "
                "send_to_page_max_ms=%.1f platform=%s\n",
        messages, percentile(times, 0.5), percentile(times, 0.9), percentile(times, 1.0),
        qPrintable(QGuiApplication::platformName()));
    server.distrustCaCertificate();
    return 0;
}
