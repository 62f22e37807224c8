/*
 * Exercises the message box through its constructor, its non-blocking show helpers and its
 * blocking exec helpers, checking the form, the reported button, the result and the order of
 * signals. An exec call returns only when its box is done, so a test that needs an answer arms a
 * MessageWindowTestAnswer first and opens the box afterwards. The armed handler attaches a
 * NotificationLog, then presses, closes or deletes the box while the event loop runs. Several data
 * tables repeat the same expectations with a blocking flag. Settings are cleared before each run
 * and leftover boxes are deleted after it, so no run depends on another.
 */
#include "Dialogs/message_window.h"
#include "Utils/windowing/window_manager.h"
#include "support/marking_translator.h"
#include "support/message_window_test_answer.h"
#include "support/settings_store_fixture.h"
#include "vorn/settings/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>
#include <QtTest>

#include <memory>

using Dialogs::MessageWindow;
using Dialogs::MessageWindowTestAnswer;
using Button = QDialogButtonBox::StandardButton;
using Buttons = QDialogButtonBox::StandardButtons;

// Test data columns travel as QVariant, which needs these types declared as metatypes, and the
// macro has to stand at global scope, outside the namespace below. Button and Buttons are aliases
// of the first two types, so they are covered as well.
Q_DECLARE_METATYPE(QDialogButtonBox::StandardButton)
Q_DECLARE_METATYPE(QDialogButtonBox::StandardButtons)
Q_DECLARE_METATYPE(QDialogButtonBox::ButtonRole)

namespace {

// Shared by the helpers below and by the checks, so that what a box displays can be compared with
// exactly what was passed in.
const QString Title = QStringLiteral("Remove Contact");
const QString Text = QStringLiteral("Remove Ann from your contacts?");
// What a blocking function's clicked argument holds before the call; no row presses it.
constexpr Button Untouched = QDialogButtonBox::Discard;

// Has no metatype declaration, so data tables store it as int and the tests cast it back with
// Kind(kind).
enum Kind { Critical, Warning, Information, Question };

// The box's notifications, in the order they came.
class NotificationLog
{
public:
    // The lambdas run directly when a signal is emitted, so the entries keep the order of
    // emission. They capture this without a context object, so the log must outlive any box it is
    // attached to. Attach before pressing anything, or the first signals are missed.
    void attach(MessageWindow* box)
    {
        QObject::connect(box, &MessageWindow::messageAccepted,
            [this](bool dontAsk) { m_Entries << QStringLiteral("messageAccepted(%1)").arg(text(dontAsk)); });
        QObject::connect(box, &MessageWindow::messageRejected,
            [this](bool dontAsk) { m_Entries << QStringLiteral("messageRejected(%1)").arg(text(dontAsk)); });
        QObject::connect(box, &MessageWindow::accepted, [this](bool accepted, bool dontAsk) {
            // Both values are put in by one call; an accepted box with its check box left alone
            // gives "accepted(true,false)".
            m_Entries << QStringLiteral("accepted(%1,%2)").arg(text(accepted), text(dontAsk));
        });
        QObject::connect(box, &MessageWindow::closed, [this] { m_Entries << QStringLiteral("closed()"); });
    }
    const QStringList& entries() const { return m_Entries; }

private:
    static QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    QStringList m_Entries;
};

// What a button press must produce, in this order.
QStringList pressNotifications(bool accepted, bool dontAskAgain)
{
    // For example, accepted with an unticked check box gives messageAccepted(false),
    // accepted(true,false), closed(). The strings must match the format used by NotificationLog
    // letter for letter, since the lists are compared whole.
    const QString dontAsk = dontAskAgain ? QStringLiteral("true") : QStringLiteral("false");
    if (accepted)
        return {QStringLiteral("messageAccepted(%1)").arg(dontAsk), QStringLiteral("accepted(true,%1)").arg(dontAsk),
            QStringLiteral("closed()")};
    return {QStringLiteral("messageRejected(%1)").arg(dontAsk), QStringLiteral("accepted(false,%1)").arg(dontAsk),
        QStringLiteral("closed()")};
}

// Opens a blocking box of the given kind and passes on only what that helper takes. Critical and
// Warning drop showNeverAskAgain, appModal and focus; Information drops focus; Question drops
// showNeverAskAgain. Rows must therefore not expect a dropped option to have an effect.
int execBox(Kind kind, Buttons buttons, Button* clicked, bool showNeverAskAgain, bool appModal,
    Button focus = QDialogButtonBox::NoButton)
{
    switch (kind) {
    case Critical:
        return MessageWindow::execCritical(Title, Text, false, buttons, clicked);
    case Warning:
        return MessageWindow::execWarning(Title, Text, false, buttons, clicked);
    case Information:
        return MessageWindow::execInformation(Title, Text, false, buttons, clicked, showNeverAskAgain, appModal);
    case Question:
        return MessageWindow::execQuestion(Title, Text, appModal, false, buttons, clicked, focus);
    }
    // Reached only for a value outside Kind. It differs from both 1 and 0, so a comparison with an
    // expected result fails.
    return -1;
}

// The non-blocking counterpart of execBox. Here appModal reaches only the question box and delayMs
// only the information box, while Critical and Warning take neither these nor the check box flag.
// The box deletes itself once closed, so callers keep the result in a QPointer and wait for it to
// become null.
MessageWindow* showBox(Kind kind, Buttons buttons, bool showNeverAskAgain, bool appModal, int delayMs = 0)
{
    switch (kind) {
    case Critical:
        return MessageWindow::showCritical(Title, Text, false, buttons);
    case Warning:
        return MessageWindow::showWarning(Title, Text, false, buttons);
    case Information:
        return MessageWindow::showInformation(Title, Text, false, delayMs, buttons, showNeverAskAgain);
    case Question:
        return MessageWindow::showQuestion(Title, Text, false, buttons, showNeverAskAgain, appModal);
    }
    return nullptr;
}

// Hidden top-level widgets are listed too, so an information box still waiting for its delay
// counts as open. A closed box also counts until it is actually destroyed, which is why tests
// retry when they expect an empty list.
QList<MessageWindow*> openBoxes()
{
    QList<MessageWindow*> boxes;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        if (auto* box = qobject_cast<MessageWindow*>(widget))
            boxes << box;
    }
    return boxes;
}

