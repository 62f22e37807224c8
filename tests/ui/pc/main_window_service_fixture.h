#pragma once

#include "application.h"
#include "application_steps.h"
#include "libqml/components/main_window.h"
#include "vorn/client.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QPointer>
#include <QtTest>

// The account the main window's tests over a live service sign in to.
namespace ServiceScene {

inline const QString User = QStringLiteral("ann@example.org");

inline const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example", "presence": "available",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada@example.org",
                   "numbers": {"work": "+49 30 555"}},
                  {"id": 2, "firstName": "Alan", "lastName": "Turing", "numbers": {"work": "+44 161 555"}}],
     "history": [{"type": "chat", "address": "ada@example.org", "time": "2026-12-01T09:30:00Z"}],
     "callServices": {"doNotDisturb": {}, "hideNumber": {}},
     "directory": {"entries": [{"displayName": "Grace Hopper", "firstName": "Grace", "lastName": "Hopper",
                                "phone": "+1 555 0100"},
                               {"displayName": "Ada Byron", "firstName": "Ada", "lastName": "Byron"}]}}
  ]
})";

} // namespace ServiceScene

// The program over the simulated service loaded once with the account, as those tests share it:
// each test case signs in and out again, the service keeping what earlier cases changed.
class MainWindowServiceFixture : public QObject
{
protected:
    // For initTestCase.
    void startProgram() { ApplicationSteps::startOn(m_Service, ServiceScene::Fixture); }

    // For init.
    void signIn()
    {
        ApplicationSteps::signIn(ServiceScene::User, QStringLiteral("pw1"));
        m_Window = ApplicationSteps::app()->mainWindow();
        // What the session asks at start-up (the call settings) is answered first, so that the
        // request log's end is the test's own.
        QTRY_COMPARE(ApplicationSteps::app()->client()->getCurrentSession()->getRequestChannel()->pendingCount(), 0);
    }

    // For cleanup.
    void signOut()
    {
        Application* app = ApplicationSteps::app();
        if (app->session()) {
            app->client()->signout();
            QTRY_VERIFY(!app->session());
            QTRY_VERIFY(!app->client()->getCurrentSession());
        }
        QTRY_VERIFY(!m_Window);
    }

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
};
