// The call helper's boxes over a live service: the platform's call errors and unanswered calls,
// the service's refusals naming the party (the caller's words stay plain text), and a machine
// without audio devices.
#include "window_manager_call_helper_fixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

// Provokes call failures in a signed-in client with a simulated service behind it and checks the
// message box that each one brings up. The two data tables hold functions instead of plain values:
// a row stores how to cause its failure, and the test body runs that function after signing in,
// since it works on the rig's session and service. Some functions emit a controller or media
// engine signal directly, others make the service refuse, so that the failure travels through the
// client first. An Answer object records the boxes shown, and has to exist before the failure is
// raised. The last two tests deal with missing audio devices and the box's place above a call
// window.
class TestWindowManagerCallErrors;
using Raising = std::function<void(TestWindowManagerCallErrors*)>;

// QTest stores column values by metatype, so QFETCH can hand a Raising back only if the type is
// declared. The declaration has to stand at namespace scope, ahead of the first addColumn that
// uses it.
Q_DECLARE_METATYPE(Raising)

class TestWindowManagerCallErrors : public WindowManagerCallHelperFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    // QTest runs this after each test function and after each data row, also when a check failed.
    // refusedCommunicationsNameTheParty() relies on it, as it ends with its box still open.
    void cleanup() { closeEverything(); }
    void errorBoxes_data();
    void errorBoxes();
    void refusedCommunicationsNameTheParty_data();
    void refusedCommunicationsNameTheParty();
    void missingAudioDeviceShowsOneBox();
    void audioDeviceBoxStaysAboveTheCallWindow();
};