// The string must equal the check box's object name exactly as spelled here, because findChild
// returns null for any other name. The box itself always has the check box, hidden or not, as
// constructorBuildsForm checks.
QCheckBox* neverAskAgain(MessageWindow* box)
{
    return box->findChild<QCheckBox*>(QStringLiteral("newerAskAgain"));
}

// findChild searches every level below the box, so the button box need not be a direct child.
QDialogButtonBox* buttonBox(MessageWindow* box)
{
    return box->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
}

// The milliseconds from a start until the watched widget is first shown, -1 until then.
class ShowClock : public QObject
{
public:
    // Measures from since, which the caller started before the box's own timer.
    ShowClock(QWidget* widget, const QElapsedTimer& since)
        : m_Timer(since)
    {
        // The filter sees the event before the widget handles it. Qt drops the filter when either
        // object is destroyed, so the clock and the widget may go in either order.
        widget->installEventFilter(this);
    }
    qint64 shownAfter() const { return m_ShownAfter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first show is recorded. If the widget appears after 2003 ms and is hidden and
        // shown again later, the value stays 2003.
        if (event->type() == QEvent::Show && m_ShownAfter < 0)
            m_ShownAfter = m_Timer.elapsed();
        // The base class returns false, so the event goes on to the widget and the clock merely
        // observes.
        return QObject::eventFilter(watched, event);
    }

private:
    // A copy with the same starting point as the caller's timer, so times from both can be
    // compared.
    QElapsedTimer m_Timer;
    qint64 m_ShownAfter = -1;
};

// A caller keeping the box's "Never ask again" under its own key, as the program's callers do.
class RemoveContactConfirmation : public QObject
{
    Q_OBJECT
public:
    static QString key() { return QStringLiteral("settings/confirmations/removeContact"); }

    // Asks unless the user chose not to be asked; then the stored answer stands.
    void ask()
    {
        // Looks for the key's presence, not its value: a kept "No" is stored as false and must
        // still count as an answer. In that case answered is emitted before ask() returns,
        // otherwise only after the user has pressed a button, so listeners have to be connected
        // before the call.
        Vorn::Settings settings(Vorn::Settings::User);
        if (settings.contains(key())) {
            emit answered(settings.value(key()).toBool());
            return;
        }
        MessageWindow* box = MessageWindow::showQuestion(
            Title, Text, false, QDialogButtonBox::Yes | QDialogButtonBox::No, true, false);
        // Connecting after the box is shown is early enough, because the press arrives later
        // through the event loop. The context object cuts the connection if this object goes
        // first. The answer is stored before answered is emitted, so a listener can already read
        // it. Closing the box without a button emits no accepted, so then nothing is stored and
        // answered stays silent.
        connect(box, &MessageWindow::accepted, this, [this](bool accepted, bool dontAskAgain) {
            if (dontAskAgain)
                Vorn::Settings(Vorn::Settings::User).setValue(key(), accepted);
            emit answered(accepted);
        });
    }

signals:
    void answered(bool yes);
};

// Ways to end a box other than pressing one of its buttons. The first two and RegistryClose are
// expected to give closed() alone, AcceptAndClose gives messageAccepted before it, and the two
// deletions give no signal at all.
enum CloseWay { TitleBar, CloseMessage, AcceptAndClose, RegistryClose, RegistryDelete, Delete };

// Treat box as gone once this returns: Delete destroys it on the spot, and the other ways may
// leave it on its way out.
void closeBox(MessageWindow* box, CloseWay way, Utils::WindowManager& registry)
{
    switch (way) {
    case TitleBar:
        MessageWindowTestAnswer::titleBarClose(box);
        break;
    case CloseMessage:
        box->closeMessage();
        break;
    case AcceptAndClose:
        box->acceptAndClose();
        break;
    case RegistryClose:
        // The registry has to know the box before the sign-out call, which is then expected to
        // close it with its closed() signal.
        registry.registerWindow(box);
        registry.cbSigningOut();
        break;
    case RegistryDelete:
        // Same registration, but the end of the session is expected to destroy the box without
        // closed().
        registry.registerWindow(box);
        registry.cbSessionClosed();
        break;
    case Delete:
        delete box;
        break;
    }
}

} // namespace

// Qt Test finds the private slots by name through the meta-object. A slot ending in _data fills
// the rows for the test of the same name, which then runs once per row. initTestCase runs once
// before the tests, while init and cleanup run around each row.
class TestMessageWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructorBuildsForm_data();
    void constructorBuildsForm();
    void shownBoxKeepsTheSizeOfItsContent();
    void standardButtonTexts_data();
    void standardButtonTexts();
    void helpers_data();
    void helpers();
    void neverAskAgainIsReported_data();
    void neverAskAgainIsReported();
    void callerKeepsNeverAskAgainUnderItsOwnKey();
    void closingWithoutButton_data();
    void closingWithoutButton();
    void messageIsPlainText_data();
    void messageIsPlainText();
    void showInformationWaitsForItsDelay_data();
    void showInformationWaitsForItsDelay();
    void execQuestionFocusesButton_data();
    void execQuestionFocusesButton();
    void customButtonReportsNoButton_data();
    void customButtonReportsNoButton();
    void blockingBoxAnsweredUnderAnotherKeepsItsAnswer();
    void languageChangeRetranslates();

private:
    // Owned by the test object so that the fixture stays in place through all tests and goes with
    // the object.
    std::unique_ptr<SettingsStoreFixture> m_Stores;
};

