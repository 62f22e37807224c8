// An incoming call in the program's own application object over a live service: its popup names
// the caller and the ringer is asked to play; the popup answers or declines the call; a second
// call while the user is in a call asks before the first goes on hold; callers' names that carry
// markup, script, right-to-left marks or great length stay plain text; a call nobody answers stops
// ringing after the service's ring time and is a missed call, and signing out ends a ringing call
// and takes its popup away.
#include "Utils/sounds/sounds_player.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/window_manager_call_helper.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/history_pane.h"
#include "support/comms_sessions.h"
#include "support/message_window_test_answer.h"
#include "support/recording_media_backend.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/client.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using ApplicationSteps::app;
using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;
using Popup = QML::CommunicationNotification;

namespace {

// The account the tests run as. cleanup ends calls for it alone, so a test that signs in as
// someone else has to sign this account back in before it returns.
const QString User = QStringLiteral("ann@example.org");
const int PlainText = 0; // QtQuick's Text.PlainText

// Both accounts know +49305551 as Ada Lovelace, but only Bo's sets a ring time, 1500 ms; Ann's
// calls keep the service's own. Ann must stay first, because withHostileContacts edits the account
// at index 0.
const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "numbers": {"work": "+49305551"}},
                  {"id": 2, "firstName": "Bea", "lastName": "Berg", "numbers": {"work": "+4940555"}}],
     "calls": {}},
    {"user": "bo@example.org", "password": "pw2", "displayName": "Bo Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "numbers": {"work": "+49305551"}}],
     "calls": {"ringMs": 1500}}
  ]
})";

// Callers in the list whose names hold markup, script, a right-to-left mark or great length.
const QList<QPair<QString, QString>> Hostile = {
    {QStringLiteral("+4989001"), QStringLiteral("<b>Boss</b><img src=\"http://evil.example/x.png\">")},
    {QStringLiteral("+4989002"), QStringLiteral("<script>alert(1)</script>")},
    {QStringLiteral("+4989003"), QStringLiteral("\u202Egnp.exe Ann")},
    {QStringLiteral("+4989004"), QString(3000, QLatin1Char('M'))},
};

// The fixture with the Hostile callers added to Ann's contacts, built in code so that JSON
// escaping of quotes, marks and the 3000-letter name is left to Qt.
QByteArray withHostileContacts()
{
    QJsonObject fixture = QJsonDocument::fromJson(Fixture).object();
    QJsonArray accounts = fixture.value(QLatin1String("accounts")).toArray();
    QJsonObject account = accounts.at(0).toObject();
    QJsonArray contacts = account.value(QLatin1String("contacts")).toArray();
    // Ann's own contacts have ids 1 and 2; the four added callers take 10 to 13, so no id repeats.
    int id = 10;
    for (const auto& caller : Hostile) {
        contacts.append(QJsonObject {{QStringLiteral("id"), id++}, {QStringLiteral("name"), caller.second},
            {QStringLiteral("numbers"), QJsonObject {{QStringLiteral("work"), caller.first}}}});
    }
    // Qt's JSON getters return copies, so each changed level is written back into the one around
    // it, from the inside out. Leaving out a step would return the fixture unchanged.
    account.insert(QLatin1String("contacts"), contacts);
    accounts.replace(0, account);
    fixture.insert(QLatin1String("accounts"), accounts);
    return QJsonDocument(fixture).toJson();
}

} // namespace

// The tests share one service, one application and, but for the last test, one sign-in. cleanup
// therefore has to bring calls, popups and recorded requests back to nothing between them.
class TestIncomingCall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void popupRingsAndAnswers();
    void declineEndsTheCall();
    void secondCallWhileInACallAsksFirst();
    void hostileNamesStayPlain_data();
    void hostileNamesStayPlain();
    void unansweredCallsStopRingingAndAreMissed();

