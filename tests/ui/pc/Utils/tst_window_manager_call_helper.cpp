// The call helper over a live service: the "Confirm Call" question of an answered call and of a
// new call, the incoming popup that a second report does not open again, the ringer that stops
// when the call is answered elsewhere, and a video call whose pictures reach its window. Its boxes
// of errors and refusals: tst_window_manager_call_errors.
#include "window_manager_call_helper_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

using Answering = std::function<void(Dialogs::MessageWindowTestAnswer&)>;

// Needed for the "answer" column of newCallConfirmation_data(), whose values are functions that
// prepare an Answer object.
Q_DECLARE_METATYPE(Answering)

class TestWindowManagerCallHelper : public WindowManagerCallHelperFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    // Runs between data rows too, so each row begins with a sign-in and calls of its own.
    void cleanup() { closeEverything(); }
    void confirmingTheSameCallAnswersItsBox();
    void anotherCallDoesNotAnswerTheFirstBox();
    void rejectedConfirmationEndsTheCall();
    void newCallConfirmation_data();
    void newCallConfirmation();
    void secondReportOpensNoSecondPopup();
    void executiveCallPopupNamesTheExecutive_data();
    void executiveCallPopupNamesTheExecutive();
    void callAnsweredElsewhereStopsTheRinger();
    void acceptedAudioCallWithoutItsWindowIsReported_data();
    void acceptedAudioCallWithoutItsWindowIsReported();
    void ringBackPlaysUntilAnswered();
    void videoCallDrawsIntoItsWindow();
    void servicePicturesDrawIntoTheCallsWindow();
};

// Two emissions for the same call are compared: the first opens the box, the second has to act as
// a Yes on it. The proof is a single box in the record and a single AnswerCall request at the
// service.
void TestWindowManagerCallHelper::confirmingTheSameCallAnswersItsBox()
{
    signIn();
    Answer answers;
    // Both calls are merely ringing. What makes this one the ongoing call is its place as second
    // argument of confirmIncomingCall().
    CommunicationSession* ongoing = ringIn(QStringLiteral("+4930111"));
    CommunicationSession* next = ringIn(QStringLiteral("+4930222"));
    QVERIFY(ongoing && next);
    QVERIFY(m_Rig->popups->findCommsNotification(next, 0));
    // Drops the requests made so far, so that the counts below cover just what the confirmation
    // causes.
    m_Rig->sim.service->clearRequests();

    emit calls()->confirmIncomingCall(Call(next->getCall()), Call(ongoing->getCall()));
    // Compared without waiting: the box has to be open by the time the emit returns.
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).title, QStringLiteral("Confirm Call"));
    QCOMPARE(answers.shown().at(0).text, QStringLiteral("Answering a call will put ongoing call on hold. Continue?"));
    QCOMPARE(answers.shown().at(0).buttons, QDialogButtonBox::Yes | QDialogButtonBox::No);
    QVERIFY(!answers.shown().at(0).neverAskAgainShown);
    // The box does not block, so the emit returns while the question is still open. That is what
    // allows a second report to arrive for it, unlike the modal question in newCallConfirmation().
    QCOMPARE(answers.shown().at(0).modality, Qt::NonModal);
    // Answering closes the call's popup.
    QTRY_VERIFY(!m_Rig->popups->findCommsNotification(next, 0));
    // A QPointer turns null when the box is deleted, which is how the test sees further down that
    // the box has gone.
    QPointer<Dialogs::MessageWindow> box = helper()->pendingConfirmation();
    QVERIFY(box);

    // The same call asked again: its box is answered Yes from here, and no second box opens.
    emit calls()->confirmIncomingCall(Call(next->getCall()), Call(ongoing->getCall()));
    QCOMPARE(answers.shown().size(), 1);
    QTRY_VERIFY(!box);
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::AnswerCall).size(), 1);
    // The request must carry the id of the new call. Answering the ongoing one instead would also
    // give a count of 1.
    QCOMPARE(m_Rig->sim.service->requests(Request::AnswerCall).first().payload.value(QStringLiteral("session")).toInt(),
        next->getId());
}