// Runs before the first init(), which already opens the User store, so the fixture is in place
// before this class touches any settings.
void TestMessageWindow::initTestCase()
{
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::User, Vorn::Settings::Data}));
}

// Without this, the answer kept by callerKeepsNeverAskAgainUnderItsOwnKey would outlast its test,
// and a test expecting an empty store or a first question would start with the key already set.
void TestMessageWindow::init()
{
    Vorn::Settings(Vorn::Settings::User).clear();
}

// Also runs after a failed QCOMPARE or QVERIFY. Those return from the test function at once and so
// skip the delete at its end. openBoxes() returns a separate list, so deleting the widgets does
// not disturb the iteration.
void TestMessageWindow::cleanup()
{
    // A failed check may leave a box open; it must not answer for the next test.
    qDeleteAll(openBoxes());
}

// The icon column holds QStyle standard pixmap values as int: 9 for information, 10 for warning,
// 12 for question. The first row has all three flags off, the second all on, and the third only
// the check box, which shows that the check box does not depend on modality or staying on top.
void TestMessageWindow::constructorBuildsForm_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<bool>("alwaysOnTop");
    QTest::addColumn<bool>("showNeverAskAgain");
    QTest::addColumn<bool>("appModal");

    QTest::newRow("information, OK") << 9 << Buttons(QDialogButtonBox::Ok) << false << false << false;
    QTest::newRow("question, modal, check box")
        << 12 << Buttons(QDialogButtonBox::Yes | QDialogButtonBox::No) << true << true << true;
    QTest::newRow("warning, OK and Cancel")
        << 10 << Buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) << false << true << false;
}

void TestMessageWindow::constructorBuildsForm()
{
    QFETCH(int, icon);
    QFETCH(Buttons, buttons);
    QFETCH(bool, alwaysOnTop);
    QFETCH(bool, showNeverAskAgain);
    QFETCH(bool, appModal);

    // Never shown, so the box does not close and delete itself; the test deletes it at the end and
    // uses the guard only to follow it.
    QPointer<MessageWindow> box(
        new MessageWindow(nullptr, Title, Text, false, icon, buttons, alwaysOnTop, showNeverAskAgain, appModal));

    QCOMPARE(box->windowTitle(), Title);
    QCOMPARE(box->windowIconText(), Title);
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(box->windowModality(), appModal ? Qt::ApplicationModal : Qt::NonModal);
    // Minimizing goes with modality: the modal row expects false here, the other two true.
    QCOMPARE(box->canMinimize(), !appModal);
    QVERIFY(!box->canMaximize());
    QCOMPARE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), alwaysOnTop);
    QVERIFY(!box->data().isValid());

    auto* dialog = box->findChild<QDialog*>(QStringLiteral("messageWindowDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), box.data());
    // The width is held between 350 and 500 while the height has no limits of its own, so a long
    // message wraps and makes the dialog taller instead of ever wider.
    QCOMPARE(dialog->minimumSize(), QSize(350, 0));
    QCOMPARE(dialog->maximumSize(), QSize(500, QWIDGETSIZE_MAX));

    auto* message = box->findChild<QLabel*>(QStringLiteral("messageText"));
    QVERIFY(message);
    QCOMPARE(message->text(), Text);
    QVERIFY(message->wordWrap());

    QCheckBox* checkBox = neverAskAgain(box);
    QVERIFY(checkBox);
    // isHidden() is used because the box is not on screen: isVisible() would be false for every
    // child, whatever the flag says.
    QCOMPARE(checkBox->isHidden(), !showNeverAskAgain);
    QVERIFY(!checkBox->isChecked());
    QCOMPARE(checkBox->text(), QStringLiteral("Never ask again"));

    QCOMPARE(buttonBox(box)->standardButtons(), buttons);
    // In rows without the button both sides are null and the comparison still holds. With Yes and
    // No, for instance, "noButton" must be found, while "cancelButton" and button(Cancel) are both
    // null.
    QCOMPARE(buttonBox(box)->findChild<QPushButton*>(QStringLiteral("noButton")),
        buttonBox(box)->button(QDialogButtonBox::No));
    QCOMPARE(buttonBox(box)->findChild<QPushButton*>(QStringLiteral("cancelButton")),
        buttonBox(box)->button(QDialogButtonBox::Cancel));

    // The kind of box is shown by the style's own icon.
    auto* iconLabel = box->findChild<QLabel*>(QStringLiteral("icon"));
    QVERIFY(iconLabel);
    QVERIFY(!iconLabel->pixmap(Qt::ReturnByValue).isNull());

    box->setData(QStringLiteral("contact-17"));
    QCOMPARE(box->data(), QVariant(QStringLiteral("contact-17")));
    // No row contains Help, so asking to focus it must report failure.
    QVERIFY(!box->setFocusButton(QDialogButtonBox::Help));

    // The dialog goes with the box.
    QPointer<QDialog> dialogGuard(dialog);
    delete box.data();
    QVERIFY(!dialogGuard);
}

// Checks that a shown box is fixed at the size its content needs and resists resizing.
void TestMessageWindow::shownBoxKeepsTheSizeOfItsContent()
{
    QPointer<MessageWindow> box(new MessageWindow(nullptr, Title, Text, false, QStyle::SP_MessageBoxQuestion,
        QDialogButtonBox::Yes | QDialogButtonBox::No, false, true, false));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.data()));

    // Not resizable: fixed at the size its form laid it out to, not at the popup's first size.
    QTRY_COMPARE(box->maximumSize(), box->size());
    // Read only after the retry above has passed, since the size is still changing until the
    // maximum equals it.
    const QSize shown = box->size();
    QCOMPARE(box->minimumSize(), shown);
    QVERIFY(shown.height() >= box->minimumSizeHint().height());
    QVERIFY(shown.width() >= box->findChild<QDialog*>(QStringLiteral("messageWindowDialog"))->minimumWidth());
    // A widget's resize is clamped to its minimum and maximum. With both equal to the shown size,
    // asking for 200 more in each direction changes nothing.
    box->resize(shown + QSize(200, 200));
    QCOMPARE(box->size(), shown);
    delete box.data();
}

