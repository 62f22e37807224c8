// What the communications window does for its session, over a live service: the caption follows the
// other party (a transfer, a stranger, an executive's modes, the presence), the errors its panes show
// follow a language change, the unread count is the window's, closing during a call asks first (Escape
// as the close button), the help topic names what the session has, a call window loads no web engine,
// and a video call's window reads the devices so the chosen camera reaches the call. The layout is
// tst_communications_window.
#include "Providers/factory.h"
#include "Utils/settings/preferences_watcher.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/participants_pane.h"
#include "libqml/components/communications/share_pane.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "media_engine_configurator.h"
#include "support/comms_window_rig.h"
#include "support/marking_translator.h"
#include "support/media_files.h"
#include "support/message_window_test_answer.h"
#include "support/sim_fixtures.h"
#include "vorn/backend/call_record.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/media_engine/media_handler_video.h"
#include "vorn/my_room/meet_me_error_type.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/sim/calls_domain.h"
#include "zu/sip/uri.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;
using Vorn::MediaEngine::CallControllerBase;
using Vorn::MediaEngine::IMediaHandlerVideo;

namespace {

const QString User = QStringLiteral("x@example.net");
const QString AdaNumber = QStringLiteral("+49 30 1");
const QString GraceNumber = QStringLiteral("+49 30 2");

const QByteArray Contacts
    = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'numbers': {'work': '+49 30 1'}},"
                        " {'id': 2, 'name': 'Grace Hopper', 'im': 'grace@example.net',"
                        "  'presence': 'available', 'numbers': {'work': '+49 30 2'}}]");

} // namespace

class TestCommunicationsWindowSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void captionFollowsTheParty();
    void captionShowsThePresence();
    void captionWithoutPresenceIsTheName();
    void executiveCaptionFollowsTheModes_data();
    void executiveCaptionFollowsTheModes();
    void errorsShownFollowALanguageChange();
    void unseenMessagesAreCountedAndAlerted();
    void closingDuringACallAsks_data();
    void closingDuringACallAsks();
    void closingWithoutACallAsksNothing();
    void helpTopicNamesWhatTheSessionHas();
    void escapeClosesLikeTheCloseButton_data();
    void escapeClosesLikeTheCloseButton();
    void callWindowLoadsNoWebEngine();
    void callWindowReadsTheDevices();

private:
    void signIn(const QByteArray& members = Contacts, const QMap<int, QString>& config = {});
    // Places a call to the address and waits for its session; a video call with video both ways.
    CommunicationSession* place(const QString& address, const QString& media = QStringLiteral("audio"));
    // A window for the session, activated as the manager does.
    QML::CommunicationsWindow* open(CommunicationSession* session) { return m_Rig->open(session); }
    Vorn::Controllers::CommsSessionController* controller() const { return m_Rig->controller(); }

    QML::Style m_Style;
    std::unique_ptr<CommsWindowRig> m_Rig;
};

void TestCommunicationsWindowSession::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    qRegisterMetaType<CommunicationSession*>();
    QML::registerQmlTypes();
}

void TestCommunicationsWindowSession::init()
{
    m_Rig = std::make_unique<CommsWindowRig>();
}

void TestCommunicationsWindowSession::cleanup()
{
    m_Rig.reset();
}

void TestCommunicationsWindowSession::signIn(const QByteArray& members, const QMap<int, QString>& config)
{
    m_Rig->signIn(SimFixtures::oneAccount(members), config);
}

CommunicationSession* TestCommunicationsWindowSession::place(const QString& address, const QString& media)
{
    return media == QLatin1String("video") ? m_Rig->placeVideo(address) : m_Rig->place(address, media);
}

void TestCommunicationsWindowSession::captionFollowsTheParty()
{
    signIn();
    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    QCOMPARE(window->windowTitle(), QStringLiteral("Ada Lovelace"));

    // The consultation leg of a transfer says so.
    CommunicationSession* other = controller()->createSession(901);
    session->setCallTransferAssociatedSession(other, true);
    QCOMPARE(window->windowTitle(), QStringLiteral("Transfer Call: \u2068Ada Lovelace\u2069"));
    session->setCallTransferAssociatedSession(nullptr, false);
    QCOMPARE(window->windowTitle(), QStringLiteral("Ada Lovelace"));

    // A number outside the list is a temporary contact that names its window.
    CommunicationSession* stranger = place(QStringLiteral("+49 30 999"));
    QVERIFY(stranger);
    QVERIFY(stranger->getContact());
    QML::CommunicationsWindow strangerWindow(m_Rig->sim.session.get(), stranger, m_Rig->factory.get(), false);
    QVERIFY2(strangerWindow.windowTitle().contains(QLatin1String("999")), qPrintable(strangerWindow.windowTitle()));

    // A call for one of the user's executives names the caller as calling for the executive.
    Vorn::Backend::CallRecord forAda;
    forAda.address = QStringLiteral("+49 30 77");
    forAda.displayName = QStringLiteral("Reception");
    forAda.executive = AdaNumber;
    CommunicationSession* executive = m_Rig->waitForSession(m_Rig->calls().ringIn(User, forAda));
    QVERIFY(executive);
    QML::CommunicationsWindow executiveWindow(m_Rig->sim.session.get(), executive, m_Rig->factory.get(), false);
    QCOMPARE(
        executiveWindow.windowTitle(), QStringLiteral("\u2068Reception\u2069 is calling for \u2068Ada Lovelace\u2069"));
}