// The counterpart of the test above: a pending box may be answered by a repeated report of its own
// call, but not by a report of a different one.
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
    // Time for a wrong Yes or No to take effect; without it, a box about to close would still look
    // open.
    QTest::qWait(50);
    QVERIFY(firstBox);
    QVERIFY(firstBox->isVisible());
    // pendingConfirmation() has moved on to the second call's box, although the first box is still
    // visible.
    QVERIFY(helper()->pendingConfirmation() != firstBox);
    // Neither answered nor ended: both lists must be empty, since a box that was closed as a No
    // would show up as an EndCall request.
    QVERIFY(m_Rig->sim.service->requests(Request::AnswerCall).isEmpty());
    QVERIFY(m_Rig->sim.service->requests(Request::EndCall).isEmpty());
}

void TestWindowManagerCallHelper::rejectedConfirmationEndsTheCall()
{
    signIn();
    Answer answers;
    // The answer is prepared before the question is asked. No must end the new call and leave the
    // ongoing one alone, so exactly one EndCall is expected, with the new call's id.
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

// Closing the box from its title bar must count as a No, so that a call is started only after an
// explicit Yes.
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
    // Has to happen before the emit, because the modal question is asked and answered while the
    // emit is still running.
    answer(answers);
    // Starts as the opposite of the expected value, so the check fails if nobody writes to it. For
    // the "yes" row it begins as false and has to become true.
    bool result = !ok;
    // The result comes back through a reference argument, which works only because the receiver
    // finishes before the emit returns.
    emit calls()->confirmCall(Call(next->getCall()), Call(ongoing->getCall()), result);
    QCOMPARE(result, ok);
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).title, QStringLiteral("Confirm Call"));
    QCOMPARE(answers.shown().at(0).text, QStringLiteral("Starting a call will put ongoing call on hold. Continue?"));
    QCOMPARE(answers.shown().at(0).modality, Qt::ApplicationModal);
}

void TestWindowManagerCallHelper::secondReportOpensNoSecondPopup()
{
    signIn();
    // Attached before the call rings in, so the first alert is counted and a second one would
    // raise the count to 2.
    QSignalSpy ringing(helper(), &Utils::WindowManagerCallHelper::playingIncomingCallAlert);
    CommunicationSession* session = ringIn(QStringLiteral("+4930111"));
    QVERIFY(session);
    QWidget* popup = m_Rig->popups->findCommsNotification(session, 0);
    QVERIFY(popup);
    QCOMPARE(ringing.size(), 1);

    // Called directly to act as a repeated report of the same session. The same popup pointer and
    // an unchanged alert count show that it had no effect.
    helper()->showCallNotification(session);
    QCOMPARE(m_Rig->popups->findCommsNotification(session, 0), popup);
    QCOMPARE(ringing.size(), 1);
}