// The expected texts carry no mnemonic ampersand, which text() would return as part of the string,
// and some differ from the enumerator's name, such as "OK" and "Restore Defaults".
void TestMessageWindow::standardButtonTexts_data()
{
    QTest::addColumn<Button>("button");
    QTest::addColumn<QString>("text");

    QTest::newRow("Ok") << QDialogButtonBox::Ok << "OK";
    QTest::newRow("Open") << QDialogButtonBox::Open << "Open";
    QTest::newRow("Save") << QDialogButtonBox::Save << "Save";
    QTest::newRow("Cancel") << QDialogButtonBox::Cancel << "Cancel";
    QTest::newRow("Close") << QDialogButtonBox::Close << "Close";
    QTest::newRow("Discard") << QDialogButtonBox::Discard << "Discard";
    QTest::newRow("Apply") << QDialogButtonBox::Apply << "Apply";
    QTest::newRow("Reset") << QDialogButtonBox::Reset << "Reset";
    QTest::newRow("RestoreDefaults") << QDialogButtonBox::RestoreDefaults << "Restore Defaults";
    QTest::newRow("Help") << QDialogButtonBox::Help << "Help";
    QTest::newRow("SaveAll") << QDialogButtonBox::SaveAll << "Save All";
    QTest::newRow("Yes") << QDialogButtonBox::Yes << "Yes";
    QTest::newRow("YesToAll") << QDialogButtonBox::YesToAll << "Yes to All";
    QTest::newRow("No") << QDialogButtonBox::No << "No";
    QTest::newRow("NoToAll") << QDialogButtonBox::NoToAll << "No to All";
    QTest::newRow("Abort") << QDialogButtonBox::Abort << "Abort";
    QTest::newRow("Retry") << QDialogButtonBox::Retry << "Retry";
    QTest::newRow("Ignore") << QDialogButtonBox::Ignore << "Ignore";
}

void TestMessageWindow::standardButtonTexts()
{
    QFETCH(Button, button);
    QFETCH(QString, text);

    // Next to another button, so that each row also shows the texts do not leak between buttons.
    const Button other = button == QDialogButtonBox::Ok ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok;
    // The Ok row gets Cancel as its neighbour and every other row gets Ok. Combining Ok with
    // itself would leave a single button, and the last check would compare its text with itself.
    // The box is never shown, so unique_ptr is its sole owner.
    std::unique_ptr<MessageWindow> box(
        new MessageWindow(nullptr, Title, Text, false, 9, button | other, false, false, false));
    QCOMPARE(buttonBox(box.get())->button(button)->text(), text);
    QVERIFY(buttonBox(box.get())->button(other)->text() != text);
}

// Nine cases run in both modes, and two more follow for options that one mode alone offers, giving
// 20 rows. The icon is the standard pixmap value expected for the kind, with 11 for critical.
void TestMessageWindow::helpers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("blocking");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<Button>("press");
    QTest::addColumn<bool>("showNeverAskAgain");
    QTest::addColumn<bool>("appModal");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("icon");

    const Buttons ok(QDialogButtonBox::Ok);
    const Buttons okCancel(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const Buttons yesNo(QDialogButtonBox::Yes | QDialogButtonBox::No);
    const Buttons retryAbort(QDialogButtonBox::Retry | QDialogButtonBox::Abort);
    const Buttons okClose(QDialogButtonBox::Ok | QDialogButtonBox::Close);

    // how becomes the prefix of the row name, as in "showCritical OK" and "execCritical OK".
    // addRow formats the name at once, so the byte array need not outlive the iteration.
    for (const bool blocking : {false, true}) {
        const QByteArray how = blocking ? "exec" : "show";
        QTest::addRow("%sCritical OK", how.data())
            << int(Critical) << blocking << ok << QDialogButtonBox::Ok << false << false << true << 11;
        QTest::addRow("%sCritical Cancel", how.data())
            << int(Critical) << blocking << okCancel << QDialogButtonBox::Cancel << false << false << false << 11;
        QTest::addRow("%sWarning OK", how.data())
            << int(Warning) << blocking << ok << QDialogButtonBox::Ok << false << false << true << 10;
        // Retry has the accept role, Abort the reject role.
        QTest::addRow("%sWarning Retry", how.data())
            << int(Warning) << blocking << retryAbort << QDialogButtonBox::Retry << false << false << true << 10;
        QTest::addRow("%sWarning Abort", how.data())
            << int(Warning) << blocking << retryAbort << QDialogButtonBox::Abort << false << false << false << 10;
        QTest::addRow("%sInformation OK, check box", how.data())
            << int(Information) << blocking << ok << QDialogButtonBox::Ok << true << false << true << 9;
        QTest::addRow("%sInformation Close", how.data())
            << int(Information) << blocking << okClose << QDialogButtonBox::Close << false << false << false << 9;
        QTest::addRow("%sQuestion Yes", how.data())
            << int(Question) << blocking << yesNo << QDialogButtonBox::Yes << false << false << true << 12;
        QTest::addRow("%sQuestion No, modal", how.data())
            << int(Question) << blocking << yesNo << QDialogButtonBox::No << false << true << false << 12;
    }
    // execQuestion has no check box parameter and showInformation has no modality parameter, so
    // these two cases cannot run in the loop for both modes.
    QTest::newRow("showQuestion Yes, check box")
        << int(Question) << false << yesNo << QDialogButtonBox::Yes << true << false << true << 12;
    QTest::newRow("execInformation OK, modal")
        << int(Information) << true << ok << QDialogButtonBox::Ok << false << true << true << 9;
}