// An empty title marks a row that must show no box; errorBoxes() then ignores the text. The marks
// U+2068 and U+2069 around a party's name isolate its writing direction, so that a right-to-left
// name cannot reorder the words next to it.
void TestWindowManagerCallErrors::errorBoxes_data()
{
    QTest::addColumn<Raising>("raise");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    using Devices = Vorn::MediaEngine::IMediaHandlerAudio;
    // The lambda is wrapped in Raising explicitly because a row's value must have exactly the
    // column's type, and a bare lambda has a type of its own. Being written inside a member
    // function, it may also use the fixture's protected members through t.
    QTest::newRow("emergency call") << Raising([](TestWindowManagerCallErrors* t) {
        emit t->m_Rig->sim.session->getCommsSessionController()->emergencyCallNotification();
    }) << "Call Failed"
                                    << "Emergency calls are not supported. Please use another phone.";
    // The signal carries the raw name, while the expected text holds its isolated form: the marks
    // are added on the way to the box.
    QTest::newRow("room of a hostile name") << Raising([](TestWindowManagerCallErrors* t) {
        emit t->m_Rig->sim.session->getCommsSessionController()->errorJoiningRoom(Hostile);
    }) << "Error Joining Room" << Isolated + QStringLiteral("'s room is not available.");
    QTest::newRow("video") << Raising([](TestWindowManagerCallErrors* t) { emit t->calls()->failedToStartVideo(); })
                           << "Video Call Failed"
                           << "Unable to start video, please check that other applications are not using the camera. "
                              "Please also ensure that your web-camera drivers are up to date.";
    // A service whose media engine is its own says so of a call whose video could not start.
    QTest::newRow("video the service could not start")
        << Raising([](TestWindowManagerCallErrors* t) {
               // Rings a call in first, because the failure is reported by session id and the
               // client must already know that session.
               const int session = t->m_Rig->sim.service->calls().ringIn(User, QStringLiteral("+4930999"));
               // A failed check in here returns from the lambda alone. errorBoxes() carries on
               // after it, with the failure already recorded.
               QVERIFY(t->sessionOfCall(session));
               // The report is emitted on the service's connection instead of on calls(), so it
               // passes through the client's handling of the service before it becomes the same
               // box as in the row above.
               t->m_Rig->sim.service->tellSignedIn(User,
                   [session](Vorn::Backend::Connection* connection) { emit connection->callVideoFailed(session); });
           })
        << "Video Call Failed"
        << "Unable to start video, please check that other applications are not using the camera. "
           "Please also ensure that your web-camera drivers are up to date.";
    // The code decides whether there is a box: 403 gives "Action failed: " and the party, while
    // 486 in the next row stays silent.
    QTest::newRow("forbidden party") << Raising([](TestWindowManagerCallErrors* t) {
        emit t->calls()->addingParticipantCallToConferenceFailed(403, Hostile);
    }) << "Call Failed" << QStringLiteral("Action failed: ") + Isolated;
    QTest::newRow("busy party, no box") << Raising([](TestWindowManagerCallErrors* t) {
        emit t->calls()->addingParticipantCallToConferenceFailed(486, QStringLiteral("+4930"));
    }) << QString() << QString();
    // A placed call the other party does not take: the window goes with it, the box says why.
    QTest::newRow("busy contact") << Raising([](TestWindowManagerCallErrors* t) {
        // The number dialled decides how the simulated party reacts: +4930486 ends in "Busy",
        // +4930603 in "Call Declined" and +4930480 in "No Answer". This one belongs to a contact,
        // so the box says Ben; the other two show the number itself.
        QVERIFY(t->m_Rig->place(QStringLiteral("+4930486")));
    }) << "Call Failed"
                                  << "\u2068Ben\u2069: Busy";
    QTest::newRow("declined") << Raising([](TestWindowManagerCallErrors* t) {
        QVERIFY(t->m_Rig->place(QStringLiteral("+4930603")));
    }) << "Call Failed"
                              << "\u2068+4930603\u2069: Call Declined";
    QTest::newRow("declining contact") << Raising([](TestWindowManagerCallErrors* t) {
        // Dialled with spaces, brackets and a dash, the number still has to lead to the contact's
        // name in the box.
        QVERIFY(t->m_Rig->place(QStringLiteral("+49 (30) 5550-106")));
    }) << "Call Failed"
                                       << "\u2068Fay Vance\u2069: Call Declined";
    QTest::newRow("no answer") << Raising([](TestWindowManagerCallErrors* t) {
        QVERIFY(t->m_Rig->place(QStringLiteral("+4930480")));
    }) << "Call Failed"
                               << "\u2068+4930480\u2069: No Answer";
    // The service refuses a call the user's desk phone was to place: the kinds the user can act on
    // say so, any other refusal shows nothing.
    const auto fromPhone = [](Vorn::Backend::RequestError::Code refusal) {
        // The code is captured by value, since the row's function runs long after this data
        // function has returned.
        return Raising([refusal](TestWindowManagerCallErrors* t) { t->callFromPhoneRefused(refusal); });
    };
    QTest::newRow("call from phone, credentials refused")
        << fromPhone(Vorn::Backend::RequestError::AuthenticationFailed) << "Call to Phone failed!"
        << "Authentication failed";
    QTest::newRow("call from phone, its service unreachable")
        << fromPhone(Vorn::Backend::RequestError::ServerConnectionFailed) << "Call to Phone failed!"
        << "Network error";
    // Ending every call names no party: nothing to tell beyond the calls that stay.
    QTest::newRow("ending all calls refused, no box") << Raising([](TestWindowManagerCallErrors* t) {
        // Without the spy the row would prove little, as no box is also what one sees before the
        // refusal arrives. Waiting for communicationFailed makes sure that the failure came and
        // was still not shown.
        QSignalSpy failed(t->m_Rig->sim.session->getCommsSessionController(),
            &Vorn::Controllers::CommsSessionController::communicationFailed);
        t->m_Rig->sim.service->failNext(Request::EndCommunications, Vorn::Backend::RequestError::Refused);
        Vorn::Actions::ActionData end(Vorn::Actions::Action::EndAllCalls);
        // actionTriggered() takes a contact by reference, so one is passed although the action
        // concerns no single party.
        t->m_Rig->sim.session->getCommsSessionController()->actionTriggered(
            end, *t->m_Rig->sim.session->contactsManager()->getContact(2));
        QTRY_COMPARE(failed.size(), 1);
    }) << QString() << QString();
    // Its own box says it: no second one.
    QTest::newRow("emergency number") << Raising([](TestWindowManagerCallErrors* t) {
        // The refusal code Emergency has to end in the same title and text as the notification in
        // the first row. The closing count in errorBoxes() catches a general "Call Failed" box
        // opened in addition.
        t->m_Rig->sim.service->failNext(Request::StartCall, Vorn::Backend::RequestError::Emergency);
        Vorn::Actions::ActionData call(Vorn::Actions::Action::Call);
        t->m_Rig->sim.session->getCommsSessionController()->actionTriggered(
            call, *t->m_Rig->sim.session->contactsManager()->getContact(2));
    }) << "Call Failed"
                                      << "Emergency calls are not supported. Please use another phone.";
    // The three device codes differ in title and in the kind of device the text names, so a
    // swapped mapping shows up in either column.
    QTest::newRow("no audio device")
        << Raising([](TestWindowManagerCallErrors* t) { emit t->calls()->audioDeviceError(Devices::NoAudioDevices); })
        << "Audio Device Error"
        << "Could not detect a working audio device. Please confirm that your audio device is connected and working.";
    QTest::newRow("no output device")
        << Raising([](TestWindowManagerCallErrors* t) { emit t->calls()->audioDeviceError(Devices::NoOutputDevice); })
        << "Output Device Error"
        << "Could not detect a working output device. Please confirm that your audio device is connected and working.";
    QTest::newRow("no input device")
        << Raising([](TestWindowManagerCallErrors* t) { emit t->calls()->audioDeviceError(Devices::NoInputDevice); })
        << "Input Device Error"
        << "Could not detect a working input device. Please confirm that your audio device is connected and working.";
}