// The rows show how the modes shape the caption. An 'executiveNameMode' of 'executive' drops the
// "is calling for" part, and an 'executiveNumberMode' of 'originator' adds the caller's number in
// brackets. With no modes given, the executive is named and the number is left out.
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
    // No contact has this number, so there is no name to call for: the caption shrinks to the
    // caller alone, and the number takes the place of the executive's name.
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

    // The rig is built here and not through signIn(), because the row's modes have to be in the
    // account's contact list at sign-in.
    m_Rig = std::make_unique<CommsWindowRig>();
    QVERIFY(m_Rig->signInWired(SimFixtures::oneAccount(SimFixtures::json(
        QByteArray("'contacts': [{'id': 1, 'firstName': 'Ada', 'lastName': 'Lovelace', 'executive': true, " + modes
            + "'numbers': {'work': '+49305551'}}]")
            .constData()))));
    // Address and display name describe the caller, while executive holds the address the call was
    // meant for. With +49305551 it matches Ada's work number in the contact above.
    Vorn::Backend::CallRecord forAda;
    forAda.address = QStringLiteral("+4930777");
    forAda.displayName = QStringLiteral("Reception");
    forAda.executive = executive;
    CommunicationSession* session = sessionOfCall(m_Rig->sim.service->calls().ringIn(User, forAda));
    QVERIFY(session);
    CallBasePtr* call = session->getCall();
    const Zu::Sip::UriPtr from = call->getFromUri();
    QVERIFY(from.Raw() && !from.Raw()->user().isEmpty());
    // The number is filled in only where the caption has a place for it, since QString::arg()
    // prints a warning when the marker is missing.
    const QString expected = caption.contains(QLatin1String("%1")) ? caption.arg(from.Raw()->user()) : caption;
    QVERIFY(!call->getPhoneNumber().isEmpty());

    auto* popup = qobject_cast<QML::CommunicationNotification*>(m_Rig->popups->findCommsNotification(session, 0));
    QVERIFY(popup);
    // The texts are read from the popup's scene, so the test waits for the popup to be on screen
    // before looking up the items.
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QQuickItem* header = SceneItems::named(popup->rootObject(), QStringLiteral("headerText"));
    QQuickItem* second = SceneItems::named(popup->rootObject(), QStringLiteral("secondText"));
    QVERIFY(header && second);
    QTRY_COMPARE(
        header->property("text").toString(), QStringLiteral("Executive Call (\u2068%1\u2069)").arg(executiveName));
    // The second row takes the number from getPhoneNumber(), while the caption takes it from the
    // user part of the From address, so the two are checked separately.
    QCOMPARE(second->property("text").toString(), QStringLiteral("%1 - Incoming call").arg(call->getPhoneNumber()));
    QCOMPARE(call->executiveName(), executiveName);
    QCOMPARE(call->getDisplayName(), expected);
    // The window object exists while the call is still ringing, so its title can be compared
    // before anyone answers.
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
    // The popup is expected to be deleted, not just hidden, and the QPointer turns null when that
    // happens.
    QPointer<QWidget> popup = m_Rig->popups->findCommsNotification(session, 0);
    QVERIFY(popup);
    const QString ringer = helper()->ringer()->file();
    // Confirms that the ringer is sounding first; otherwise the 0 at the end would prove nothing.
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
    // A precondition: the setting under test concerns audio calls, so a call with video would not
    // exercise it.
    QVERIFY(session->isOnlyAudioCall());
    auto* popup = qobject_cast<QML::CommunicationNotification*>(m_Rig->popups->findCommsNotification(session, 0));
    QVERIFY(popup);

    // Emitting the popup's own signal takes the place of a click on its accept button.
    emit popup->callNotificationAccepted();
    // The report and the visible window exclude each other: one report and a hidden window with
    // the setting off, no report and a visible window with it on.
    QCOMPARE(reported.size(), audioWindows ? 0 : 1);
    QML::CommunicationsWindow* window = m_Rig->manager->getCommsWindow(session);
    // The window object exists in both rows; just its visibility depends on the setting.
    QVERIFY(window);
    QCOMPARE(window->isVisible(), audioWindows);
}

