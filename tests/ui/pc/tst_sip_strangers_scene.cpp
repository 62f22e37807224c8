// The whole program signed in to one's own SIP server while a scripted party calls it: a call that
// rings in and is cancelled takes its popup and its row of the active communications away at once,
// also when many ring in and are cancelled in turn; requests the program does not carry (a chat
// message) are refused and the next call still rings.
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/main_window.h"
#include "sip_program_steps.h"
#include "support/message_window_test_answer.h"
#include "support/private_kamailio.h"
#include "support/sip_sender.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/sessions/session_manager_base.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

namespace {

using ApplicationSteps::app;

// Milliseconds, for the steps that wait on the server or on the program's start; the leaving of a
// cancelled call mostly gets the shorter limit below.
constexpr int Timeout = 20000;
// Well within the half minute a call that is not cancelled rings for, on a loaded machine.
constexpr int GoesAtOnce = 10000;
const QString Alice = QStringLiteral("alice");
const QString AlicePassword = QStringLiteral("alice-secret");
const QString Caller = QStringLiteral("2002");
const QString CallerPassword = QStringLiteral("peer-secret");

// Walks the application's top-level widgets anew at each call, so a QTRY macro around it sees
// popups come and go. A hidden popup is not counted, even if its object still exists.
QList<QML::CommunicationNotification*> popups()
{
    QList<QML::CommunicationNotification*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* popup = qobject_cast<QML::CommunicationNotification*>(widget); popup && popup->isVisible())
            found.append(popup);
    }
    return found;
}

// Dereferences the session unchecked, so it may be used only once initTestCase has signed in.
Vorn::Controllers::CommsSessionController* controller()
{
    return app()->session()->getCommsSessionController();
}

} // namespace

// All the tests share one server and one sign-in, made in initTestCase. Each therefore has to
// leave the list of communications empty: the next one waits for exactly one entry and takes the
// first as its own call.
class TestSipStrangersScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void cancelledCallsLeaveAtOnce_data();
    void cancelledCallsLeaveAtOnce();
    void chatMessageIsRefused();

private:
    void sendAsCaller(SipSender& caller) const;

    PrivateKamailio m_Server;
};

// The server comes first, then the plugin's setup, then the login that uses both. A failure here
// makes Qt Test skip the test functions, which could not work without a session.
void TestSipStrangersScene::initTestCase()
{
    SipProgramSteps::startServerAndProgram(m_Server, {{Alice, AlicePassword}, {Caller, CallerPassword}});
    SipProgramSteps::useSipPlugin();
    Dialogs::MessageWindowTestAnswer noBoxes;
    SipProgramSteps::submitSipLogin(m_Server, Alice, AlicePassword);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), Timeout);
    // The main window alone does not prove that the server can route a call to Alice, so this also
    // waits until it holds a contact for her.
    QTRY_VERIFY_WITH_TIMEOUT(!m_Server.contactOf(Alice).isEmpty(), Timeout);
}

void TestSipStrangersScene::cleanupTestCase()
{
    SipProgramSteps::finish();
}

// Qt Test runs this after each data row too, so a failing row prints the log before the next one
// starts.
void TestSipStrangersScene::cleanup()
{
    m_Server.printLogIfFailed();
}

void TestSipStrangersScene::sendAsCaller(SipSender& caller) const
{
    caller.setAccount(Caller, CallerPassword, QLatin1String(PrivateKamailio::Domain));
    caller.setTarget(QLatin1String(PrivateKamailio::Host), quint16(m_Server.port(PrivateKamailio::Transport::Udp)));
}

void TestSipStrangersScene::cancelledCallsLeaveAtOnce_data()
{
    QTest::addColumn<int>("calls");
    QTest::addColumn<bool>("together");
    QTest::newRow("one") << 1 << false;
    QTest::newRow("three in turn") << 3 << false;
    QTest::newRow("ten at once") << 10 << true;
}