void TestCommunicationsWindowSession::executiveCaptionFollowsTheModes_data()
{
    QTest::addColumn<QByteArray>("modes");
    QTest::addColumn<QString>("caption"); // %1: the caller's number as the call gives it
    QTest::newRow("by default: calling for, no number")
        << QByteArray() << QStringLiteral("\u2068Reception\u2069 is calling for \u2068Ada Lovelace\u2069");
    QTest::newRow("calling for, with the number")
        << QByteArray("'executiveNameMode': 'originator', 'executiveNumberMode': 'originator', ")
        << QStringLiteral("\u2068Reception\u2069 (\u2068%1\u2069) is calling for \u2068Ada Lovelace\u2069");
    QTest::newRow("calling for, without the number")
        << QByteArray("'executiveNameMode': 'Originator', 'executiveNumberMode': 'Executive', ")
        << QStringLiteral("\u2068Reception\u2069 is calling for \u2068Ada Lovelace\u2069");
    QTest::newRow("the caller with the number")
        << QByteArray("'executiveNameMode': 'executive', 'executiveNumberMode': 'originator', ")
        << QStringLiteral("\u2068Reception\u2069 (\u2068%1\u2069)");
    QTest::newRow("the caller alone") << QByteArray(
        "'executiveNameMode': 'executive', 'executiveNumberMode': 'executive', ")
                                      << QStringLiteral("Reception");
}

void TestCommunicationsWindowSession::executiveCaptionFollowsTheModes()
{
    QFETCH(QByteArray, modes);
    QFETCH(QString, caption);
    signIn(SimFixtures::json(QByteArray("'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'executive': true, " + modes
        + "'numbers': {'work': '+49 30 1'}}]")
                                 .constData()));
    Vorn::Backend::CallRecord forAda;
    forAda.address = QStringLiteral("+49 30 77");
    forAda.displayName = QStringLiteral("Reception");
    forAda.executive = AdaNumber;
    CommunicationSession* executive = m_Rig->waitForSession(m_Rig->calls().ringIn(User, forAda));
    QVERIFY(executive);
    QVERIFY(executive->getCall());
    const Zu::Sip::UriPtr from = executive->getCall()->getFromUri();
    QVERIFY(from.Raw());
    QVERIFY(!from.Raw()->user().isEmpty());
    QML::CommunicationsWindow window(m_Rig->sim.session.get(), executive, m_Rig->factory.get(), false);
    QCOMPARE(window.windowTitle(), caption.contains(QLatin1String("%1")) ? caption.arg(from.Raw()->user()) : caption);
}

// The window hands a language change to its panes (each pane's own wording is its test) and offers
// their errors to the scenes.
void TestCommunicationsWindowSession::errorsShownFollowALanguageChange()
{
    signIn();
    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    window->sharePane()->onDXVerror(DXVClient::DXVLIBERROR(13), DXVClient::ErrorType(1));
    window->participantsPane()->onMeetMeErrorReceived(Vorn::MyRoom::MeetMeErrorType(1));
    const QString share = window->property("dxvError").toString();
    const QString conference = window->property("meetMeError").toString();
    QVERIFY(!share.isEmpty() && !conference.isEmpty());
    // The scene reads the texts again when told they changed.
    QSignalSpy shareChanged(window, SIGNAL(dxvErrorChanged()));
    QSignalSpy conferenceChanged(window, SIGNAL(meetMeErrorChanged()));
    MarkingTranslator texts("Utils::StringHelper");
    MarkingTranslator pane("QML::Communications::ParticipantsPane");
    QCoreApplication::installTranslator(&texts);
    QCoreApplication::installTranslator(&pane);
    QTRY_VERIFY(!shareChanged.isEmpty() && !conferenceChanged.isEmpty());
    QCOMPARE(window->property("dxvError").toString(), "<" + share + ">");
    QCOMPARE(window->property("meetMeError").toString(), "<" + conference + ">");
    QCoreApplication::removeTranslator(&texts);
    QCoreApplication::removeTranslator(&pane);
    QTRY_COMPARE(window->property("dxvError").toString(), share);
}

