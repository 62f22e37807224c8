// The call helper over a live service: the "Confirm Call" question of an answered call and of a
// new call, the platform's call errors and unanswered calls as message boxes (the caller's words
// stay plain text), the incoming popup that a second report does not open again, the ringer that
// stops when the call is answered elsewhere, and a video call whose pictures reach its window.
#include "Dialogs/message_window.h"
#include "Dialogs/message_window_test_answer.h"
#include "Providers/factory.h"
#include "Utils/sounds/sounds_player.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/video_call.h"
#include "libqml/components/communications/window_manager_call_helper.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "notification_manager.h"
#include "support/comms_window_rig.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/test_audio.h"
#include "vorn/actions/action.h"
#include "vorn/actions/action_data.h"
#include "vorn/actions/provider.h"
#include "vorn/backend/call_record.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/configuration/config_id.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/settings/settings.h"
#include "vorn/sim/communications_domain.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::Call;
using Vorn::MediaEngine::CallBasePtr;
using Vorn::MediaEngine::CallControllerBase;
using Answer = Dialogs::MessageWindowTestAnswer;

namespace {

const QString User = QStringLiteral("x@example.net");
const QString Hostile = QStringLiteral("<b>Boss</b><script>alert(1)</script>\u202Eevil");
// The same set apart from the sentence it goes into: its override cannot reach the rest.
const QString Isolated = QChar(0x2068) + Hostile + QChar(0x2069);

} // namespace

class TestWindowManagerCallHelper;
using Answering = std::function<void(Answer&)>;
using Raising = std::function<void(TestWindowManagerCallHelper*)>;

Q_DECLARE_METATYPE(Answering)
Q_DECLARE_METATYPE(Raising)

class TestWindowManagerCallHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void confirmingTheSameCallAnswersItsBox();
    void anotherCallDoesNotAnswerTheFirstBox();
    void rejectedConfirmationEndsTheCall();
    void newCallConfirmation_data();
    void newCallConfirmation();
    void errorBoxes_data();
    void errorBoxes();
    void refusedCommunicationsNameTheParty_data();
    void refusedCommunicationsNameTheParty();
    void missingAudioDeviceShowsOneBox();
    void audioDeviceBoxStaysAboveTheCallWindow();
    void secondReportOpensNoSecondPopup();
    void executiveCallPopupNamesTheExecutive_data();
    void executiveCallPopupNamesTheExecutive();
    void callAnsweredElsewhereStopsTheRinger();
    void acceptedAudioCallWithoutItsWindowIsReported_data();
    void acceptedAudioCallWithoutItsWindowIsReported();
    void ringBackPlaysUntilAnswered();
    void videoCallDrawsIntoItsWindow();
    void servicePicturesDrawIntoTheCallsWindow();

private:
    // A configuration by id when one is given.
    void signIn(const QMap<int, QString>& config = {});
    CommunicationSession* ringIn(const QString& number);
    // The user's Call from Phone to Ada, refused by the service with that error.
    void callFromPhoneRefused(Vorn::Backend::RequestError::Code refusal);
    // The session of the call the service reports with that id, once it has its call.
    CommunicationSession* sessionOfCall(int id);
    CallControllerBase* calls() const { return m_Rig->sim.session->getCallController(); }
    Utils::WindowManagerCallHelper* helper() const { return m_Rig->manager->getCallHelper(); }

    QML::Style m_Style;
    // The speaker the ringer and the ring-back play on.
    TestAudio m_Audio;
    std::unique_ptr<CommsWindowRig> m_Rig;
};

void TestWindowManagerCallHelper::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    QML::registerQmlTypes();
}

