// Sign-in to a private XMPP server whose account has a roster of many contacts, in the program's own
// application object started from the installation directory: the time from the server's roster
// answer to the main window listing the contacts (its first frame with them all in the list), and
// from the click on Sign In; result_ms is when the back end hands the sign-in result to the session.

#include "application.h"
#include "bench_support.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/window/qml_view.h"
#include "support/private_prosody.h"
#include "vorn/client.h"
#include "vorn/contacts/contacts.h"
#include "vorn/xmpp/service.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTimer>
#include <QXmppClient.h>
#include <QXmppRosterManager.h>

#include <cstdio>

namespace {

constexpr int DefaultContacts = 2000;
constexpr int Groups = 20;
constexpr int TimeoutMs = 120000;
const QString Password = QStringLiteral("bench-secret");

// The XMPP back end, telling when a connection's roster answer has arrived and when the connection
// hands the sign-in result to the session.
class WatchedService : public Vorn::Xmpp::Service
{
public:
    std::function<void()> rosterReceived;
    std::function<void()> signedIn;

    Vorn::Xmpp::Connection* connectTo(const QString& address, QObject* parent) override
    {
        Vorn::Xmpp::Connection* connection = Vorn::Xmpp::Service::connectTo(address, parent);
        auto* roster = connection->xmppClient()->findExtension<QXmppRosterManager>();
        QObject::connect(roster, &QXmppRosterManager::rosterReceived, connection, [this] {
            if (rosterReceived)
                rosterReceived();
        });
        // Before the session's own handler, which connects later.
        QObject::connect(connection, &Vorn::Backend::Connection::signedIn, connection, [this] {
            if (signedIn)
                signedIn();
        });
        return connection;
    }
};

bool prepareServer(PrivateProsody& server, int contacts)
{
    QString error;
    // Contacts of the server's own domain: their presence probes stay on the server.
    QList<PrivateProsody::RosterEntry> roster;
    roster.reserve(contacts);
    for (int i = 1; i <= contacts; ++i) {
        roster.append({QStringLiteral("user%1@localhost").arg(i), QStringLiteral("First%1 Last%1").arg(i),
            {QStringLiteral("Group %1").arg(i % Groups)}});
    }
    if (!server.createAccount(QStringLiteral("bench"), Password, &error)
        || !server.writeRoster(QStringLiteral("bench"), roster, &error) || !server.start(&error)) {
        std::fprintf(stderr, "bench_xmpp_signin: the server did not start: %s\n", qPrintable(error));
        return false;
    }
    server.trustCaCertificate();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Bench::PrivateHome home;
    SoftwareGraphics graphics;
    // Outlives the program's session, whose connection uses it to the end.
    WatchedService service;
    Application app(argc, argv);
    graphics.restoreEnvironment();
    QML::Style style;
    Dialogs::MessageWindowTestAnswer noBoxes;
    const int contacts = DefaultContacts;

    PrivateProsody server;
    if (!prepareServer(server, contacts))
        return 1;
    if (!app.initialize()) {
        std::fprintf(stderr, "bench_xmpp_signin: start-up failed\n");
        return 1;
    }
    app.client()->setSchemeService(QStringLiteral("xmpp"), &service);

    QElapsedTimer clock;
    double rosterMs = -1;
    double listedMs = -1;
    double resultMs = -1;
    service.rosterReceived = [&] { rosterMs = clock.nsecsElapsed() / 1e6; };
    service.signedIn = [&] { resultMs = clock.nsecsElapsed() / 1e6; };
    double openedMs = -1;
    QObject::connect(
        app.client(), &Vorn::Client::sessionOpened, &app, [&](Vorn::Sessions::SessionManagerBase& session) {
            openedMs = clock.nsecsElapsed() / 1e6;
            QML::MainWindow* window = app.mainWindow();
            if (!window)
                return;
            QObject::connect(window->view()->quickWindow(), &QQuickWindow::afterRendering, &app, [&] {
                Vorn::Contacts::Contacts* list = session.contactsManager().data();
                if (listedMs >= 0 || !list || list->getContacts().size() < contacts)
                    return;
                listedMs = clock.nsecsElapsed() / 1e6;
                QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
            });
        });
    QTimer::singleShot(TimeoutMs, &app, [] { QCoreApplication::exit(2); });

    QML::LoginWindow* login = app.loginWindow();
    login->setConfigName(QStringLiteral("XMPP"));
    login->setIvqAddress(QStringLiteral("xmpp://%1:%2").arg(server.host()).arg(server.port()));
    login->setUsername(server.jid(QStringLiteral("bench")));
    login->setPassword(Password);
    clock.start();
    login->onSigninClicked();
    const int result = app.exec();
    if (result != 0 || listedMs < 0 || rosterMs < 0) {
        std::fprintf(stderr, "bench_xmpp_signin: the main window did not list the roster\n");
        return 1;
    }
    std::printf("bench_xmpp_signin: contacts=%d roster_answer_ms=%.1f result_ms=%.1f signed_in_ms=%.1f listed_ms=%.1f "
                "roster_to_list_ms=%.1f "
                "(budget 1000) platform=%s\n",
        contacts, rosterMs, resultMs, openedMs, listedMs, listedMs - rosterMs,
        qPrintable(QGuiApplication::platformName()));
    return 0;
}