void TestWindowManagerCallHelper::ringBackPlaysUntilAnswered()
{
    signIn();
    const QString ringBack = helper()->ringBack()->file();
    QCOMPARE(ringBack, QStringLiteral(":/sounds/calling.wav"));
    // The caller owns the provider that the factory returns. It is needed because the call is
    // placed through an action, as a user would do it, and not through the rig's place().
    std::unique_ptr<Vorn::Actions::Provider> actions(m_Rig->factory->createActionsProvider(nullptr, false));
    // Accepted actions and the contact they apply to are both set before trigger(), whose result
    // is checked.
    actions->setAcceptedActions({Vorn::Actions::Action::Call}, false);
    actions->setActionSource(m_Rig->sim.session->contactsManager()->getContact(1));
    QVERIFY(actions->trigger(Vorn::Actions::Action::Call));
    CommunicationSession* session = nullptr;
    QTRY_VERIFY(
        (session = m_Rig->sim.session->getCommsSessionController()->commsList().value(0)) && session->getCall());
    QTRY_COMPARE(m_Audio.device.playing(ringBack), 1);
    // The tone has to repeat, as it must last until the other side answers, however long that
    // takes.
    QVERIFY(m_Audio.device.plays.last().loop);
    // No ringer for a call the user places.
    QCOMPARE(m_Audio.device.playing(helper()->ringer()->file()), 0);

    QVERIFY(m_Rig->sim.service->calls().connectCall(User, session->getId()));
    QTRY_COMPARE(session->callState(), int(CallBasePtr::Connected));
    // Checked without waiting: by the time the state reads Connected, the tone must already have
    // stopped.
    QCOMPARE(m_Audio.device.playing(ringBack), 0);
}

void TestWindowManagerCallHelper::videoCallDrawsIntoItsWindow()
{
    signIn();
    CommunicationSession* session = m_Rig->place(QStringLiteral("+4930999"), QStringLiteral("video"));
    QVERIFY(session);
    QVERIFY(m_Rig->calls().connectCall(User, session->getId()));
    QPointer<QML::CommunicationsWindow> window;
    // The lookup is retried, since the window may come up some time after the call connects at the
    // service.
    QTRY_VERIFY((window = m_Rig->manager->getCommsWindow(session)));
    QML::Communications::VideoCall* video = window->videoCallWidget();
    QVERIFY(video);
    // The call draws the far end's picture into the surface the window's video widget registered.
    QTRY_VERIFY(!video->frame().isNull());
    // The ids that the call draws to must be those of this window's widget, for the remote picture
    // and for the preview alike.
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
    // Marks the call as one whose pictures come from the service, which is what sets this test
    // apart from the one above.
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
    // Waits until the call knows the widget's surfaces. Pictures sent earlier would have nowhere
    // to be drawn.
    QTRY_COMPARE(session->getCall()->remoteVideoWindow(), video->remoteWindowId());
    QCOMPARE(session->getCall()->previewVideoWindow(), video->previewWindowId());

    // Everything is captured by value, so the callback does not depend on how long the caller's
    // picture lives. QImage shares its data, so these copies are cheap.
    const auto send = [this](int to, bool preview, const QImage& picture) {
        m_Rig->sim.service->tellSignedIn(User, [to, preview, picture](Vorn::Backend::Connection* connection) {
            emit connection->callVideoFrame(to, preview, picture);
        });
    };
    // The two pictures differ in size and in colour, so mixing up remote picture and preview fails
    // the comparisons.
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
    // The local size must follow the picture the service sent, here 352 x 288, and not the 320 x
    // 240 of the remote one.
    QVERIFY(session->getCall()->getLocalVideoSize(width, height));
    QCOMPARE(QSize(width, height), own.size());
    // Another call's picture goes to that call only.
    QImage stranger(remote);
    stranger.fill(Qt::yellow);
    // This test rang in a single call, so the next id is not its session and the yellow picture
    // must not reach the window.
    send(id + 1, false, stranger);
    QCoreApplication::processEvents();
    QCOMPARE(video->frame(), remote);

    // Held: the surfaces go black, and pictures that still come are not drawn.
    QVERIFY(m_Rig->sim.service->calls().holdByPeer(User, id, true));
    // The hold has to take effect before the next picture is sent; otherwise that picture could be
    // drawn while the call still counts as active.
    QTRY_VERIFY(video->frame().isNull());
    send(id, false, remote);
    QCoreApplication::processEvents();
    QVERIFY(video->frame().isNull());
    // The preview must be empty too, although just the remote picture was sent again after the
    // hold.
    QVERIFY(video->preview()->frame().isNull());
}

QTEST_MAIN(TestWindowManagerCallHelper)
#include "tst_window_manager_call_helper.moc"