void TestWindowManagerCallHelper::cleanup()
{
    // Boxes left open by a test go; each deletes itself when closed.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<Dialogs::MessageWindow*>(widget))
            widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_Rig.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWindowManagerCallHelper::signIn(const QMap<int, QString>& config)
{
    m_Rig = std::make_unique<CommsWindowRig>();
    QVERIFY(m_Rig->signInWired(
        SimFixtures::oneAccount(SimFixtures::json(
            "'contacts': [{'id': 1, 'firstName': 'Ada', 'lastName': 'Lovelace', 'numbers': {'work': '+49305551'}},"
            "  {'id': 2, 'name': 'Ben', 'numbers': {'work': '+4930486'}},"
            "  {'id': 3, 'firstName': 'Fay', 'lastName': 'Vance', 'im': 'fay@example.net',"
            "   'numbers': {'work': '+49 (30) 5550-106', 'extension': '106', 'mobile': '+49 170 555 1006'}}],"
            "'calls': {'noAnswerMs': 100, 'parties': [{'address': '+4930486', 'answer': 'busy'},"
            "  {'address': '+4930603', 'answer': 'refuse', 'afterMs': 50},"
            "  {'address': '+49 (30) 5550-106', 'answer': 'refuse', 'afterMs': 50},"
            "  {'address': '+4930480', 'answer': 'never'}]}")),
        config));
}

CommunicationSession* TestWindowManagerCallHelper::ringIn(const QString& number)
{
    return sessionOfCall(m_Rig->sim.service->calls().ringIn(User, number));
}

void TestWindowManagerCallHelper::callFromPhoneRefused(Vorn::Backend::RequestError::Code refusal)
{
    QVERIFY(m_Rig->sim.service->communications().setDeskPhoneRefusal(User, refusal));
    Vorn::Controllers::CommsSessionController* controller = m_Rig->sim.session->getCommsSessionController();
    Vorn::Contacts::IContact* ada = m_Rig->sim.session->contactsManager()->getContact(1);
    QVERIFY(ada);
    QSignalSpy failed(controller, &Vorn::Controllers::CommsSessionController::communicationFailed);
    Vorn::Actions::ActionData call(Vorn::Actions::Action::CallFromPhone);
    controller->actionTriggered(call, *ada);
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(m_Rig->sim.service->requests(Request::StartCall).last().payload.value(QStringLiteral("media")).toString(),
        QStringLiteral("deskphone"));
}

CommunicationSession* TestWindowManagerCallHelper::sessionOfCall(int id)
{
    Vorn::Controllers::CommsSessionController* controller = m_Rig->sim.session->getCommsSessionController();
    CommunicationSession* found = nullptr;
    (void)QTest::qWaitFor([&] {
        for (CommunicationSession* session : controller->commsList())
            if (session->getId() == id && session->getCall())
                found = session;
        return found != nullptr;
    });
    return found;
}

void TestWindowManagerCallHelper::confirmingTheSameCallAnswersItsBox()
{
    signIn();
    Answer answers;
    CommunicationSession* ongoing = ringIn(QStringLiteral("+4930111"));
    CommunicationSession* next = ringIn(QStringLiteral("+4930222"));
    QVERIFY(ongoing && next);
    QVERIFY(m_Rig->popups->findCommsNotification(next, 0));
    m_Rig->sim.service->clearRequests();

    emit calls()->confirmIncomingCall(Call(next->getCall()), Call(ongoing->getCall()));
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).title, QStringLiteral("Confirm Call"));
    QCOMPARE(answers.shown().at(0).text, QStringLiteral("Answering a call will put ongoing call on hold. Continue?"));
    QCOMPARE(answers.shown().at(0).buttons, QDialogButtonBox::Yes | QDialogButtonBox::No);
    QVERIFY(!answers.shown().at(0).neverAskAgainShown);
    QCOMPARE(answers.shown().at(0).modality, Qt::NonModal);
    // Answering closes the call's popup.
    QTRY_VERIFY(!m_Rig->popups->findCommsNotification(next, 0));
    QPointer<Dialogs::MessageWindow> box = helper()->pendingConfirmation();
    QVERIFY(box);

    // The same call asked again: its box is answered Yes from here, and no second box opens.
    emit calls()->confirmIncomingCall(Call(next->getCall()), Call(ongoing->getCall()));
    QCOMPARE(answers.shown().size(), 1);
    QTRY_VERIFY(!box);
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::AnswerCall).size(), 1);
    QCOMPARE(m_Rig->sim.service->requests(Request::AnswerCall).first().payload.value(QStringLiteral("session")).toInt(),
        next->getId());
}

void TestWindowManagerCallHelper::anotherCallDoesNotAnswerTheFirstBox()
{
    signIn();
    Answer answers;
    CommunicationSession* ongoing = ringIn(QStringLiteral("+4930111"));
    CommunicationSession* first = ringIn(QStringLiteral("+4930222"));
    CommunicationSession* second = ringIn(QStringLiteral("+4930333"));
    QVERIFY(ongoing && first && second);
    m_Rig->sim.service->clearRequests();

    emit calls()->confirmIncomingCall(Call(first->getCall()), Call(ongoing->getCall()));
    QPointer<Dialogs::MessageWindow> firstBox = helper()->pendingConfirmation();
    QVERIFY(firstBox);
    emit calls()->confirmIncomingCall(Call(second->getCall()), Call(ongoing->getCall()));

    // The second call asks the user on its own; the first one's question stays open, unanswered.
    QCOMPARE(answers.shown().size(), 2);
    QTest::qWait(50);
    QVERIFY(firstBox);
    QVERIFY(firstBox->isVisible());
    QVERIFY(helper()->pendingConfirmation() != firstBox);
    QVERIFY(m_Rig->sim.service->requests(Request::AnswerCall).isEmpty());
    QVERIFY(m_Rig->sim.service->requests(Request::EndCall).isEmpty());
}