void TestCommunicationsWindowSession::captionShowsThePresence()
{
    // Presence (6) and chat with presence (361) on.
    signIn(Contacts, {{6, QStringLiteral("true")}, {361, QStringLiteral("true")}});
    CommunicationSession* session = place(GraceNumber);
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("\u2068Grace Hopper\u2069 (Available)"));
    QVERIFY(m_Rig->sim.service->presence().setPresence(User, 2, 4));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("\u2068Grace Hopper\u2069 (Away)"));
    QCOMPARE(window->windowIconText(), window->windowTitle());
}

// Calls alone, as over SIP (chat with presence, 361, off): a party outside the list whose address reads
// like a chat address is captioned by the address, with no presence added.
void TestCommunicationsWindowSession::captionWithoutPresenceIsTheName()
{
    signIn(Contacts, {{361, QStringLiteral("false")}});
    CommunicationSession* session = place(QStringLiteral("bob@example.net"));
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("bob@example.net"));
}

// The window's part of the count (tst_chat_pane counts): the chat becoming the active part resets
// the pane, the pane's alert plays the window's sound, and the window offers the count.
void TestCommunicationsWindowSession::unseenMessagesAreCountedAndAlerted()
{
    signIn();
    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    QSignalSpy count(window, &QML::CommunicationsWindow::newMessageCountChanged);
    QSignalSpy sound(window, &QML::CommunicationsWindow::playIncomingMessageSound);

    // Messages while the chat is not active count, and an inactive window alerts for each.
    window->incomingMessage();
    window->incomingMessage();
    QCOMPARE(window->newMessageCount(), 2);
    QCOMPARE(window->property("newMessageCount").toInt(), 2);
    QCOMPARE(count.count(), 2);
    QCOMPARE(sound.count(), 2);

    // The chat becomes active: the count goes back to 0, and later messages do not count.
    session->setState(session->getState() | CommunicationSession::ChatState);
    QCOMPARE(window->newMessageCount(), 0);
    QCOMPARE(count.count(), 3);
    window->incomingMessage();
    QCOMPARE(window->newMessageCount(), 0);
    QCOMPARE(sound.count(), 3);
}

void TestCommunicationsWindowSession::closingDuringACallAsks_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("no keeps the call") << false;
    QTest::newRow("yes ends it") << true;
}

void TestCommunicationsWindowSession::closingDuringACallAsks()
{
    QFETCH(bool, confirm);
    signIn();
    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    Dialogs::MessageWindowTestAnswer answer;
    answer.press(confirm ? QDialogButtonBox::Yes : QDialogButtonBox::No);
    QVERIFY(!window->close());
    // A second close while the question is open asks nothing more.
    QVERIFY(!window->close());
    QTRY_COMPARE(answer.pendingAnswers(), 0);
    QCOMPARE(answer.shown().size(), 1);
    QCOMPARE(answer.shown().at(0).title, QStringLiteral("Warning - End Call?"));
    QCOMPARE(answer.shown().at(0).text,
        QStringLiteral("Closing this communication window will end the call. Are you sure you want to end the call "
                       "and close the window?"));
    QCOMPARE(answer.shown().at(0).buttons, QDialogButtonBox::Yes | QDialogButtonBox::No);
    if (confirm) {
        QTRY_VERIFY(!m_Rig->window);
        QTRY_COMPARE(m_Rig->sim.service->requests(Request::EndCall).size(), 1);
    } else {
        QTest::qWait(50);
        QVERIFY(m_Rig->window);
        QVERIFY(window->isVisible());
        QCOMPARE(m_Rig->sim.service->requests(Request::EndCall).size(), 0);
        // Asked again, it asks again.
        answer.press(QDialogButtonBox::No);
        QVERIFY(!window->close());
        QTRY_COMPARE(answer.shown().size(), 2);
    }
}

void TestCommunicationsWindowSession::closingWithoutACallAsksNothing()
{
    signIn();
    CommunicationSession* session = controller()->createSession(900);
    session->setState(CommunicationSession::ChatState);
    QML::CommunicationsWindow* window = open(session);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    Dialogs::MessageWindowTestAnswer answer;
    QVERIFY(window->close());
    QTRY_VERIFY(!m_Rig->window);
    QCOMPARE(answer.shown().size(), 0);
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::CloseChat).size(), 1);
}

