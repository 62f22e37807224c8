// A call's life in the program's own application object over a live service: the user calls a
// contact, it rings, the other party answers, the user holds and resumes it, hands it on and
// ends it; a call from outside rings in, is answered from its popup and ended by the other side.
// At each step the communications window shows the call's state. Two calls made one conference
// with "Conference with" show both parties in the conference's window.
#include "Providers/factory.h"
#include "Utils/comms/communication_session_ui_helper.h"
#include "ann_two_contacts_fixture.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "libqml/components/communications/window_manager_call_helper.h"
#include "libqml/window/qml_view.h"
#include "participants_shown.h"
#include "support/comms_sessions.h"
#include "support/log_capture.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/client.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QApplication>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using ApplicationSteps::app;
using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

using AnnTwoContacts::Fixture;
using AnnTwoContacts::User;

// The state text the window gives its session's call (what its call pane shows).
QString stateText(const QML::CommunicationsWindow* window)
{
    const CommunicationSession* session = window ? window->getSession() : nullptr;
    if (!session || !window->sessionUiHelper())
        return QString();
    return window->sessionUiHelper()->getCallStateText(session->callState());
}

// What the footer shows of the call: its state, or the timer while the call is up.
QString footerText(const QML::CommunicationsWindow* window)
{
    auto* footer = window ? qobject_cast<QML::View*>(window->pane(QStringLiteral("Footer"))) : nullptr;
    QQuickItem* root = footer ? footer->rootObject() : nullptr;
    QObject* info = root ? root->findChild<QObject*>(QStringLiteral("callInfoText")) : nullptr;
    return info ? info->property("text").toString() : QString();
}

} // namespace

class TestCallLife : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void placedCallFromRingToEnd();
    void incomingCallEndedByTheOtherSide();
    void conferenceShowsBothParties();

private:
    Vorn::Sim::CallsDomain& calls() { return m_Service.calls(); }
    Vorn::Controllers::CommsSessionController* controller() const
    {
        return app()->session()->getCommsSessionController();
    }
    CommunicationSession* waitForSession(int id);
    // Waits until the window shows the text.
    bool shows(const QML::CommunicationsWindow* window, const QString& text);
    bool showsRunningCall(const QML::CommunicationsWindow* window);

    Vorn::Sim::Service m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
};

void TestCallLife::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
    // Windows of calls show as soon as they are made.
    m_Config = SimFixtures::config(QStringLiteral("t"), QMap<int, QString> {{81, "true"}, {85, "true"}, {74, "true"}});
    app()->signin(User, QStringLiteral("pw1"), m_Config.get(), QString());
    QTRY_VERIFY(app()->mainWindow());
}

void TestCallLife::cleanup()
{
    for (const Vorn::Backend::CallRecord& call : calls().calls(User))
        calls().endCall(User, call.session);
    QTRY_VERIFY(controller()->commsList().isEmpty());
    m_Service.clearRequests();
}

CommunicationSession* TestCallLife::waitForSession(int id)
{
    return sessionOfCall(controller(), id);
}

bool TestCallLife::shows(const QML::CommunicationsWindow* window, const QString& text)
{
    return QTest::qWaitFor([&] { return stateText(window) == text && footerText(window) == text; });
}

bool TestCallLife::showsRunningCall(const QML::CommunicationsWindow* window)
{
    static const QRegularExpression timer(QStringLiteral("^\\d\\d:\\d\\d$"));
    return QTest::qWaitFor([&] {
        return stateText(window) == QLatin1String("Call Active") && timer.match(footerText(window)).hasMatch();
    });
}

void TestCallLife::placedCallFromRingToEnd()
{
    // The user calls Ada, as the contact list's Call does.
    std::unique_ptr<Vorn::Actions::Provider> actions(app()->factory()->createActionsProvider(nullptr, false));
    actions->setAcceptedActions({Vorn::Actions::Action::Call}, false);
    actions->setActionSource(app()->session()->contactsManager()->getContact(1));
    QVERIFY(actions->trigger(Vorn::Actions::Action::Call));
    QTRY_COMPARE(m_Service.requests(Request::StartCall).size(), 1);
    CommunicationSession* session = waitForSession(0);
    QVERIFY(session);
    QPointer<QML::CommunicationsWindow> window = app()->communicationsWindowManager()->getCommsWindow(session);
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(window->windowTitle().contains(QStringLiteral("Ada Lovelace")));
    QVERIFY(shows(window, QStringLiteral("Calling")));

    // Ada answers.
    QVERIFY(calls().connectCall(User, session->getId()));
    QTRY_COMPARE(session->callState(), int(CallBasePtr::Connected));
    QVERIFY(showsRunningCall(window));

    // The user holds the call, then takes it back.
    session->getCall()->hold();
    QTRY_COMPARE(m_Service.requests(Request::HoldCall).size(), 1);
    QTRY_COMPARE(session->callState(), int(CallBasePtr::Held));
    QVERIFY(shows(window, QStringLiteral("On Hold")));
    session->getCall()->resume();
    QTRY_COMPARE(session->callState(), int(CallBasePtr::Connected));
    QVERIFY(showsRunningCall(window));

    // The user hands the call to Bea's number: one request naming the call and the number.
    session->transferCall(QStringLiteral("+4940555"));
    QTRY_COMPARE(m_Service.requests(Request::TransferCall).size(), 1);
    QCOMPARE(m_Service.requests(Request::TransferCall).first().payload.value(QStringLiteral("session")).toInt(),
        session->getId());

    // The user hangs up: the call and its window go.
    if (controller()->commsList().contains(session)) {
        session->getCall()->close();
        QTRY_VERIFY(!m_Service.requests(Request::EndCall).isEmpty());
    }
    QTRY_VERIFY(!controller()->commsList().contains(session));
    QTRY_VERIFY(!window || !window->isVisible());
}

