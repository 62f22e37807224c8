#pragma once

#include "application_steps.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "support/private_kamailio.h"
#include "support/qml_scene.h"
#include "support/sip_peer_process.h"
#include "vorn/backend/plugin_service.h"
#include "vorn/client.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

// What the program's tests on one's own SIP server do alike: the application's SIP plugin with the
// test's network and sound, the SIP sign-in through the login window, a call from the dial pad.
namespace SipProgramSteps {

// Starts the private Kamailio with these users (name, password), then the program.
inline void startServerAndProgram(PrivateKamailio& server, const QList<QPair<QString, QString>>& users)
{
    for (const auto& user : users)
        QVERIFY(server.addUser(user.first, user.second));
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    ApplicationSteps::startQuietly();
}

// Signs out of what a test left signed in.
inline void finish()
{
    if (ApplicationSteps::app()->session())
        ApplicationSteps::signOut();
}

// The plugin the application would load for "sip", on the loopback address, playing files instead
// of sound devices, with extra options (short registrations and retry waits) the test chooses.
inline Vorn::Backend::PluginService* useSipPlugin(const QVariantMap& extra = {})
{
    auto* sip = new Vorn::Backend::PluginService(QStringLiteral("zarn_sip"),
        {QCoreApplication::applicationDirPath() + QStringLiteral("/plugins")}, ApplicationSteps::app()->client());
    QVariantMap options {
        {QStringLiteral("bindAddress"), QLatin1String(PrivateKamailio::Host)}, {QStringLiteral("mediaFiles"), true}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        options.insert(it.key(), it.value());
    sip->setOptions(options);
    ApplicationSteps::app()->client()->setSchemeService(QStringLiteral("sip"), sip);
    return sip;
}

// The login window with the SIP configuration and the private Kamailio's TCP address; Sign In.
inline void submitSipLogin(const PrivateKamailio& server, const QString& user, const QString& password)
{
    QML::LoginWindow* login = ApplicationSteps::app()->loginWindow();
    QVERIFY(login);
    login->setConfigName(QStringLiteral("SIP"));
    login->setIvqAddress(
        QStringLiteral("sip://localhost:%1;transport=tcp").arg(server.port(PrivateKamailio::Transport::Tcp)));
    ApplicationSteps::submitLogin(user, password);
}

// Types the number on the main window's dial pad and presses Return; the call's session once the
// session lists it as its only one, null when it does not.
inline QPointer<Vorn::Controllers::CommunicationSession> dial(QmlScene& scene, const QString& number, int timeout)
{
    QML::MainWindow* window = ApplicationSteps::app()->mainWindow();
    // The keys go to the main window, which a call's window may have taken the activation from.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    window->setActiveView(QStringLiteral("dialpadView"));
    if (!QTest::qWaitFor([&] { return scene.item(QStringLiteral("dialpad"))->isVisible(); }, timeout))
        return nullptr;
    // The number of a call before may still be there.
    scene.setProperty(QStringLiteral("dialpadInput"), "text", QString());
    scene.focus(QStringLiteral("dialpadInput"));
    scene.type(number);
    scene.key(Qt::Key_Return);
    Vorn::Controllers::CommsSessionController* controller
        = ApplicationSteps::app()->session()->getCommsSessionController();
    if (!QTest::qWaitFor([&] { return controller->commsList().size() == 1; }, timeout))
        return nullptr;
    return controller->commsList().first();
}

// Starts the peer as the user at the private Kamailio over TCP; false (with a warning) when it did not
// register.
inline bool startPeer(const PrivateKamailio& server, SipPeerProcess& peer, const QString& user, const QString& password)
{
    QString error;
    const bool started = peer.start(server.registrarUri(PrivateKamailio::Transport::Tcp), user, password,
        QLatin1String(PrivateKamailio::Domain), &error);
    if (!started)
        qWarning("%s", qPrintable(error));
    return started;
}

// Calls the number from the dial pad; its session, connected, with its window shown in window.
inline QPointer<Vorn::Controllers::CommunicationSession> connectedCall(
    QmlScene& scene, const QString& number, QPointer<QML::CommunicationsWindow>* window, int timeout)
{
    QPointer<Vorn::Controllers::CommunicationSession> session = dial(scene, number, timeout);
    if (!session
        || !QTest::qWaitFor(
            [&] { return session && session->callState() == int(Vorn::MediaEngine::CallBasePtr::Connected); }, timeout))
        return nullptr;
    if (!QTest::qWaitFor(
            [&] {
                *window = ApplicationSteps::app()->communicationsWindowManager()->getCommsWindow(session);
                return *window && (*window)->isVisible();
            },
            timeout))
        return nullptr;
    return session;
}

} // namespace SipProgramSteps