void TestWindowManagerCallHelper::rejectedConfirmationEndsTheCall()
{
    signIn();
    Answer answers;
    answers.press(QDialogButtonBox::No);
    CommunicationSession* ongoing = ringIn(QStringLiteral("+4930111"));
    CommunicationSession* next = ringIn(QStringLiteral("+4930222"));
    QVERIFY(ongoing && next);
    m_Rig->sim.service->clearRequests();

    emit calls()->confirmIncomingCall(Call(next->getCall()), Call(ongoing->getCall()));
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::EndCall).size(), 1);
    QCOMPARE(m_Rig->sim.service->requests(Request::EndCall).first().payload.value(QStringLiteral("session")).toInt(),
        next->getId());
    QVERIFY(m_Rig->sim.service->requests(Request::AnswerCall).isEmpty());
}

void TestWindowManagerCallHelper::newCallConfirmation_data()
{
    QTest::addColumn<Answering>("answer");
    QTest::addColumn<bool>("ok");

    QTest::newRow("yes") << Answering([](Answer& a) { a.press(QDialogButtonBox::Yes); }) << true;
    QTest::newRow("no") << Answering([](Answer& a) { a.press(QDialogButtonBox::No); }) << false;
    QTest::newRow("closed") << Answering([](Answer& a) { a.closeFromTitleBar(); }) << false;
}

void TestWindowManagerCallHelper::newCallConfirmation()
{
    QFETCH(Answering, answer);
    QFETCH(bool, ok);

    signIn();
    CommunicationSession* ongoing = ringIn(QStringLiteral("+4930111"));
    CommunicationSession* next = ringIn(QStringLiteral("+4930222"));
    QVERIFY(ongoing && next);
    Answer answers;
    answer(answers);
    bool result = !ok;
    emit calls()->confirmCall(Call(next->getCall()), Call(ongoing->getCall()), result);
    QCOMPARE(result, ok);
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).title, QStringLiteral("Confirm Call"));
    QCOMPARE(answers.shown().at(0).text, QStringLiteral("Starting a call will put ongoing call on hold. Continue?"));
    QCOMPARE(answers.shown().at(0).modality, Qt::ApplicationModal);
}