void TestSipStrangersScene::cancelledCallsLeaveAtOnce()
{
    QFETCH(int, calls);
    QFETCH(bool, together);
    SipSender caller {QLatin1String(PrivateKamailio::Host)};
    sendAsCaller(caller);
    if (together) {
        // One rings (the others are turned away busy while it does); each is cancelled.
        QList<QByteArray> sent;
        for (int i = 0; i < calls; ++i)
            sent.append(caller.send("INVITE", m_Server.addressOf(Alice).toUtf8(), {}, "application/sdp", caller.sdp()));
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->commsList().isEmpty(), Timeout);
        // SIP lets a caller cancel an invitation only after some response to it has come, so every
        // call gets one before the first cancel goes out.
        for (const QByteArray& call : sent)
            QVERIFY(caller.answered(call, Timeout));
        // Popups are compared with the calls listed, not with the calls sent: of ten invitations,
        // those turned away get no popup.
        const int ringing = controller()->commsList().size();
        QTRY_COMPARE_WITH_TIMEOUT(popups().size(), ringing, Timeout);
        for (const QByteArray& call : sent)
            caller.cancel(call);
        QTRY_VERIFY_WITH_TIMEOUT(popups().isEmpty(), GoesAtOnce);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->commsList().isEmpty(), GoesAtOnce);
        QTRY_COMPARE_WITH_TIMEOUT(app()->mainWindow()->activeCommsModel()->rowCount(), 0, GoesAtOnce);
        return;
    }
    // Each pass begins with an empty list, as the one before waited for that; "three in turn" thus
    // shows three separate popups, not one that stayed.
    for (int i = 0; i < calls; ++i) {
        const QByteArray call
            = caller.send("INVITE", m_Server.addressOf(Alice).toUtf8(), {}, "application/sdp", caller.sdp());
        // It rings: a popup and a row.
        QTRY_VERIFY_WITH_TIMEOUT(controller()->commsList().size() == 1, Timeout);
        QPointer<Vorn::Controllers::CommunicationSession> session = controller()->commsList().first();
        QTRY_VERIFY_WITH_TIMEOUT(popups().size() == 1, Timeout);
        QPointer<QML::CommunicationNotification> popup = popups().first();
        QCOMPARE(popup->session(), session.data());

        caller.cancel(call);
        // A cancelled invitation still gets its own final response, 487 (Request Terminated),
        // apart from the answer to the cancel.
        const std::optional<SipSender::Message> answer = caller.finalResponse(call, Timeout);
        QVERIFY(answer);
        QCOMPARE(answer->status, 487);
        // The QPointer turns null only when the popup is destroyed, so hiding it would not be
        // enough here, unlike in the check through popups().
        QTRY_VERIFY_WITH_TIMEOUT(!popup, GoesAtOnce);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->commsList().isEmpty(), GoesAtOnce);
        QTRY_COMPARE_WITH_TIMEOUT(app()->mainWindow()->activeCommsModel()->rowCount(), 0, GoesAtOnce);
    }
}

void TestSipStrangersScene::chatMessageIsRefused()
{
    SipSender caller {QLatin1String(PrivateKamailio::Host)};
    sendAsCaller(caller);
    const QByteArray message = caller.send("MESSAGE", m_Server.addressOf(Alice).toUtf8(), {}, "text/plain", "hello");
    const std::optional<SipSender::Message> refused = caller.finalResponse(message, Timeout);
    QVERIFY(refused);
    // 405 is SIP's "Method Not Allowed".
    QCOMPARE(refused->status, 405);

    // The program is there and the next call rings.
    const QByteArray call
        = caller.send("INVITE", m_Server.addressOf(Alice).toUtf8(), {}, "application/sdp", caller.sdp());
    QTRY_VERIFY_WITH_TIMEOUT(controller()->commsList().size() == 1, Timeout);
    caller.cancel(call);
    // Waiting here keeps this call from being left over in the shared session.
    QTRY_VERIFY_WITH_TIMEOUT(controller()->commsList().isEmpty(), Timeout);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipStrangersScene>(argc, argv);
}

#include "tst_sip_strangers_scene.moc"
