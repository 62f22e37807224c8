// The communications window's dial pad over a live service: keys typed or clicked become tones on
// the session's call (what the service received is checked), Ctrl+V sends the clipboard's number
// as one sequence, Escape and a lost activation hide it, and the digits (often a PIN) are neither
// logged nor kept once the call ends.
#include "libqml/components/communications/communication_window_dialpad.h"
#include "libqml/utils/style.h"
#include "qt_message_handler.h"
#include "support/log_capture.h"
#include "support/qml_test_main.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

// The same account signs in and is named to the simulated calls domain when a call is connected or
// ended, so these uses must agree.
const QString User = QStringLiteral("x@example.net");
// The number place() dials; it is Ada's work number in Contacts and must stay equal to it for the
// call to be to a known contact.
const QString AdaNumber = QStringLiteral("+49 30 1");
const QByteArray Contacts
    = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada', 'numbers': {'work': '+49 30 1'}}]");
const QUrl Scene(QStringLiteral("qrc:/windows/CommunicationsWindow/Dialpad/Dialpad.qml"));

} // namespace

// Each test runs on a freshly signed-in session. place() starts a call and builds the pad on its
// session, and connected() goes on to bring that call up. press() hands keys to the pad's handler
// directly, and the result is read at two ends: sentTones() gives what the service received,
// display() what the pad's scene shows.
class TestCommunicationWindowDialpad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysBecomeTones_data();
    void keysBecomeTones();
    void clickedKeysBecomeTones();
    void withoutACallNothingIsSent();
    void pasteSendsOneSequence_data();
    void pasteSendsOneSequence();
    void escapeHidesOnlyAVisibleDialpad();
    void losingActivationHidesIt();
    void digitsAreClearedWhenTheCallEnds();
    void digitsAreNeverLogged();

private:
    // Both helpers return null when the wait runs out, and place() then builds no pad, so a test
    // checks the result before it touches m_Dialpad.
    CommunicationSession* place();
    CommunicationSession* connected();
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString());
    QStringList sentTones() const;
    QString display() const;
    Vorn::Controllers::CommsSessionController* controller() const { return m_Sim.session->getCommsSessionController(); }
    Vorn::Sim::CallsDomain& calls() const { return m_Sim.service->calls(); }

    QML::Style m_Style;
    SimSession m_Sim;
    // Declared after m_Sim so that it is destroyed first: the pad is built on a session that comes
    // from the simulation.
    std::unique_ptr<QML::CommunicationWindowDialpad> m_Dialpad;
};

void TestCommunicationWindowDialpad::init()
{
    m_Sim.load(SimFixtures::oneAccount(Contacts));
    m_Sim.signIn(User, QStringLiteral("p"));
}

void TestCommunicationWindowDialpad::cleanup()
{
    // The pad goes before the simulation whose session it was given.
    m_Dialpad.reset();
    m_Sim.reset();
}

CommunicationSession* TestCommunicationWindowDialpad::place()
{
    // Counted before the request is sent, so the new session is noticed whether it appears during
    // the send or later from the event loop.
    const int before = controller()->commsList().size();
    controller()->getRequestChannel()->send(Request::StartCall,
        {{QStringLiteral("addresses"), QStringList {AdaNumber}}, {QStringLiteral("media"), QStringLiteral("audio")}},
        controller(), nullptr, nullptr);
    if (!QTest::qWaitFor([&] { return controller()->commsList().size() > before; }))
        return nullptr;
    // Takes the new session to be the one at the end of the list.
    CommunicationSession* session = controller()->commsList().last();
    m_Dialpad = std::make_unique<QML::CommunicationWindowDialpad>(session, nullptr);
    // As a communications window gives it: the scene comes when the pad shows or a tone needs it.
    m_Dialpad->loadSourceWhenShown(Scene);
    // Drops what the service recorded so far, so that a test sees only the requests it causes
    // itself.
    m_Sim.service->clearRequests();
    return session;
}

CommunicationSession* TestCommunicationWindowDialpad::connected()
{
    CommunicationSession* session = place();
    if (!session)
        return nullptr;
    // The service's side of the call is connected here; the session learns of it while the wait
    // below runs the event loop.
    calls().connectCall(User, session->getId());
    const bool up = QTest::qWaitFor([session] { return session->callState() == CallBasePtr::InACall; });
    return up ? session : nullptr;
}

void TestCommunicationWindowDialpad::press(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // The text is empty unless a caller gives one, so the digits the tests expect must come from
    // the key code alone. Only a press is made, with no release.
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    m_Dialpad->keyHandler(&event);
}

QStringList TestCommunicationWindowDialpad::sentTones() const
{
    QStringList tones;
    // One entry for each request, in the order of the service's list. This tells typing from
    // pasting: three typed keys give "1", "2", "3", a pasted 123 gives the single entry "123".
    for (const Request& request : m_Sim.service->requests(Request::SendDtmf))
        tones << request.payload.value(QStringLiteral("digits")).toString();
    return tones;
}