void TestCommunicationsWindowSession::helpTopicNamesWhatTheSessionHas()
{
    signIn();
    QML::CommunicationsWindow none(m_Rig->sim.session.get(), nullptr, m_Rig->factory.get(), false);
    QCOMPARE(none.helpContext(), QStringLiteral("comm"));

    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    QTRY_VERIFY(session->callActive());
    QCOMPARE(window->helpContext(), QStringLiteral("comm|call"));
}

void TestCommunicationsWindowSession::escapeClosesLikeTheCloseButton_data()
{
    QTest::addColumn<bool>("call");
    QTest::newRow("a call asks first") << true;
    QTest::newRow("a chat closes") << false;
}

void TestCommunicationsWindowSession::escapeClosesLikeTheCloseButton()
{
    QFETCH(bool, call);
    signIn();
    CommunicationSession* session = nullptr;
    if (call) {
        session = place(AdaNumber);
    } else {
        session = controller()->createSession(900);
        session->setState(CommunicationSession::ChatState);
    }
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    window->showAndActivate();
    QVERIFY(QTest::qWaitForWindowActive(window));
    Dialogs::MessageWindowTestAnswer answer;
    answer.press(QDialogButtonBox::No);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Escape);
    if (call) {
        // During a call Escape asks, as closing does; "No" keeps the window and the call.
        QTRY_COMPARE(answer.shown().size(), 1);
        QCOMPARE(answer.shown().at(0).title, QStringLiteral("Warning - End Call?"));
        QVERIFY(m_Rig->window);
        QCOMPARE(m_Rig->sim.service->requests(Request::EndCall).size(), 0);
    } else {
        QTRY_VERIFY(!m_Rig->window);
        QCOMPARE(answer.shown().size(), 0);
        QTRY_COMPARE(m_Rig->sim.service->requests(Request::CloseChat).size(), 1);
    }
}

void TestCommunicationsWindowSession::callWindowLoadsNoWebEngine()
{
    signIn();
    CommunicationSession* session = place(AdaNumber, QStringLiteral("video"));
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    window->showAndActivate();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(!MediaFiles::libraryMapped("libQt5WebEngine"));
}

// The devices are read when a video call's window opens, so the camera and resolution the user
// chose reach the call's camera.
void TestCommunicationsWindowSession::callWindowReadsTheDevices()
{
    signIn();
    CallControllerBase* engine = m_Rig->sim.session->getCallController();
    engine->setDeviceSource([] {
        Vorn::Media::Devices machine;
        machine.cameras = {{"cam-a", QStringLiteral("Camera A")}, {"cam-b", QStringLiteral("Camera B")}};
        machine.defaultCamera = "cam-a";
        return machine;
    });
    Vorn::writeSetting(Vorn::SettingsCatalogue::VideoCaptureDevice, QStringLiteral("cam-b"));
    Vorn::writeSetting(Vorn::SettingsCatalogue::VideoCaptureResolution, int(IMediaHandlerVideo::Hd));
    // Wired as the session scope wires it.
    Preferences::WatcherImpl watcher(nullptr);
    MediaEngineConfigurator configurator(
        &watcher, engine->GetMediaHandlerAudio(), engine->GetMediaHandlerVideo(), nullptr);
    connect(engine, &CallControllerBase::devicesRead, &configurator, &MediaEngineConfigurator::configChanged);
    // An audio call's window leaves them unread.
    CommunicationSession* audio = m_Rig->waitForSession(m_Rig->calls().ringIn(User, GraceNumber));
    QVERIFY(audio);
    {
        QML::CommunicationsWindow window(m_Rig->sim.session.get(), audio, m_Rig->factory.get(), false);
        window.Activate();
        window.ActivateCall();
    }
    QVERIFY(!engine->devicesLoaded());

    CommunicationSession* video
        = m_Rig->waitForSession(m_Rig->calls().ringIn(User, AdaNumber, QStringLiteral("video")));
    QVERIFY(video);
    QVERIFY(!engine->devicesLoaded());
    open(video);
    QVERIFY(engine->devicesLoaded());
    const IMediaHandlerVideo::Camera camera = engine->GetMediaHandlerVideo()->captureCamera();
    QCOMPARE(camera.name(), QByteArray("cam-b"));
    QCOMPARE(camera.selectedProfileLevel(), int(IMediaHandlerVideo::Hd));
}

QTEST_MAIN(TestCommunicationsWindowSession)
#include "tst_communications_window_session.moc"