private:
    Vorn::Sim::CallsDomain& calls() { return m_Service.calls(); }
    // Looked up at each use instead of kept, since signing out ends the session it belongs to. It
    // needs a signed-in user: after a sign-out there is no session to ask.
    Vorn::Controllers::CommsSessionController* controller() const
    {
        return app()->session()->getCommsSessionController();
    }
    Utils::WindowManagerCallHelper* helper() const { return app()->communicationsWindowManager()->getCallHelper(); }
    CommunicationSession* waitForSession(int id);
    Popup* popupOf(const CommunicationSession* session) const;
    void click(Popup* popup, const QString& name);

    // The speaker the ringer plays on.
    RecordingMediaBackend m_Device;
    Vorn::Sim::Service m_Service;
    // Owned here and lent as a raw pointer to every sign-in, so it has to outlive each session
    // started with it.
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
};

void TestIncomingCall::initTestCase()
{
    // The accounts have to be on the service before anyone signs in. Loading the hostile callers
    // here lets every row of hostileNamesStayPlain ring within the same sign-in.
    ApplicationSteps::startOn(m_Service, withHostileContacts());
    m_Config = SimFixtures::config(QStringLiteral("t"), QMap<int, QString> {{85, "true"}});
    app()->signin(User, QStringLiteral("pw1"), m_Config.get(), QString());
    QTRY_VERIFY(app()->mainWindow());
}

void TestIncomingCall::cleanup()
{
    // Some tests leave calls up on purpose: popupRingsAndAnswers one,
    // secondCallWhileInACallAsksFirst two.
    for (const Vorn::Backend::CallRecord& call : calls().calls(User))
        calls().endCall(User, call.session);
    // The client learns of the ended calls a little later. Without these waits the next test could
    // find an old session or popup.
    QTRY_VERIFY(controller()->commsList().isEmpty());
    QTRY_VERIFY(!popupOf(nullptr));
    // Cleared last, so that requests sent while the calls end are not counted by the next test,
    // which may expect exactly one.
    m_Service.clearRequests();
}

// Turns the call id that ringIn returns into the client's session for that call. Callers check the
// result for null before they use it.
CommunicationSession* TestIncomingCall::waitForSession(int id)
{
    return sessionOfCall(controller(), id);
}

// The open call popup of the session, or of any session for null.
Popup* TestIncomingCall::popupOf(const CommunicationSession* session) const
{
    // Each popup is a top-level widget of its own, so it is looked for among the application's
    // windows and not under the main window. A hidden popup that is not yet deleted does not count
    // as open.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* popup = qobject_cast<Popup*>(widget);
        if (popup && popup->isVisible() && (!session || popup->session() == session))
            return popup;
    }
    return nullptr;
}

// Sends a real mouse click through the popup's widget, so the button's own QML handling runs. A
// failed check returns from this helper only: the test is marked as failed, but its caller goes
// on.
void TestIncomingCall::click(Popup* popup, const QString& name)
{
    QQuickItem* button = SceneItems::named(popup->rootObject(), name);
    QVERIFY2(button && button->isVisible(), qPrintable(name));
    // The button's centre in scene coordinates: an unscaled button of 40 by 20 whose corner is at
    // (100, 200) in the scene is clicked at (120, 210).
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier,
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
}

void TestIncomingCall::popupRingsAndAnswers()
{
    // The spy is attached before the call rings, or the signal could be missed.
    QSignalSpy ringing(helper(), &Utils::WindowManagerCallHelper::playingIncomingCallAlert);
    CommunicationSession* session = waitForSession(calls().ringIn(User, QStringLiteral("+49305551")));
    QVERIFY(session);
    QTRY_VERIFY(popupOf(session));
    // A QPointer turns null when its object is deleted, so the later wait on it proves that the
    // popup is gone and not merely hidden.
    QPointer<Popup> popup = popupOf(session);
    QQuickItem* header = SceneItems::named(popup->rootObject(), QStringLiteral("headerText"));
    QTRY_COMPARE(header->property("text").toString(), QStringLiteral("Ada Lovelace"));
    // The number shows beside the state when the name is not the number.
    QCOMPARE(SceneItems::named(popup->rootObject(), QStringLiteral("secondText"))->property("text").toString(),
        QStringLiteral("+49305551 - Incoming call"));
    // The ringer was asked to play, once, in a loop.
    QCOMPARE(ringing.size(), 1);
    QTRY_VERIFY(!m_Device.plays.isEmpty());
    // A copy, because the path is needed again after the answer to check that the same sound has
    // stopped.
    const RecordingMediaBackend::Play ring = m_Device.plays.last();
    QVERIFY(ring.loop);
    QVERIFY(!ring.path.isEmpty());
    QCOMPARE(ring.path, helper()->ringer()->file());
    QCOMPARE(m_Device.playing(ring.path), 1);

    click(popup, QStringLiteral("answerAudio"));
    QTRY_COMPARE(m_Service.requests(Request::AnswerCall).size(), 1);
    // The session's id is the service's call id, so this shows that the request names the call
    // that was clicked.
    QCOMPARE(m_Service.requests(Request::AnswerCall).first().payload.value(QStringLiteral("session")).toInt(),
        session->getId());
    QTRY_VERIFY(!popup);
    QTRY_COMPARE(session->callState(), int(CallBasePtr::Connected));
    QCOMPARE(m_Device.playing(ring.path), 0);
    QVERIFY(app()->communicationsWindowManager()->getCommsWindow(session));
}