// Opens one box per row, or two when blocking, and compares the return value, the signals and the
// recorded appearance with the row.
void TestMessageWindow::helpers()
{
    QFETCH(int, kind);
    QFETCH(bool, blocking);
    QFETCH(Buttons, buttons);
    QFETCH(Button, press);
    QFETCH(bool, showNeverAskAgain);
    QFETCH(bool, appModal);
    QFETCH(bool, accepted);
    QFETCH(int, icon);

    MessageWindowTestAnswer answer;
    NotificationLog log;
    bool modalWhileOpen = false;
    // The handler runs inside the event loop while the box is open and captures locals by
    // reference, so those have to stay alive until the box has been answered. The log is attached
    // before the press so that it sees every signal.
    answer.run([&](MessageWindow* box) {
        log.attach(box);
        // Only an application-modal box blocks the rest of the program.
        modalWhileOpen = QApplication::activeModalWidget() == box;
        return MessageWindowTestAnswer::pressButton(box, press);
    });

    if (blocking) {
        // Starts at a value that no row presses, so a helper that forgot to write the button would
        // fail the comparison below.
        Button clicked = Untouched;
        const int result = execBox(Kind(kind), buttons, &clicked, showNeverAskAgain, appModal);
        QCOMPARE(result, accepted ? 1 : 0);
        QCOMPARE(clicked, press);
        // Not asking for the button must work too.
        answer.press(press);
        // An armed answer serves one box, so the second call needed its own. It is armed with
        // press(), which attaches no log, and the log still holds the signals of the first box
        // alone.
        QCOMPARE(execBox(Kind(kind), buttons, nullptr, showNeverAskAgain, appModal), result);
        QCOMPARE(answer.shown().size(), 2);
    } else {
        QPointer<MessageWindow> box = showBox(Kind(kind), buttons, showNeverAskAgain, appModal);
        QVERIFY(box);
        // Shown at once, except the information box, which waits for the next event-loop turn.
        QCOMPARE(box->isVisible(), kind != Information);
        // The retry runs the event loop, which is what lets the armed handler answer the box. The
        // guard turns null when the closed box has been deleted.
        QTRY_VERIFY(!box);
        QCOMPARE(answer.shown().size(), 1);
    }

    // The record stays readable after the box is gone. In blocking rows it describes the first of
    // the two boxes, the one the log was attached to.
    const MessageWindowTestAnswer::Shown& shown = answer.shown().first();
    QVERIFY(shown.answered);
    QCOMPARE(answer.pendingAnswers(), 0);
    // The check box is never clicked in this test, so the expected flag is false even in rows that
    // show it.
    QCOMPARE(log.entries(), pressNotifications(accepted, false));
    QCOMPARE(shown.title, Title);
    QCOMPARE(shown.text, Text);
    QCOMPARE(shown.buttons, buttons);
    QCOMPARE(shown.icon, icon);
    // Critical and warning boxes never offer the check box; execQuestion neither.
    const bool offersCheckBox = kind == Information || (kind == Question && !blocking);
    QCOMPARE(shown.neverAskAgainShown, showNeverAskAgain && offersCheckBox);
    QCOMPARE(shown.modality, appModal ? Qt::ApplicationModal : Qt::NonModal);
    QCOMPARE(modalWhileOpen, appModal);
    QVERIFY(!shown.staysOnTop);
    // A blocking helper can return before its box is destroyed, so the list may need more turns of
    // the event loop to become empty.
    QTRY_VERIFY(openBoxes().isEmpty());
}

// An odd number of clicks leaves the box ticked and an even number unticked: 1 and 3 expect true,
// 0 and 2 expect false. The rows with No show that the choice is reported for a refusal as well.
void TestMessageWindow::neverAskAgainIsReported_data()
{
    QTest::addColumn<bool>("blocking");
    QTest::addColumn<int>("checkBoxClicks");
    QTest::addColumn<Button>("press");
    QTest::addColumn<bool>("dontAskAgain");

    for (const bool blocking : {false, true}) {
        const QByteArray how = blocking ? "execInformation" : "showQuestion";
        QTest::addRow("%s, unchecked, Yes", how.data()) << blocking << 0 << QDialogButtonBox::Yes << false;
        QTest::addRow("%s, checked, Yes", how.data()) << blocking << 1 << QDialogButtonBox::Yes << true;
        QTest::addRow("%s, checked and unchecked, Yes", how.data()) << blocking << 2 << QDialogButtonBox::Yes << false;
        QTest::addRow("%s, checked, No", how.data()) << blocking << 1 << QDialogButtonBox::No << true;
        QTest::addRow("%s, checked thrice, No", how.data()) << blocking << 3 << QDialogButtonBox::No << true;
    }
}

// The blocking branch uses execInformation with Yes and No, because execQuestion cannot offer the
// check box.
void TestMessageWindow::neverAskAgainIsReported()
{
    QFETCH(bool, blocking);
    QFETCH(int, checkBoxClicks);
    QFETCH(Button, press);
    QFETCH(bool, dontAskAgain);

    const Buttons yesNo(QDialogButtonBox::Yes | QDialogButtonBox::No);
    MessageWindowTestAnswer answer;
    NotificationLog log;
    answer.run([&](MessageWindow* box) {
        log.attach(box);
        // Clicked before the button, since the state is reported together with the press and the
        // box closes right after it.
        for (int i = 0; i < checkBoxClicks; ++i)
            MessageWindowTestAnswer::clickNeverAskAgain(box);
        return MessageWindowTestAnswer::pressButton(box, press);
    });

    if (blocking) {
        Button clicked = Untouched;
        QCOMPARE(MessageWindow::execInformation(Title, Text, false, yesNo, &clicked, true, false),
            press == QDialogButtonBox::Yes ? 1 : 0);
        QCOMPARE(clicked, press);
    } else {
        QPointer<MessageWindow> box = MessageWindow::showQuestion(Title, Text, false, yesNo, true, false);
        QTRY_VERIFY(!box);
    }
    QVERIFY(answer.shown().first().answered);
    QCOMPARE(log.entries(), pressNotifications(press == QDialogButtonBox::Yes, dontAskAgain));
}