QString TestCommunicationWindowDialpad::display() const
{
    // A pad that has not made its scene shows nothing.
    if (!m_Dialpad->rootObject())
        return QString();
    QQuickItem* item = SceneItems::named(m_Dialpad->rootObject(), QStringLiteral("dialpadDisplay"));
    // A missing item gives a text no test expects, so it fails the comparison instead of passing
    // for an empty display.
    return item ? item->property("text").toString() : QStringLiteral("(no display)");
}

void TestCommunicationWindowDialpad::keysBecomeTones_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("tones");
    QTest::addColumn<QString>("shown");

    QTest::newRow("digits") << QList<int> {Qt::Key_4, Qt::Key_0, Qt::Key_9} << QStringList {"4", "0", "9"} << "409";
    QTest::newRow("star and hash") << QList<int> {Qt::Key_Asterisk, Qt::Key_NumberSign} << QStringList {"*", "#"}
                                   << "*#";
    // Qt has two codes for this, Key_Return on the main keyboard and Key_Enter on the keypad; both
    // must give the hash.
    QTest::newRow("return and enter are hash")
        << QList<int> {Qt::Key_Return, Qt::Key_Enter} << QStringList {"#", "#"} << "##";
    // The 7 comes last on purpose: once its tone is there, a tone from an earlier key would stand
    // before it in the list.
    QTest::newRow("other keys are ignored")
        << QList<int> {Qt::Key_A, Qt::Key_Plus, Qt::Key_Comma, Qt::Key_7} << QStringList {"7"} << "7";
}

void TestCommunicationWindowDialpad::keysBecomeTones()
{
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, tones);
    QFETCH(QString, shown);

    QVERIFY(connected());
    // The dial pad need not be open, nor have made its scene: the window hands it every key.
    QVERIFY(!m_Dialpad->isVisible());
    QVERIFY(!m_Dialpad->rootObject());
    for (int key : keys)
        press(key);
    // The wait also lets the first tone make the scene, without which display() would give an
    // empty string below.
    QTRY_COMPARE(sentTones(), tones);
    QCOMPARE(display(), shown);
}

void TestCommunicationWindowDialpad::clickedKeysBecomeTones()
{
    QVERIFY(connected());
    m_Dialpad->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Dialpad.get()));
    // The keys sit in a grid, "1" to "9", "*", "0", "#".
    QQuickItem* root = m_Dialpad->rootObject();
    for (const char* name : {"commsDialpadKey_3", "commsDialpadKey_*", "commsDialpadKey_#"}) {
        QQuickItem* key = SceneItems::named(root, QLatin1String(name));
        QVERIFY2(key, name);
        // The key's middle in scene coordinates, which the click takes as a position in the pad's
        // window.
        const QPoint centre = key->mapToScene(QPointF(key->width() / 2, key->height() / 2)).toPoint();
        QTest::mouseClick(m_Dialpad.get(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    QTRY_COMPARE(sentTones(), (QStringList {"3", "*", "#"}));
    QCOMPARE(display(), QStringLiteral("3*#"));
}

void TestCommunicationWindowDialpad::withoutACallNothingIsSent()
{
    // The call never connects and ends: the keys then have no call to go to.
    CommunicationSession* session = place();
    QVERIFY(session);
    // The session may be deleted once its call has ended. The guarded pointer then turns null, so
    // the wait below can ask for the state without reading a deleted object.
    const QPointer<CommunicationSession> guarded(session);
    QVERIFY(calls().endCall(User, session->getId()));
    // A session left with nothing goes.
    QTRY_VERIFY(!guarded || guarded->callState() == CallBasePtr::NotInACall);
    press(Qt::Key_5);
    QGuiApplication::clipboard()->setText(QStringLiteral("123"));
    press(Qt::Key_V, Qt::ControlModifier);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(50);
    QVERIFY(sentTones().isEmpty());
    QCOMPARE(display(), QString());
}

void TestCommunicationWindowDialpad::pasteSendsOneSequence_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("tones");

    QTest::newRow("ctrl+v") << int(Qt::ControlModifier) << "123" << QStringList {"123"};
    QTest::newRow("ctrl+shift+v") << int(Qt::ControlModifier | Qt::ShiftModifier) << "123" << QStringList {"123"};
    // Letters, colon, spaces and hyphen drop out, which leaves 4, 7, 1 and # as one sequence.
    QTest::newRow("only what can be dialled") << int(Qt::ControlModifier) << "PIN: 4-7 1#" << QStringList {"471#"};
    // Nothing is left after filtering, so no request goes out, not even one with empty digits.
    QTest::newRow("nothing to dial") << int(Qt::ControlModifier) << "hello" << QStringList {};
    // The clipboard holds digits here, so only the missing Ctrl keeps them from being sent.
    QTest::newRow("v alone is no paste") << int(Qt::NoModifier) << "123" << QStringList {};
}

void TestCommunicationWindowDialpad::pasteSendsOneSequence()
{
    QFETCH(int, modifiers);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, tones);

    QVERIFY(connected());
    QGuiApplication::clipboard()->setText(clipboard);
    // The flags travel through the data table as an int and become modifiers again here.
    press(Qt::Key_V, Qt::KeyboardModifiers(modifiers));
    if (tones.isEmpty()) {
        // Nothing is to come: only a short wait can show it.
        QTest::qWait(50);
        QVERIFY(sentTones().isEmpty());
        QCOMPARE(display(), QString());
        return;
    }
    QTRY_COMPARE(sentTones(), tones);
    QCOMPARE(display(), tones.join(QString()));
}