void TestCallLife::incomingCallEndedByTheOtherSide()
{
    Utils::WindowManagerCallHelper* helper = app()->communicationsWindowManager()->getCallHelper();
    QSignalSpy ringing(helper, &Utils::WindowManagerCallHelper::playingIncomingCallAlert);
    QSignalSpy stopped(helper, &Utils::WindowManagerCallHelper::stoppingIncomingCallAlert);
    CommunicationSession* session = waitForSession(calls().ringIn(User, QStringLiteral("+49305551")));
    QVERIFY(session);
    QCOMPARE(ringing.size(), 1);
    QML::CommunicationsWindow* window = app()->communicationsWindowManager()->getCommsWindow(session);
    QVERIFY(window);
    // The popup announces the call; the window waits for the answer.
    QVERIFY(!window->isVisible());
    QPointer<QML::CommunicationNotification> popup;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QML::CommunicationNotification*>(widget); found && found->session() == session)
            popup = found;
    QVERIFY(popup);
    QQuickItem* header = SceneItems::named(popup->rootObject(), QStringLiteral("headerText"));
    QVERIFY(header);
    QTRY_COMPARE(header->property("text").toString(), QStringLiteral("Ada Lovelace"));

    // Answered from the popup: the service hears it, the ringer stops and the window shows the call.
    QQuickItem* audio = SceneItems::named(popup->rootObject(), QStringLiteral("answerAudio"));
    QVERIFY(audio && audio->isVisible());
    QTest::mouseClick(popup.data(), Qt::LeftButton, Qt::NoModifier,
        audio->mapToScene(QPointF(audio->width() / 2, audio->height() / 2)).toPoint());
    QTRY_COMPARE(m_Service.requests(Request::AnswerCall).size(), 1);
    QTRY_VERIFY(!popup);
    QTRY_COMPARE(session->callState(), int(CallBasePtr::Connected));
    QTRY_VERIFY(stopped.size() >= 1);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(showsRunningCall(window));

    // Ada hangs up.
    QPointer<QML::CommunicationsWindow> guarded(window);
    QVERIFY(calls().endCall(User, session->getId()));
    QTRY_VERIFY(!controller()->commsList().contains(session));
    QTRY_VERIFY(!guarded || !guarded->isVisible());
}

// Ada's call and Bea's are made one conference from Ada's window ("Conference with", Bea): the
// conference's window lists both beside the user, and the merge logs no failed connection.
void TestCallLife::conferenceShowsBothParties()
{
    CommunicationSession* ada = waitForSession(calls().ringIn(User, QStringLiteral("+49305551")));
    QVERIFY(ada);
    QVERIFY(calls().connectCall(User, ada->getId()));
    CommunicationSession* bea = waitForSession(calls().ringIn(User, QStringLiteral("+4940555")));
    QVERIFY(bea);
    QVERIFY(calls().connectCall(User, bea->getId()));
    QTRY_COMPARE(ada->callState(), int(CallBasePtr::Connected));
    QTRY_COMPARE(bea->callState(), int(CallBasePtr::Connected));
    QPointer<QML::CommunicationsWindow> window = app()->communicationsWindowManager()->getCommsWindow(ada);
    QVERIFY(window);
    window->showAndActivate();
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(shownParticipants(window), QStringList());

    LogCapture log;
    QWidget parent;
    QAction* withBea = nullptr;
    for (QAction* action : window->menuActions()->createTargetMenus(
             &parent, ada, Utils::Actions::CommunicationsWindowMenuActions::ActionAddParticipants, false)) {
        if (action->text() == QLatin1String("Bea Berg"))
            withBea = action;
    }
    QVERIFY(withBea);
    withBea->trigger();
    QTRY_COMPARE(m_Service.requests(Request::MergeCalls).size(), 1);
    QTRY_VERIFY(ada->isGroup());
    // Both parties, and the user.
    QTRY_COMPARE(shownParticipants(window), (QStringList {"Ada Lovelace", "Ann Example", "Bea Berg"}));
    QCOMPARE(window->windowTitle(), QStringLiteral("Group Communications"));
    QVERIFY2(log.messages().filter(QStringLiteral("_check___")).isEmpty(), qPrintable(log.messages().join('\n')));

    // Bea leaves: Ada alone is listed.
    QVERIFY(calls().participantLeaves(User, ada->getId(), QStringLiteral("+4940555")));
    QTRY_COMPARE(shownParticipants(window), (QStringList {"Ada Lovelace", "Ann Example"}));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestCallLife>(argc, argv);
}

#include "tst_call_life.moc"