// Asks three times through the sample caller: answered without the tick, answered with it, then
// settled from the store.
void TestMessageWindow::callerKeepsNeverAskAgainUnderItsOwnKey()
{
    const QString key = RemoveContactConfirmation::key();
    RemoveContactConfirmation confirmation;
    // Connected before the first ask(), because with a stored answer the signal comes during the
    // call.
    QSignalSpy answered(&confirmation, &RemoveContactConfirmation::answered);
    MessageWindowTestAnswer answer;

    // Unchecked: asked, nothing kept; the box itself stores nothing either.
    answer.press(QDialogButtonBox::Yes);
    confirmation.ask();
    QTRY_COMPARE(answered.count(), 1);
    // takeFirst() also empties the spy, so the next wait for a count of 1 cannot be satisfied by
    // this old signal.
    QCOMPARE(answered.takeFirst().at(0).toBool(), true);
    QVERIFY(Vorn::Settings(Vorn::Settings::User).allKeys().isEmpty());

    // Checked with No: the caller keeps the answer under its key, and only there.
    answer.press(QDialogButtonBox::No, true);
    confirmation.ask();
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(answered.takeFirst().at(0).toBool(), false);
    QCOMPARE(Vorn::Settings(Vorn::Settings::User).allKeys(), QStringList {key});
    // A stored false, as opposed to a missing key, is what makes the next ask() skip the box.
    QCOMPARE(Vorn::Settings(Vorn::Settings::User).value(key), QVariant(false));

    // Not asked again: no box, the kept answer.
    confirmation.ask();
    // No retry here: with a stored answer the signal is emitted before ask() returns, so the count
    // is already 1.
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.takeFirst().at(0).toBool(), false);
    // Three questions but two boxes, which shows that the third was answered without opening one.
    QCOMPARE(answer.shown().size(), 2);
    QVERIFY(openBoxes().isEmpty());
}

// Lists the signals expected when no button is pressed. None of the rows contains accepted(...),
// which stays reserved for real presses. Deleting a box gives an empty list, since destruction is
// not reported as closing.
void TestMessageWindow::closingWithoutButton_data()
{
    QTest::addColumn<bool>("blocking");
    QTest::addColumn<int>("way");
    QTest::addColumn<QStringList>("notifications");

    const QStringList onlyClosed {QStringLiteral("closed()")};
    for (const bool blocking : {false, true}) {
        const QByteArray how = blocking ? "blocking" : "non-blocking";
        QTest::addRow("%s, title bar", how.data()) << blocking << int(TitleBar) << onlyClosed;
        QTest::addRow("%s, closeMessage", how.data()) << blocking << int(CloseMessage) << onlyClosed;
        QTest::addRow("%s, registry closes at sign-out", how.data()) << blocking << int(RegistryClose) << onlyClosed;
        QTest::addRow("%s, registry deletes at session end", how.data())
            << blocking << int(RegistryDelete) << QStringList();
        QTest::addRow("%s, deleted", how.data()) << blocking << int(Delete) << QStringList();
    }
    // Whatever the check box says.
    QTest::newRow("non-blocking, acceptAndClose")
        << false << int(AcceptAndClose)
        << QStringList {QStringLiteral("messageAccepted(false)"), QStringLiteral("closed()")};
}

void TestMessageWindow::closingWithoutButton()
{
    QFETCH(bool, blocking);
    QFETCH(int, way);
    QFETCH(QStringList, notifications);

    // Declared before any box is opened, so the registry is still there when the handler registers
    // the box with it.
    Utils::WindowManager registry;
    MessageWindowTestAnswer answer;
    NotificationLog log;
    answer.run([&](MessageWindow* box) {
        log.attach(box);
        // Ticked in every row, so the expected messageAccepted(false) for acceptAndClose shows
        // that this way ignores the check box.
        MessageWindowTestAnswer::clickNeverAskAgain(box);
        // Has to be the last use of box in the handler, as it may already be deleted when the call
        // returns.
        closeBox(box, CloseWay(way), registry);
        return true;
    });

    const Buttons yesNo(QDialogButtonBox::Yes | QDialogButtonBox::No);
    if (blocking) {
        Button clicked = Untouched;
        // The result must be 0 however the box ended, including the rows where it is deleted while
        // this call is still waiting on it.
        QCOMPARE(MessageWindow::execInformation(Title, Text, false, yesNo, &clicked, true, false), 0);
        // The button is written even without a press: NoButton has to replace the starting value.
        QCOMPARE(clicked, QDialogButtonBox::NoButton);
    } else {
        QPointer<MessageWindow> box = MessageWindow::showQuestion(Title, Text, false, yesNo, true, false);
        QTRY_VERIFY(!box);
    }
    QVERIFY(answer.shown().first().answered);
    QCOMPARE(log.entries(), notifications);
    QTRY_VERIFY(openBoxes().isEmpty());
}

// Each string would look different if read as markup, with tags vanishing, a link formed or the
// entity and line break converted.
void TestMessageWindow::messageIsPlainText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("bold") << "<b>Ann</b> has left";
    QTest::newRow("link") << "<a href=\"http://example.com\">click</a>";
    QTest::newRow("entity and line break") << "a &amp; b<br>c";
}