void TestWindowManagerCallHelper::errorBoxes_data()
{
    QTest::addColumn<Raising>("raise");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    using Devices = Vorn::MediaEngine::IMediaHandlerAudio;
    QTest::newRow("emergency call") << Raising([](TestWindowManagerCallHelper* t) {
        emit t->m_Rig->sim.session->getCommsSessionController()->emergencyCallNotification();
    }) << "Call Failed"
                                    << "Emergency calls are not supported. Please use another phone.";
    QTest::newRow("room of a hostile name") << Raising([](TestWindowManagerCallHelper* t) {
        emit t->m_Rig->sim.session->getCommsSessionController()->errorJoiningRoom(Hostile);
    }) << "Error Joining Room" << Isolated + QStringLiteral("'s room is not available.");
    QTest::newRow("video") << Raising([](TestWindowManagerCallHelper* t) { emit t->calls()->failedToStartVideo(); })
                           << "Video Call Failed"
                           << "Unable to start video, please check that other applications are not using the camera. "
                              "Please also ensure that your web-camera drivers are up to date.";
    // A service whose media engine is its own says so of a call whose video could not start.
    QTest::newRow("video the service could not start")
        << Raising([](TestWindowManagerCallHelper* t) {
               const int session = t->m_Rig->sim.service->calls().ringIn(User, QStringLiteral("+4930999"));
               QVERIFY(t->sessionOfCall(session));
               t->m_Rig->sim.service->tellSignedIn(User,
                   [session](Vorn::Backend::Connection* connection) { emit connection->callVideoFailed(session); });
           })
        << "Video Call Failed"
        << "Unable to start video, please check that other applications are not using the camera. "
           "Please also ensure that your web-camera drivers are up to date.";
    QTest::newRow("forbidden party") << Raising([](TestWindowManagerCallHelper* t) {
        emit t->calls()->addingParticipantCallToConferenceFailed(403, Hostile);
    }) << "Call Failed" << QStringLiteral("Action failed: ") + Isolated;
    QTest::newRow("busy party, no box") << Raising([](TestWindowManagerCallHelper* t) {
        emit t->calls()->addingParticipantCallToConferenceFailed(486, QStringLiteral("+4930"));
    }) << QString() << QString();
    // A placed call the other party does not take: the window goes with it, the box says why.
    QTest::newRow("busy contact") << Raising([](TestWindowManagerCallHelper* t) {
        QVERIFY(t->m_Rig->place(QStringLiteral("+4930486")));
    }) << "Call Failed"
                                  << "\u2068Ben\u2069: Busy";
    QTest::newRow("declined") << Raising([](TestWindowManagerCallHelper* t) {
        QVERIFY(t->m_Rig->place(QStringLiteral("+4930603")));
    }) << "Call Failed"
                              << "\u2068+4930603\u2069: Call Declined";
    QTest::newRow("declining contact") << Raising([](TestWindowManagerCallHelper* t) {
        QVERIFY(t->m_Rig->place(QStringLiteral("+49 (30) 5550-106")));
    }) << "Call Failed"
                                       << "\u2068Fay Vance\u2069: Call Declined";
    QTest::newRow("no answer") << Raising([](TestWindowManagerCallHelper* t) {
        QVERIFY(t->m_Rig->place(QStringLiteral("+4930480")));
    }) << "Call Failed"
                               << "\u2068+4930480\u2069: No Answer";
    // The service refuses a call the user's desk phone was to place: the kinds the user can act on
    // say so, any other refusal shows nothing.
    const auto fromPhone = [](Vorn::Backend::RequestError::Code refusal) {
        return Raising([refusal](TestWindowManagerCallHelper* t) { t->callFromPhoneRefused(refusal); });
    };
    QTest::newRow("call from phone, credentials refused")
        << fromPhone(Vorn::Backend::RequestError::AuthenticationFailed) << "Call to Phone failed!"
        << "Authentication failed";
    QTest::newRow("call from phone, its service unreachable")
        << fromPhone(Vorn::Backend::RequestError::ServerConnectionFailed) << "Call to Phone failed!"
        << "Network error";
    // Ending every call names no party: nothing to tell beyond the calls that stay.
    QTest::newRow("ending all calls refused, no box") << Raising([](TestWindowManagerCallHelper* t) {
        QSignalSpy failed(t->m_Rig->sim.session->getCommsSessionController(),
            &Vorn::Controllers::CommsSessionController::communicationFailed);
        t->m_Rig->sim.service->failNext(Request::EndCommunications, Vorn::Backend::RequestError::Refused);
        Vorn::Actions::ActionData end(Vorn::Actions::Action::EndAllCalls);
        t->m_Rig->sim.session->getCommsSessionController()->actionTriggered(
            end, *t->m_Rig->sim.session->contactsManager()->getContact(2));
        QTRY_COMPARE(failed.size(), 1);
    }) << QString() << QString();
    // Its own box says it: no second one.
    QTest::newRow("emergency number") << Raising([](TestWindowManagerCallHelper* t) {
        t->m_Rig->sim.service->failNext(Request::StartCall, Vorn::Backend::RequestError::Emergency);
        Vorn::Actions::ActionData call(Vorn::Actions::Action::Call);
        t->m_Rig->sim.session->getCommsSessionController()->actionTriggered(
            call, *t->m_Rig->sim.session->contactsManager()->getContact(2));
    }) << "Call Failed"
                                      << "Emergency calls are not supported. Please use another phone.";
    QTest::newRow("no audio device")
        << Raising([](TestWindowManagerCallHelper* t) { emit t->calls()->audioDeviceError(Devices::NoAudioDevices); })
        << "Audio Device Error"
        << "Could not detect a working audio device. Please confirm that your audio device is connected and working.";
    QTest::newRow("no output device")
        << Raising([](TestWindowManagerCallHelper* t) { emit t->calls()->audioDeviceError(Devices::NoOutputDevice); })
        << "Output Device Error"
        << "Could not detect a working output device. Please confirm that your audio device is connected and working.";
    QTest::newRow("no input device")
        << Raising([](TestWindowManagerCallHelper* t) { emit t->calls()->audioDeviceError(Devices::NoInputDevice); })
        << "Input Device Error"
        << "Could not detect a working input device. Please confirm that your audio device is connected and working.";
}

void TestWindowManagerCallHelper::errorBoxes()
{
    QFETCH(Raising, raise);
    QFETCH(QString, title);
    QFETCH(QString, text);

    signIn();
    Answer answers;
    answers.press(QDialogButtonBox::Ok);
    raise(this);
    if (title.isEmpty()) {
        QTest::qWait(50);
        QVERIFY(answers.shown().isEmpty());
        return;
    }
    QTRY_COMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).title, title);
    QCOMPARE(answers.shown().at(0).text, text);
    QCOMPARE(answers.shown().at(0).textFormat, Qt::PlainText);
    QCOMPARE(answers.shown().at(0).buttons, QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    // One error, one box.
    QTest::qWait(50);
    QCOMPARE(answers.shown().size(), 1);
}