void TestWindowManagerCallErrors::errorBoxes()
{
    QFETCH(Raising, raise);
    QFETCH(QString, title);
    QFETCH(QString, text);

    signIn();
    Answer answers;
    // Set before the failure is raised, so that the answer is ready whenever the box opens.
    answers.press(QDialogButtonBox::Ok);
    raise(this);
    if (title.isEmpty()) {
        // An absent box can only be checked after giving it time to appear; an immediate check
        // would pass even if one was about to open.
        QTest::qWait(50);
        QVERIFY(answers.shown().isEmpty());
        return;
    }
    QTRY_COMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).title, title);
    QCOMPARE(answers.shown().at(0).text, text);
    // Plain text keeps a name that contains markup from being rendered as such, which matters for
    // the rows that use Hostile.
    QCOMPARE(answers.shown().at(0).textFormat, Qt::PlainText);
    QCOMPARE(answers.shown().at(0).buttons, QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    // One error, one box.
    QTest::qWait(50);
    QCOMPARE(answers.shown().size(), 1);
}

// The service refuses what the user asked for before any call or chat exists: a box names the
// party and says why, and leaves the keyboard where the user types.
void TestWindowManagerCallErrors::refusedCommunicationsNameTheParty_data()
{
    using Vorn::Actions::Action;
    using Vorn::Backend::RequestError;
    QTest::addColumn<Raising>("refuse");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("contact"); // 0: a number the user typed, "+4930777"
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // Makes one address unreachable, so the refusal depends on whom the client asks for.
    // failNext() below depends on the kind of request instead, whoever the party is.
    const auto unreachable = [](const QString& address) {
        return Raising([address](TestWindowManagerCallErrors* t) {
            QVERIFY(t->m_Rig->sim.service->communications().setUnreachable(User, {address}));
        });
    };
    const auto failNext = [](Request::Kind kind, RequestError::Code code) {
        return Raising([kind, code](TestWindowManagerCallErrors* t) {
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
    QTest::newRow("call from phone refused") << Raising([](TestWindowManagerCallErrors* t) {
        QVERIFY(t->m_Rig->sim.service->communications().setDeskPhoneRefusal(User, RequestError::Refused));
    }) << int(Action::CallFromPhone) << 1 << "Call to Phone failed!"
                                             << ada + "Not Reachable";
    // The chat row blocks an address of the form name@host where the call row blocks a phone
    // number: each action reaches the contact by a different address.
    QTest::newRow("chat, party unreachable") << unreachable(QStringLiteral("fay@example.net")) << int(Action::Chat) << 3
                                             << "Chat Failed" << fay + "Not Reachable";
    QTest::newRow("share refused") << failNext(Request::StartShare, RequestError::Refused) << int(Action::ShareDesktop)
                                   << 3 << "Desktop Share Failed" << fay + "Not Reachable";
    QTest::newRow("conference refused") << failNext(Request::StartConference, RequestError::NotFound)
                                        << int(Action::Conference) << 1 << "Conference Failed" << ada + "Unknown Party";
}

void TestWindowManagerCallErrors::refusedCommunicationsNameTheParty()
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
    // Owns the contact made for a typed number. It is declared at function level because party
    // points into it and actionTriggered() takes it by reference; contacts from getContact() are
    // not owned here.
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
    // Attached before the action is triggered, so that a failure reported at once is counted too.
    QSignalSpy failed(controller, &Vorn::Controllers::CommsSessionController::communicationFailed);
    Vorn::Actions::ActionData data(action);
    controller->actionTriggered(data, *party);
    QTRY_COMPARE(failed.size(), 1);
    QTRY_COMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).title, title);
    QCOMPARE(answers.shown().at(0).text, text);
    QCOMPARE(answers.shown().at(0).textFormat, Qt::PlainText);
    QCOMPARE(answers.shown().at(0).buttons, QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    // No button is pressed in this test, so the box is still open and can be found by type and
    // title. The flag stays false if there is no such box, which makes the check below fail as
    // well.
    bool quiet = false;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == title && qobject_cast<Dialogs::MessageWindow*>(widget))
            quiet = widget->testAttribute(Qt::WA_ShowWithoutActivating);
    QVERIFY(quiet);
    // A refused request must not leave a session behind in the controller.
    QVERIFY(controller->commsList().isEmpty());
    QTest::qWait(50);
    QCOMPARE(answers.shown().size(), 1);
}