void TestIncomingCall::declineEndsTheCall()
{
    CommunicationSession* session = waitForSession(calls().ringIn(User, QStringLiteral("+4940555")));
    QVERIFY(session);
    QTRY_VERIFY(popupOf(session));
    QPointer<Popup> popup = popupOf(session);
    click(popup, QStringLiteral("answerDecline"));
    QTRY_COMPARE(m_Service.requests(Request::EndCall).size(), 1);
    // Checked only after the EndCall request has arrived, so an answer sent ahead of it would show
    // here.
    QVERIFY(m_Service.requests(Request::AnswerCall).isEmpty());
    QTRY_VERIFY(!popup);
    // Only the pointer's value is compared, so this holds even if the session has already been
    // deleted.
    QTRY_VERIFY(!controller()->commsList().contains(session));
    QCOMPARE(m_Device.playing(helper()->ringer()->file()), 0);
}

void TestIncomingCall::secondCallWhileInACallAsksFirst()
{
    CommunicationSession* first = waitForSession(calls().ringIn(User, QStringLiteral("+49305551")));
    QVERIFY(first);
    // Connected from the service's side, so the first call needs no click and sends no answer
    // request of its own.
    QVERIFY(calls().connectCall(User, first->getId()));
    QTRY_COMPARE(first->callState(), int(CallBasePtr::Connected));

    Dialogs::MessageWindowTestAnswer answers;
    // The reply is set up before the click that brings up the question.
    answers.press(QDialogButtonBox::Yes);
    QSignalSpy ringing(helper(), &Utils::WindowManagerCallHelper::playingIncomingCallAlert);
    CommunicationSession* second = waitForSession(calls().ringIn(User, QStringLiteral("+4940555")));
    QVERIFY(second);
    QTRY_VERIFY(popupOf(second));
    QCOMPARE(ringing.size(), 1);
    // From here on, only requests that follow the click are counted.
    m_Service.clearRequests();

    click(popupOf(second), QStringLiteral("answerAudio"));
    // The user is asked first; Yes answers the second call.
    QTRY_COMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).title, QStringLiteral("Confirm Call"));
    QCOMPARE(answers.shown().at(0).text, QStringLiteral("Answering a call will put ongoing call on hold. Continue?"));
    QTRY_COMPARE(m_Service.requests(Request::AnswerCall).size(), 1);
    QCOMPARE(m_Service.requests(Request::AnswerCall).first().payload.value(QStringLiteral("session")).toInt(),
        second->getId());
    QTRY_COMPARE(second->callState(), int(CallBasePtr::Connected));
}

void TestIncomingCall::hostileNamesStayPlain_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");

    // Names pair with Hostile by position: a caller added there needs a name here, since the loop
    // runs to the size of Hostile.
    const char* rows[] = {"markup", "script", "right to left", "very long"};
    for (int i = 0; i < Hostile.size(); ++i)
        QTest::newRow(rows[i]) << Hostile.at(i).first << Hostile.at(i).second;
}