// The service refuses what the user asked for before any call or chat exists: a box names the
// party and says why, and leaves the keyboard where the user types.
void TestWindowManagerCallHelper::refusedCommunicationsNameTheParty_data()
{
    using Vorn::Actions::Action;
    using Vorn::Backend::RequestError;
    QTest::addColumn<Raising>("refuse");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("contact"); // 0: a number the user typed, "+4930777"
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const auto unreachable = [](const QString& address) {
        return Raising([address](TestWindowManagerCallHelper* t) {
            QVERIFY(t->m_Rig->sim.service->communications().setUnreachable(User, {address}));
        });
    };
    const auto failNext = [](Request::Kind kind, RequestError::Code code) {
        return Raising([kind, code](TestWindowManagerCallHelper* t) {
            t->m_Rig->sim.service->failNext(kind, RequestError(code, QStringLiteral("refused by the test")));
        });
    };
    const QString ada = QStringLiteral("\u2068Ada Lovelace\u2069: ");
    const QString fay = QStringLiteral("\u2068Fay Vance\u2069: ");
    QTest::newRow("call, party unreachable")
        << unreachable(QStringLiteral("+49305551")) << int(Action::Call) << 1 << "Call Failed" << ada + "Not Reachable";
    QTest::newRow("call, typed number unknown")
        << failNext(Request::StartCall, RequestError::NotFound) << int(Action::Call) << 0 << "Call Failed"
        << "\u2068+4930777\u2069: Unknown Party";
    QTest::newRow("call, service gone") << failNext(Request::StartCall, RequestError::Unavailable) << int(Action::Call)
                                        << 2 << "Call Failed"
                                        << "\u2068Ben\u2069: Service Unavailable";
    QTest::newRow("video call refused") << failNext(Request::StartCall, RequestError::Refused) << int(Action::VideoCall)
                                        << 1 << "Video Call Failed" << ada + "Not Reachable";
    QTest::newRow("call from phone refused") << Raising([](TestWindowManagerCallHelper* t) {
        QVERIFY(t->m_Rig->sim.service->communications().setDeskPhoneRefusal(User, RequestError::Refused));
    }) << int(Action::CallFromPhone) << 1 << "Call to Phone failed!"
                                             << ada + "Not Reachable";
    QTest::newRow("chat, party unreachable") << unreachable(QStringLiteral("fay@example.net")) << int(Action::Chat) << 3
                                             << "Chat Failed" << fay + "Not Reachable";
    QTest::newRow("share refused") << failNext(Request::StartShare, RequestError::Refused) << int(Action::ShareDesktop)
                                   << 3 << "Desktop Share Failed" << fay + "Not Reachable";
    QTest::newRow("conference refused") << failNext(Request::StartConference, RequestError::NotFound)
                                        << int(Action::Conference) << 1 << "Conference Failed" << ada + "Unknown Party";
}

void TestWindowManagerCallHelper::refusedCommunicationsNameTheParty()
{
    QFETCH(Raising, refuse);
    QFETCH(int, action);
    QFETCH(int, contact);
    QFETCH(QString, title);
    QFETCH(QString, text);

    signIn();
    Answer answers;
    refuse(this);
    Vorn::Contacts::Contacts* contacts = m_Rig->sim.session->contactsManager().data();
    std::unique_ptr<Vorn::Contacts::IContact> typed;
    Vorn::Contacts::IContact* party = contact ? contacts->getContact(contact) : nullptr;
    if (!contact) {
        // As the dial pad makes it of the typed number.
        typed.reset(contacts->createContact(-1));
        typed->setPropertyValue(Vorn::Contacts::Properties::WorkPhone, QStringLiteral("+4930777"));
        party = typed.get();
    }
    QVERIFY(party);
    Vorn::Controllers::CommsSessionController* controller = m_Rig->sim.session->getCommsSessionController();
    QSignalSpy failed(controller, &Vorn::Controllers::CommsSessionController::communicationFailed);
    Vorn::Actions::ActionData data(action);
    controller->actionTriggered(data, *party);
    QTRY_COMPARE(failed.size(), 1);
    QTRY_COMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).title, title);
    QCOMPARE(answers.shown().at(0).text, text);
    QCOMPARE(answers.shown().at(0).textFormat, Qt::PlainText);
    QCOMPARE(answers.shown().at(0).buttons, QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    bool quiet = false;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == title && qobject_cast<Dialogs::MessageWindow*>(widget))
            quiet = widget->testAttribute(Qt::WA_ShowWithoutActivating);
    QVERIFY(quiet);
    QVERIFY(controller->commsList().isEmpty());
    QTest::qWait(50);
    QCOMPARE(answers.shown().size(), 1);
}