void TestMessageWindow::messageIsPlainText()
{
    QFETCH(QString, text);

    MessageWindowTestAnswer answer;
    answer.press(QDialogButtonBox::Ok);
    // The first box is answered so that its recorded text and format can be checked. The second,
    // below, gets no answer and stays open for measuring until the test deletes it.
    QCOMPARE(MessageWindow::execWarning(Title, text, false, QDialogButtonBox::Ok, nullptr), 1);
    QCOMPARE(answer.shown().first().text, text);
    QCOMPARE(answer.shown().first().textFormat, Qt::PlainText);

    // Laid out with its angle brackets: the size of the same characters in a plain-text label.
    QPointer<MessageWindow> box = MessageWindow::showWarning(Title, text, false, QDialogButtonBox::Ok);
    auto* message = box->findChild<QLabel*>(QStringLiteral("messageText"));
    QCOMPARE(message->text(), text);
    // Measures the text in a temporary label that copies the message's font, indent and wrapping,
    // so that the text format is the only thing that varies.
    auto laidOut = [message, &text](Qt::TextFormat format) {
        QLabel label;
        label.setTextFormat(format);
        label.setFont(message->font());
        label.setIndent(message->indent());
        label.setWordWrap(message->wordWrap());
        label.setText(text);
        return label.sizeHint();
    };
    // Makes the next comparison meaningful: if both formats gave the same size, matching the plain
    // one would prove nothing. In the bold row, for example, plain text shows the seven characters
    // of the two tags and rich text does not.
    QVERIFY(laidOut(Qt::PlainText) != laidOut(Qt::RichText));
    QCOMPARE(message->sizeHint(), laidOut(Qt::PlainText));
    delete box.data();
}

// A delay of 0 still goes through the timer, so that box too must be hidden when the helper
// returns.
void TestMessageWindow::showInformationWaitsForItsDelay_data()
{
    QTest::addColumn<int>("delayMs");

    QTest::newRow("2000 ms") << 2000;
    QTest::newRow("next turn") << 0;
}

void TestMessageWindow::showInformationWaitsForItsDelay()
{
    QFETCH(int, delayMs);

    // Started before the call, so it runs ahead of the box's own timer and the time measured
    // cannot come out short because of the order of the two starts.
    QElapsedTimer sinceCall;
    sinceCall.start();
    QPointer<MessageWindow> box
        = MessageWindow::showInformation(Title, Text, false, delayMs, QDialogButtonBox::Ok, false);
    QVERIFY(box);
    // Installing the clock after the call loses nothing: the box can only show once the event loop
    // runs, and nothing here runs it before fired.wait().
    ShowClock clock(box, sinceCall);
    // Connected at once, before it shows.
    QSignalSpy accepted(box.data(), &MessageWindow::messageAccepted);
    QVERIFY(!box->isVisible());

    auto* delay = box->findChild<QTimer*>(QStringLiteral("showDelayTimer"));
    QVERIFY(delay);
    QVERIFY(delay->isActive());
    QVERIFY(delay->isSingleShot());
    QCOMPARE(delay->interval(), delayMs);
    QSignalSpy fired(delay, &QTimer::timeout);

    // Runs the event loop until the timer fires, allowing 5000 ms beyond the delay for a slow
    // machine. It returns false if the timer never fires.
    QVERIFY(fired.wait(delayMs + 5000));
    QVERIFY(box->isVisible());
    QVERIFY(clock.shownAfter() >= 0);
    // Never seen before the delay ran out.
    QVERIFY2(sinceCall.elapsed() >= delayMs, qPrintable(QString::number(sinceCall.elapsed())));
    // Times are whole milliseconds, so one is allowed as slack: for a delay of 2000, a recorded
    // 1999 passes and 1998 fails.
    QVERIFY2(clock.shownAfter() + 1 >= delayMs, qPrintable(QString::number(clock.shownAfter())));

    buttonBox(box)->button(QDialogButtonBox::Ok)->click();
    // click() emits its signals before returning, so the count needs no retry. The deletion of the
    // box comes later and does.
    QCOMPARE(accepted.count(), 1);
    QTRY_VERIFY(!box);
}

// Focus and press differ in two of the rows, which shows that the focused button has no influence
// on which one is reported.
void TestMessageWindow::execQuestionFocusesButton_data()
{
    QTest::addColumn<Button>("focus");
    QTest::addColumn<Button>("press");

    QTest::newRow("focus No, press No") << QDialogButtonBox::No << QDialogButtonBox::No;
    QTest::newRow("focus Yes, press No") << QDialogButtonBox::Yes << QDialogButtonBox::No;
    QTest::newRow("focus No, press Yes") << QDialogButtonBox::No << QDialogButtonBox::Yes;
}

void TestMessageWindow::execQuestionFocusesButton()
{
    QFETCH(Button, focus);
    QFETCH(Button, press);

    MessageWindowTestAnswer answer;
    answer.press(press);
    Button clicked = Untouched;
    const int result = MessageWindow::execQuestion(
        Title, Text, true, false, QDialogButtonBox::Yes | QDialogButtonBox::No, &clicked, focus);
    // Taken from the record of the open box, since the box has already been answered when
    // execQuestion returns.
    QCOMPARE(answer.shown().first().focusButton, focus);
    QCOMPARE(result, press == QDialogButtonBox::Yes ? 1 : 0);
    QCOMPARE(clicked, press);
}

// Accept and yes roles count as accepted, reject and no roles as rejected. The default flag is
// true once on each side, so it cannot be what decides the outcome.
void TestMessageWindow::customButtonReportsNoButton_data()
{
    QTest::addColumn<bool>("blocking");
    QTest::addColumn<QDialogButtonBox::ButtonRole>("role");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<bool>("accepted");

    for (const bool blocking : {false, true}) {
        const QByteArray how = blocking ? "exec" : "show";
        QTest::addRow("%s, accept role, default", how.data())
            << blocking << QDialogButtonBox::AcceptRole << true << true;
        QTest::addRow("%s, yes role", how.data()) << blocking << QDialogButtonBox::YesRole << false << true;
        QTest::addRow("%s, reject role", how.data()) << blocking << QDialogButtonBox::RejectRole << false << false;
        QTest::addRow("%s, no role, default", how.data()) << blocking << QDialogButtonBox::NoRole << true << false;
    }
}