void TestCommunicationWindowDialpad::escapeHidesOnlyAVisibleDialpad()
{
    QVERIFY(connected());
    QSignalSpy changed(m_Dialpad.get(), &QML::CommunicationWindowDialpad::dialpadVisibleChanged);
    press(Qt::Key_Escape);
    QCOMPARE(changed.count(), 0);

    m_Dialpad->show();
    QVERIFY(m_Dialpad->isVisible());
    press(Qt::Key_Escape);
    QVERIFY(!m_Dialpad->isVisible());
    // The spy has listened since before show(), so showing and hiding together gave one signal.
    QCOMPARE(changed.count(), 1);
    QVERIFY(sentTones().isEmpty());
}

void TestCommunicationWindowDialpad::losingActivationHidesIt()
{
    QVERIFY(connected());
    m_Dialpad->show();
    QSignalSpy changed(m_Dialpad.get(), &QML::CommunicationWindowDialpad::dialpadVisibleChanged);
    QEvent deactivate(QEvent::WindowDeactivate);
    // sendEvent() delivers before it returns, so the checks need no wait, and the test does not
    // depend on the platform really moving the activation.
    QCoreApplication::sendEvent(m_Dialpad.get(), &deactivate);
    QVERIFY(!m_Dialpad->isVisible());
    QCOMPARE(changed.count(), 1);
}

void TestCommunicationWindowDialpad::digitsAreClearedWhenTheCallEnds()
{
    CommunicationSession* session = connected();
    QVERIFY(session);
    for (int key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4})
        press(key);
    // The digits must be seen first, since display() is also empty before anything was typed.
    QTRY_COMPARE(display(), QStringLiteral("1234"));

    // The other party hangs up: the PIN typed is gone from the dial pad.
    QVERIFY(calls().endCall(User, session->getId()));
    QTRY_COMPARE(display(), QString());
}

void TestCommunicationWindowDialpad::digitsAreNeverLogged()
{
    QVERIFY(connected());
    // The program's own route: Qt and QML messages into the platform log.
    LogCapture log;
    // The handler in place until now is kept, to be put back once the pad has been used.
    const QtMessageHandler previous = qInstallMessageHandler(qtMessageHandler);
    const QString pin = QStringLiteral("73915");
    // Qt's digit key codes are consecutive, so Key_0 plus 7 is Key_7.
    for (const QChar digit : pin)
        press(Qt::Key_0 + digit.digitValue());
    // Keys reach the scene from the event loop, a paste at once.
    QTRY_COMPARE(display(), pin);
    // Pasting only after the typed digits are shown keeps the order: the paste, which enters at
    // once, could otherwise land ahead of them.
    QGuiApplication::clipboard()->setText(QStringLiteral("86420"));
    press(Qt::Key_V, Qt::ControlModifier);
    m_Dialpad->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Dialpad.get()));
    QQuickItem* key = SceneItems::named(m_Dialpad->rootObject(), QStringLiteral("commsDialpadKey_8"));
    QVERIFY(key);
    QTest::mouseClick(m_Dialpad.get(), Qt::LeftButton, Qt::NoModifier,
        key->mapToScene(QPointF(key->width() / 2, key->height() / 2)).toPoint());
    // Five typed digits give five requests, the whole paste one and the click one, seven in all.
    QTRY_COMPARE(sentTones().size(), pin.size() + 2);
    // The display runs the three sources together: 73915, 86420 and 8 read 73915864208.
    QCOMPARE(display(), pin + QStringLiteral("86420") + QStringLiteral("8"));
    qInstallMessageHandler(previous);
    // With no message captured, the loop below would pass without having checked anything.
    QVERIFY(!log.messages().isEmpty());
    for (const QString& message : log.messages()) {
        // The first four of the five digits are enough to look for, so a message with the number
        // still incomplete is caught too.
        QVERIFY2(!message.contains(QLatin1String("7391")), qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("8642")), qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("dp8")), qPrintable(message));
    }
}

ZARN_QML_TEST_MAIN(TestCommunicationWindowDialpad)
#include "tst_communication_window_dialpad.moc"