// The engine reports a machine without audio devices on both of its signals, and again for the
// next call: while the box is open, no second one.
void TestWindowManagerCallHelper::missingAudioDeviceShowsOneBox()
{
    signIn();
    Answer answers;
    calls()->setDeviceSource([] { return Vorn::Media::Devices(); });
    calls()->loadDevices();
    calls()->checkAudioDevices();
    QTRY_VERIFY(!answers.shown().isEmpty());
    calls()->checkAudioDevices();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).title, QStringLiteral("Audio Device Error"));

    // Once the user closed it, the next call without a device says it again.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<Dialogs::MessageWindow*>(widget))
            widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    calls()->checkAudioDevices();
    QTRY_COMPARE(answers.shown().size(), 2);
}

// The engine finds no device as a call's media start, just before the call's window comes up: the
// box is the window's transient child, which the desktop keeps above it.
void TestWindowManagerCallHelper::audioDeviceBoxStaysAboveTheCallWindow()
{
    signIn();
    CommunicationSession* session = m_Rig->place(QStringLiteral("+4930222"));
    QVERIFY(session);
    QML::CommunicationsWindow* window = nullptr;
    QTRY_VERIFY((window = m_Rig->manager->getCommsWindow(session)));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    Answer answers;
    emit calls()->audioDeviceError(Vorn::MediaEngine::IMediaHandlerAudio::NoAudioDevices);
    QTRY_COMPARE(answers.shown().size(), 1);
    Dialogs::MessageWindow* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<Dialogs::MessageWindow*>(widget))
            box = found;
    }
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Audio Device Error"));
    QVERIFY(box->windowHandle());
    QCOMPARE(box->windowHandle()->transientParent(), window->windowHandle());
    box->close();
}

void TestWindowManagerCallHelper::secondReportOpensNoSecondPopup()
{
    signIn();
    QSignalSpy ringing(helper(), &Utils::WindowManagerCallHelper::playingIncomingCallAlert);
    CommunicationSession* session = ringIn(QStringLiteral("+4930111"));
    QVERIFY(session);
    QWidget* popup = m_Rig->popups->findCommsNotification(session, 0);
    QVERIFY(popup);
    QCOMPARE(ringing.size(), 1);

    helper()->showCallNotification(session);
    QCOMPARE(m_Rig->popups->findCommsNotification(session, 0), popup);
    QCOMPARE(ringing.size(), 1);
}

void TestWindowManagerCallHelper::executiveCallPopupNamesTheExecutive_data()
{
    QTest::addColumn<QByteArray>("modes");
    QTest::addColumn<QString>("executive"); // the address the call rings in for
    QTest::addColumn<QString>("caption"); // %1: the caller's number as the call gives it
    QTest::addColumn<QString>("executiveName");

    const QString ada = QStringLiteral("+49305551");
    const QString lovelace = QStringLiteral("Ada Lovelace");
    QTest::newRow("calling for, without the number")
        << QByteArray() << ada << QStringLiteral("\u2068Reception\u2069 is calling for \u2068Ada Lovelace\u2069")
        << lovelace;
    QTest::newRow("calling for, with the number")
        << QByteArray("'executiveNameMode': 'originator', 'executiveNumberMode': 'originator', ") << ada
        << QStringLiteral("\u2068Reception\u2069 (\u2068%1\u2069) is calling for \u2068Ada Lovelace\u2069") << lovelace;
    QTest::newRow("the caller with the number")
        << QByteArray("'executiveNameMode': 'executive', 'executiveNumberMode': 'originator', ") << ada
        << QStringLiteral("\u2068Reception\u2069 (\u2068%1\u2069)") << lovelace;
    QTest::newRow("the caller alone") << QByteArray(
        "'executiveNameMode': 'executive', 'executiveNumberMode': 'executive', ")
                                      << ada << QStringLiteral("Reception") << lovelace;
    QTest::newRow("an executive the list does not know: its number")
        << QByteArray() << QStringLiteral("+49305559") << QStringLiteral("Reception") << QStringLiteral("+49305559");
}