void TestMessageWindow::customButtonReportsNoButton()
{
    QFETCH(bool, blocking);
    QFETCH(QDialogButtonBox::ButtonRole, role);
    QFETCH(bool, isDefault);
    QFETCH(bool, accepted);

    MessageWindowTestAnswer answer;
    NotificationLog log;
    // Starts as the opposite of the expected value, so the comparison at the end fails if the
    // handler never ran.
    bool madeDefault = !isDefault;
    answer.run([&](MessageWindow* box) {
        log.attach(box);
        QPushButton* later = box->addButton(QStringLiteral("Later"), role, isDefault);
        // Read before the click, because the click closes the box and the button goes with it.
        madeDefault = later->isDefault();
        later->click();
        return true;
    });

    const Buttons okCancel(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    if (blocking) {
        Button clicked = Untouched;
        QCOMPARE(MessageWindow::execWarning(Title, Text, false, okCancel, &clicked), accepted ? 1 : 0);
        // A custom button has no StandardButton value, so NoButton is reported even when the
        // result is 1. Callers have to go by the result to tell acceptance from rejection here.
        QCOMPARE(clicked, QDialogButtonBox::NoButton);
    } else {
        QPointer<MessageWindow> box = MessageWindow::showWarning(Title, Text, false, okCancel);
        QTRY_VERIFY(!box);
    }
    QCOMPARE(madeDefault, isDefault);
    QCOMPARE(log.entries(), pressNotifications(accepted, false));
}

void TestMessageWindow::blockingBoxAnsweredUnderAnotherKeepsItsAnswer()
{
    // The first box's loop cannot return before the second one's, which meanwhile deletes the
    // closed first box: its answer must survive that.
    QPointer<MessageWindow> first;
    // Neither of the possible results, so it shows whether the inner call returned at all.
    int secondResult = -1;
    MessageWindowTestAnswer answer;
    // Handles the first box by opening the second one inside it, so the first handler does not
    // finish until the second box is done. Answers are used in the order they were armed, and the
    // next one therefore goes to the second box.
    answer.run([&](MessageWindow* box) {
        first = box;
        secondResult = MessageWindow::execWarning(Title, Text, false, QDialogButtonBox::Ok, nullptr);
        return true;
    });
    answer.run([&](MessageWindow* second) {
        MessageWindowTestAnswer::pressButton(first, QDialogButtonBox::Yes);
        // Put off to a later turn so that the second box's loop keeps running after the first box
        // has closed, giving that one time to be deleted. With second as context the timer call is
        // dropped if that box goes first.
        QTimer::singleShot(0, second, [second] { MessageWindowTestAnswer::pressButton(second, QDialogButtonBox::Ok); });
        return true;
    });

    Button clicked = Untouched;
    const int result = MessageWindow::execQuestion(
        Title, Text, false, false, QDialogButtonBox::Yes | QDialogButtonBox::No, &clicked, QDialogButtonBox::No);
    QCOMPARE(secondResult, 1);
    // The first box is already destroyed here, yet the two checks after this still expect its Yes,
    // so the answer cannot have been read from the box afterwards.
    QVERIFY(!first);
    QCOMPARE(result, 1);
    QCOMPARE(clicked, QDialogButtonBox::Yes);
}

// Installs and removes a translator under an open box and expects its own texts to follow both
// times. No answer is armed, so the box stays open until the test deletes it.
void TestMessageWindow::languageChangeRetranslates()
{
    const Buttons buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::RestoreDefaults);
    QPointer<MessageWindow> box = MessageWindow::showQuestion(Title, Text, false, buttons, true, false);
    QPushButton* later = box->addButton(QStringLiteral("Later"), QDialogButtonBox::ActionRole, false);
    // The pointers are taken before the change and used throughout, so the texts have to be
    // replaced on the existing widgets; rebuilding the form would leave them dangling.
    QCheckBox* checkBox = neverAskAgain(box);
    QDialogButtonBox* buttonsBox = buttonBox(box);

    // Tied to the box's translation context, and expected to wrap each text from it in angle
    // brackets, so "Yes" becomes "<Yes>" and a translated text is easy to tell from an untouched
    // one.
    MarkingTranslator translator("Dialogs::MessageWindow");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QTRY_COMPARE(checkBox->text(), QStringLiteral("<Never ask again>"));
    // Needs no retry of its own: when the check box text has changed, the buttons are expected to
    // have been updated in the same pass.
    QCOMPARE(buttonsBox->button(QDialogButtonBox::Yes)->text(), QStringLiteral("<Yes>"));
    QCOMPARE(buttonsBox->button(QDialogButtonBox::No)->text(), QStringLiteral("<No>"));
    QCOMPARE(buttonsBox->button(QDialogButtonBox::RestoreDefaults)->text(), QStringLiteral("<Restore Defaults>"));
    // The caller's own texts are not the box's to translate.
    QCOMPARE(later->text(), QStringLiteral("Later"));
    QCOMPARE(box->windowTitle(), Title);
    QCOMPARE(box->findChild<QLabel*>(QStringLiteral("messageText"))->text(), Text);

    // Removing the translator triggers another language change, which also reaches the widgets
    // through the event loop. It is done before translator goes out of scope.
    QVERIFY(QCoreApplication::removeTranslator(&translator));
    QTRY_COMPARE(checkBox->text(), QStringLiteral("Never ask again"));
    QCOMPARE(buttonsBox->button(QDialogButtonBox::Yes)->text(), QStringLiteral("Yes"));
    QCOMPARE(buttonsBox->button(QDialogButtonBox::RestoreDefaults)->text(), QStringLiteral("Restore Defaults"));
    delete box.data();
}

// Creates the QApplication that widgets need and runs the slots of the test class. The moc output
// is included below because classes with Q_OBJECT are defined in this source file and not in a
// header.
QTEST_MAIN(TestMessageWindow)
#include "tst_message_window.moc"
