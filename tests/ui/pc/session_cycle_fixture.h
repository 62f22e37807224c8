/*
 * Brings the program up to its sign-in form, puts a simulated service behind its client and
 * returns it to the signed-out state between cases. start() runs once, before the first case.
 * signIn() only submits the form, so a case waits for the outcome itself. afterCase() ends a
 * session that is still there and then empties the service's request record.
 */
#pragma once

#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "application.h"
#include "application_steps.h"
#include "libqml/components/login_window.h"
#include "libqml/window/qml_view.h"
#include "support/message_window_test_answer.h"
#include "vorn/client.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QQuickItem>
#include <QtTest>

namespace SessionCycle {

// User and Password must equal the values spelled out again in Fixture.
inline const QString User = QStringLiteral("ann@example.org");
inline const QString Password = QStringLiteral("pw1");

inline const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example"}
  ]
})";

// The sign-in form's state.
inline QString formState()
{
    QQuickItem* root = ApplicationSteps::app()->loginWindow()->view()->rootObject();
    return root ? root->property("state").toString() : QString();
}

} // namespace SessionCycle

// The program started on the simulated service with Ann's account, as both session cycle tests share
// it; a case that leaves the session signed in is signed out after it.
class SessionCycleFixture : public QObject
{
protected:
    // For initTestCase.
    void start()
    {
        using namespace SessionCycle;
        using ApplicationSteps::app;
        // Has to exist before initialize(), so that a message box raised during start-up is
        // noticed.
        Dialogs::MessageWindowTestAnswer noBoxes;
        QVERIFY(app()->initialize());
        QVERIFY(noBoxes.shown().isEmpty());
        QVERIFY(app()->loginWindow());
        QVERIFY(app()->loginWindow()->isVisible());
        QCOMPARE(formState(), QStringLiteral("signin"));

        QVERIFY(m_Service.loadJson(Fixture));
        // The client gets a pointer to a member, so the fixture must outlive the client's use of
        // it.
        app()->client()->setService(&m_Service);
    }

    // For cleanup.
    void afterCase()
    {
        using ApplicationSteps::app;
        if (app()->session()) {
            app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
            waitSignedOut();
        }
        // Comes after the sign-out, so its requests don't show up in the next case.
        m_Service.clearRequests();
    }

    void signIn(const QString& password = SessionCycle::Password)
    {
        ApplicationSteps::submitLogin(SessionCycle::User, password);
    }

    void waitSignedOut()
    {
        using ApplicationSteps::app;
        // The application's session and the client's are waited for separately; both must be gone
        // before another sign-in.
        QTRY_VERIFY(!app()->session());
        QTRY_VERIFY(!app()->client()->getCurrentSession());
    }

    Vorn::Sim::Service m_Service;
};