// A call that rings in for one of the user's executives: the popup's header names the executive
// (by the list's name, else by its number) and its second row gives the call's number; the call
// itself is named as the executive's modes say, as its window's caption names it.
void TestWindowManagerCallHelper::executiveCallPopupNamesTheExecutive()
{
    QFETCH(QByteArray, modes);
    QFETCH(QString, executive);
    QFETCH(QString, caption);
    QFETCH(QString, executiveName);

    m_Rig = std::make_unique<CommsWindowRig>();
    QVERIFY(m_Rig->signInWired(SimFixtures::oneAccount(SimFixtures::json(
        QByteArray("'contacts': [{'id': 1, 'firstName': 'Ada', 'lastName': 'Lovelace', 'executive': true, " + modes
            + "'numbers': {'work': '+49305551'}}]")
            .constData()))));
    Vorn::Backend::CallRecord forAda;
    forAda.address = QStringLiteral("+4930777");
    forAda.displayName = QStringLiteral("Reception");
    forAda.executive = executive;
    CommunicationSession* session = sessionOfCall(m_Rig->sim.service->calls().ringIn(User, forAda));
    QVERIFY(session);
    CallBasePtr* call = session->getCall();
    const Zu::Sip::UriPtr from = call->getFromUri();
    QVERIFY(from.Raw() && !from.Raw()->user().isEmpty());
    const QString expected = caption.contains(QLatin1String("%1")) ? caption.arg(from.Raw()->user()) : caption;
    QVERIFY(!call->getPhoneNumber().isEmpty());

    auto* popup = qobject_cast<QML::CommunicationNotification*>(m_Rig->popups->findCommsNotification(session, 0));
    QVERIFY(popup);
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QQuickItem* header = SceneItems::named(popup->rootObject(), QStringLiteral("headerText"));
    QQuickItem* second = SceneItems::named(popup->rootObject(), QStringLiteral("secondText"));
    QVERIFY(header && second);
    QTRY_COMPARE(
        header->property("text").toString(), QStringLiteral("Executive Call (\u2068%1\u2069)").arg(executiveName));
    QCOMPARE(second->property("text").toString(), QStringLiteral("%1 - Incoming call").arg(call->getPhoneNumber()));
    QCOMPARE(call->executiveName(), executiveName);
    QCOMPARE(call->getDisplayName(), expected);
    QML::CommunicationsWindow* window = m_Rig->manager->getCommsWindow(session);
    QVERIFY(window);
    QTRY_COMPARE(window->windowTitle(), expected);
}

void TestWindowManagerCallHelper::callAnsweredElsewhereStopsTheRinger()
{
    signIn();
    QSignalSpy stopping(helper(), &Utils::WindowManagerCallHelper::stoppingIncomingCallAlert);
    CommunicationSession* session = ringIn(QStringLiteral("+4930111"));
    QVERIFY(session);
    QPointer<QWidget> popup = m_Rig->popups->findCommsNotification(session, 0);
    QVERIFY(popup);
    const QString ringer = helper()->ringer()->file();
    QCOMPARE(m_Audio.device.playing(ringer), 1);

    // Another device of the user's answers: the popup goes and the ringer stops.
    QVERIFY(m_Rig->sim.service->calls().connectCall(User, session->getId()));
    QTRY_VERIFY(!popup);
    QTRY_COMPARE(stopping.size(), 1);
    QCOMPARE(m_Audio.device.playing(ringer), 0);
}

void TestWindowManagerCallHelper::acceptedAudioCallWithoutItsWindowIsReported_data()
{
    QTest::addColumn<bool>("audioWindows");
    QTest::newRow("audio calls open no window") << false;
    QTest::newRow("audio calls open their window") << true;
}

// Accepted from its popup, an audio call shows its window only where the configuration says so;
// otherwise the helper reports it, for the session to bring the main window forward.
void TestWindowManagerCallHelper::acceptedAudioCallWithoutItsWindowIsReported()
{
    QFETCH(bool, audioWindows);
    using Id = Vorn::Configuration::Id;
    signIn({{int(Id::ShowOutgoingCommsWindow), audioWindows ? QStringLiteral("true") : QStringLiteral("false")},
        {361, QStringLiteral("true")}});
    QSignalSpy reported(helper(), &Utils::WindowManagerCallHelper::acceptedWithoutWindow);
    CommunicationSession* session = ringIn(QStringLiteral("+4930111"));
    QVERIFY(session);
    QVERIFY(session->isOnlyAudioCall());
    auto* popup = qobject_cast<QML::CommunicationNotification*>(m_Rig->popups->findCommsNotification(session, 0));
    QVERIFY(popup);

    emit popup->callNotificationAccepted();
    QCOMPARE(reported.size(), audioWindows ? 0 : 1);
    QML::CommunicationsWindow* window = m_Rig->manager->getCommsWindow(session);
    QVERIFY(window);
    QCOMPARE(window->isVisible(), audioWindows);
}

