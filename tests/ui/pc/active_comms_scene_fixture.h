#pragma once

#include "application.h"
#include "application_steps.h"
#include "libqml/components/main_window.h"
#include "support/comms_sessions.h"
#include "support/qml_scene.h"
#include "support/ui_test_tuning.h"
#include "vorn/client.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include <memory>

// The signed-in main window of the program's own application object, 300 by 700, over a simulated
// service whose calls the tests ring in and connect (a call ringing in rings until a test ends it,
// however slow the machine), as the tests of its active communications share it: a test case signs
// in and signs out again, and the service's calls end with it.
class ActiveCommsSceneFixture : public QObject
{
protected:
    static QString user() { return QStringLiteral("ann@example.org"); }
    // A point on an active row's title.
    static QPointF titlePoint() { return QPointF(10, 8); }

    // For initTestCase.
    void startProgram() { ApplicationSteps::startOn(m_Service, fixture()); }

    // For init.
    void signIn()
    {
        Application* app = ApplicationSteps::app();
        ApplicationSteps::signIn(user(), QStringLiteral("pw1"));
        m_Window = app->mainWindow();
        m_Window->resize(300, 700);
        m_Window->show();
        m_Scene = std::make_unique<QmlScene>(m_Window.data());
        QTRY_COMPARE(app->session()->getRequestChannel()->pendingCount(), 0);
        m_Service.clearRequests();
    }

    // For cleanup.
    void signOut()
    {
        Application* app = ApplicationSteps::app();
        m_Scene.reset();
        TestTuning::setDragRunner(nullptr);
        if (app->session()) {
            app->client()->signout();
            QTRY_VERIFY(!app->session());
        }
        QTRY_VERIFY(!m_Window);
        for (const Vorn::Backend::CallRecord& call : calls().calls(user()))
            calls().endCall(user(), call.session);
    }

    // Ends the service's calls and waits until the list holds none and takes no room.
    void endCalls()
    {
        for (const Vorn::Backend::CallRecord& call : calls().calls(user()))
            calls().endCall(user(), call.session);
        QTRY_VERIFY(controller()->commsList().isEmpty());
        QTRY_COMPARE(item("activeComms")->height(), 0.0);
    }

    Vorn::Sim::CallsDomain& calls() { return m_Service.calls(); }
    Vorn::Controllers::CommsSessionController* controller() const
    {
        Application* app = ApplicationSteps::app();
        return app->session() ? app->session()->getCommsSessionController() : nullptr;
    }

    // A call from the contact's number rings in; its session once the list has it.
    Vorn::Controllers::CommunicationSession* ringIn(int contact)
    {
        return listedSession(controller(), calls().ringIn(user(), numbers().at(contact - 1)));
    }

    Vorn::Controllers::CommunicationSession* connectedCall(int contact)
    {
        using Vorn::MediaEngine::CallBasePtr;
        Vorn::Controllers::CommunicationSession* session = ringIn(contact);
        if (!session)
            return nullptr;
        calls().connectCall(user(), session->getId());
        const bool up = QTest::qWaitFor([session] { return session->callState() == CallBasePtr::InACall; });
        return up ? session : nullptr;
    }

    QQuickItem* item(const QString& name) const { return m_Scene->item(name); }
    QString headerText() const { return item("activeHeaderText")->property("text").toString(); }
    QString fieldText() const { return item("dialpadInput")->property("text").toString(); }
    void showDialpad() { m_Window->setActiveView(QStringLiteral("dialpadView")); }
    QList<Vorn::Backend::Request> requests(Vorn::Backend::Request::Kind kind) const { return m_Service.requests(kind); }

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
    std::unique_ptr<QmlScene> m_Scene;

private:
    // The contacts' work numbers, by id from 1.
    static QStringList numbers() { return {"+49305551", "+44161555", "+4940555", "+4989555"}; }

    static QByteArray fixture()
    {
        return R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "numbers": {"work": "+49305551"}},
                  {"id": 2, "firstName": "Alan", "lastName": "Turing", "numbers": {"work": "+44161555"},
                   "executive": true},
                  {"id": 3, "firstName": "Bea", "lastName": "Berg", "numbers": {"work": "+4940555"}},
                  {"id": 4, "firstName": "Cid", "lastName": "Cole", "numbers": {"work": "+4989555"}}],
     "calls": {"ringMs": 600000}}
  ]
})";
    }
};