// The engine reports a machine without audio devices on both of its signals, and again for the
// next call: while the box is open, no second one.
void TestWindowManagerCallErrors::missingAudioDeviceShowsOneBox()
{
    signIn();
    Answer answers;
    // An empty device list stands for the machine without audio devices. It has to be in place
    // before loadDevices() reads the devices and checkAudioDevices() judges them.
    calls()->setDeviceSource([] { return Vorn::Media::Devices(); });
    calls()->loadDevices();
    calls()->checkAudioDevices();
    QTRY_VERIFY(!answers.shown().isEmpty());
    calls()->checkAudioDevices();
    // Lets reports that arrive through the event queue be handled before counting; otherwise a
    // second box could still be on its way.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).title, QStringLiteral("Audio Device Error"));

    // Once the user closed it, the next call without a device says it again.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<Dialogs::MessageWindow*>(widget))
            widget->close();
    // processEvents() does not carry out deferred deletions by itself. Sending them here makes
    // sure that a box closed above and due for deletion is gone before the next check asks whether
    // one is open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    calls()->checkAudioDevices();
    // shown() keeps the closed box in its record, so the second box brings the count to 2, not
    // back to 1.
    QTRY_COMPARE(answers.shown().size(), 2);
}

// The engine finds no device as a call's media start, just before the call's window comes up: the
// box is the window's transient child, which the desktop keeps above it.
void TestWindowManagerCallErrors::audioDeviceBoxStaysAboveTheCallWindow()
{
    signIn();
    CommunicationSession* session = m_Rig->place(QStringLiteral("+4930222"));
    QVERIFY(session);
    QML::CommunicationsWindow* window = nullptr;
    // The assignment inside the macro is repeated on each try, so window holds the result of the
    // last lookup once the check passes.
    QTRY_VERIFY((window = m_Rig->manager->getCommsWindow(session)));
    window->show();
    // The call window must be on screen with a native window before the error is raised, as its
    // windowHandle() is compared with the box's parent below.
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
    // windowHandle() is null until a widget has a native window, so this guards the dereference in
    // the next check.
    QVERIFY(box->windowHandle());
    QCOMPARE(box->windowHandle()->transientParent(), window->windowHandle());
    box->close();
}

// Generates main(), which creates the application object and runs the private slots as tests. The
// .moc include after it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestWindowManagerCallErrors)
#include "tst_window_manager_call_errors.moc"