void TestWindowManagerCallHelper::ringBackPlaysUntilAnswered()
{
    signIn();
    const QString ringBack = helper()->ringBack()->file();
    QCOMPARE(ringBack, QStringLiteral(":/sounds/calling.wav"));
    std::unique_ptr<Vorn::Actions::Provider> actions(m_Rig->factory->createActionsProvider(nullptr, false));
    actions->setAcceptedActions({Vorn::Actions::Action::Call}, false);
    actions->setActionSource(m_Rig->sim.session->contactsManager()->getContact(1));
    QVERIFY(actions->trigger(Vorn::Actions::Action::Call));
    CommunicationSession* session = nullptr;
    QTRY_VERIFY(
        (session = m_Rig->sim.session->getCommsSessionController()->commsList().value(0)) && session->getCall());
    QTRY_COMPARE(m_Audio.device.playing(ringBack), 1);
    QVERIFY(m_Audio.device.plays.last().loop);
    // No ringer for a call the user places.
    QCOMPARE(m_Audio.device.playing(helper()->ringer()->file()), 0);

    QVERIFY(m_Rig->sim.service->calls().connectCall(User, session->getId()));
    QTRY_COMPARE(session->callState(), int(CallBasePtr::Connected));
    QCOMPARE(m_Audio.device.playing(ringBack), 0);
}

void TestWindowManagerCallHelper::videoCallDrawsIntoItsWindow()
{
    signIn();
    CommunicationSession* session = m_Rig->place(QStringLiteral("+4930999"), QStringLiteral("video"));
    QVERIFY(session);
    QVERIFY(m_Rig->calls().connectCall(User, session->getId()));
    QPointer<QML::CommunicationsWindow> window;
    QTRY_VERIFY((window = m_Rig->manager->getCommsWindow(session)));
    QML::Communications::VideoCall* video = window->videoCallWidget();
    QVERIFY(video);
    // The call draws the far end's picture into the surface the window's video widget registered.
    QTRY_VERIFY(!video->frame().isNull());
    QCOMPARE(session->getCall()->remoteVideoWindow(), video->remoteWindowId());
    QCOMPARE(session->getCall()->previewVideoWindow(), video->previewWindowId());
}

// A service that makes a call's pictures itself (SIP's media engine): the window shows those, the
// remote one and the camera's, and neither the test picture nor a camera of the client runs.
void TestWindowManagerCallHelper::servicePicturesDrawIntoTheCallsWindow()
{
    signIn();
    Vorn::Backend::CallRecord offered;
    offered.address = QStringLiteral("+4930999");
    offered.type = Vorn::Backend::CallRecord::VideoCall;
    offered.videoFrames = true;
    const int id = m_Rig->sim.service->calls().ringIn(User, offered);
    CommunicationSession* session = sessionOfCall(id);
    QVERIFY(session);
    QVERIFY(m_Rig->sim.service->calls().connectCall(User, id));
    QTRY_COMPARE(session->getCall()->getVideoState(), int(CallBasePtr::Connected));
    QPointer<QML::CommunicationsWindow> window;
    QTRY_VERIFY((window = m_Rig->manager->getCommsWindow(session)));
    QML::Communications::VideoCall* video = window->videoCallWidget();
    QVERIFY(video);
    QTRY_COMPARE(session->getCall()->remoteVideoWindow(), video->remoteWindowId());
    QCOMPARE(session->getCall()->previewVideoWindow(), video->previewWindowId());

    const auto send = [this](int to, bool preview, const QImage& picture) {
        m_Rig->sim.service->tellSignedIn(User, [to, preview, picture](Vorn::Backend::Connection* connection) {
            emit connection->callVideoFrame(to, preview, picture);
        });
    };
    QImage remote(320, 240, QImage::Format_RGB32);
    remote.fill(Qt::darkRed);
    QImage own(352, 288, QImage::Format_RGB32);
    own.fill(Qt::darkCyan);
    send(id, false, remote);
    send(id, true, own);
    QTRY_COMPARE(video->frame(), remote);
    QTRY_COMPARE(video->preview()->frame(), own);
    int width = 0;
    int height = 0;
    QVERIFY(session->getCall()->getLocalVideoSize(width, height));
    QCOMPARE(QSize(width, height), own.size());
    // Another call's picture goes to that call only.
    QImage stranger(remote);
    stranger.fill(Qt::yellow);
    send(id + 1, false, stranger);
    QCoreApplication::processEvents();
    QCOMPARE(video->frame(), remote);

    // Held: the surfaces go black, and pictures that still come are not drawn.
    QVERIFY(m_Rig->sim.service->calls().holdByPeer(User, id, true));
    QTRY_VERIFY(video->frame().isNull());
    send(id, false, remote);
    QCoreApplication::processEvents();
    QVERIFY(video->frame().isNull());
    QVERIFY(video->preview()->frame().isNull());
}

QTEST_MAIN(TestWindowManagerCallHelper)
#include "tst_window_manager_call_helper.moc"