void TestIncomingCall::hostileNamesStayPlain()
{
    QFETCH(QString, number);
    QFETCH(QString, name);

    CommunicationSession* session = waitForSession(calls().ringIn(User, number));
    QVERIFY(session);
    QTRY_VERIFY(popupOf(session));
    Popup* popup = popupOf(session);
    QQuickItem* header = SceneItems::named(popup->rootObject(), QStringLiteral("headerText"));
    QTRY_COMPARE(header->property("text").toString(), name);
    // The text property gives back the string as it was set whatever the format, so the comparison
    // above cannot tell whether markup would be rendered. The format can.
    QCOMPARE(header->property("textFormat").toInt(), PlainText);
    // The width stays at 350 even for the name of 3000 letters.
    QCOMPARE(popup->rootObject()->width(), 350.0);
    QCOMPARE(session->getCall()->getDisplayName(), name);
}

// Bo's service rings for a second and a half. A call nobody answers stops ringing then: its popup
// and ringer go, and it is a missed call in the history. A call still ringing when Bo signs out
// ends with the sign-out, popup and all, and rings no more at the next sign-in, a missed call too.
void TestIncomingCall::unansweredCallsStopRingingAndAreMissed()
{
    const QString bo = QStringLiteral("bo@example.org");
    ApplicationSteps::signOut();
    ApplicationSteps::signInWith(m_Config.get(), bo, QStringLiteral("pw2"));
    Vorn::Models::Timeline* timeline = app()->mainWindow()->historyPane()->timeline();
    // Bo's fixture has no history, so the list loads empty and the row counts below come from this
    // test's calls alone: 1, then 2.
    timeline->fetchCallLogs();
    QTRY_VERIFY(timeline->callLogsFetched());

    QSignalSpy stopped(helper(), &Utils::WindowManagerCallHelper::stoppingIncomingCallAlert);
    // Held weakly because the session is deleted when the ringing ends, which is what the wait
    // below watches for.
    QPointer<CommunicationSession> session = waitForSession(calls().ringIn(bo, QStringLiteral("+49305551")));
    QVERIFY(session);
    QTRY_VERIFY(popupOf(session));
    QPointer<Popup> popup = popupOf(session);
    QTRY_VERIFY(!m_Device.plays.isEmpty());
    const QString ring = helper()->ringer()->file();
    QTRY_COMPARE(m_Device.playing(ring), 1);
    // The ring time is 1.5 seconds; ten seconds leave room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!session, 10000);
    QTRY_VERIFY(!popup);
    QVERIFY(stopped.size() >= 1);
    QCOMPARE(m_Device.playing(ring), 0);
    QTRY_COMPARE(timeline->rowCount(), 1);
    QCOMPARE(timeline->entryAt(0)->getUserName(), QStringLiteral("Ada Lovelace"));
    QCOMPARE(timeline->missedCallsCount(), 1);

    // Ringing at the sign-out.
    session = waitForSession(calls().ringIn(bo, QStringLiteral("+49305551")));
    QVERIFY(session);
    QTRY_VERIFY(popupOf(session));
    popup = popupOf(session);
    ApplicationSteps::signOut();
    QTRY_VERIFY(!popup);
    QVERIFY(calls().calls(bo).isEmpty());
    QCOMPARE(m_Device.playing(ring), 0);
    ApplicationSteps::signInWith(m_Config.get(), bo, QStringLiteral("pw2"));
    // Fetched again, since the earlier timeline belonged to the main window of the session just
    // ended.
    timeline = app()->mainWindow()->historyPane()->timeline();
    timeline->fetchCallLogs();
    // The new session reads both calls back from the service: the one that rang out and the one
    // cut off by the sign-out.
    QTRY_COMPARE(timeline->rowCount(), 2);
    QCOMPARE(timeline->missedCallsCount(), 2);
    QVERIFY(controller()->commsList().isEmpty());
    QVERIFY(!popupOf(nullptr));

    // Ann has to be signed in again before cleanup runs, as it asks for the session's controller.
    ApplicationSteps::signOut();
    ApplicationSteps::signInWith(m_Config.get(), User, QStringLiteral("pw1"));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestIncomingCall>(argc, argv);
}

#include "tst_incoming_call.moc"
