// Escape closes the program's small windows (About, Configure Presence, the room configuration),
// unless the widget with the keyboard claims the key, and their scenes go without script errors.
#include "Utils/rooms/configure_room.h"
#include "Utils/windowing/escape_closer.h"
#include "libqml/components/about.h"
#include "libqml/components/presence_rules_window.h"
#include "libqml/utils/style.h"
#include "support/qml_test_main.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/room_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// A field that claims Escape for itself, as one with an open completion list does.
class EscapeUser : public QLineEdit
{
protected:
    // Qt offers a key as ShortcutOverride before it looks for shortcuts; accepting it there has
    // the key delivered as an ordinary press, which then reaches keyPressEvent below.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return QLineEdit::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            ++used;
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

public:
    int used = 0;
};

// Activation is asked for after the window is exposed, because focus and key presses need an
// active window. False means one of the two waits timed out, so callers wrap the call in QVERIFY.
bool activate(QWidget* window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

using WindowMaker = std::function<QWidget*()>;

// The scripts' errors (a binding reading a window that is going) written while it lives.
class ScriptErrors
{
public:
    // The handler is process-wide and its predecessor sits in a static, so one instance may live
    // at a time: a second would save handle as its own predecessor, and handle would then call
    // itself without end.
    ScriptErrors() { s_Previous = qInstallMessageHandler(&ScriptErrors::handle); }
    ~ScriptErrors() { qInstallMessageHandler(s_Previous); }
    static QStringList& seen()
    {
        static QStringList messages;
        return messages;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(QLatin1String("TypeError")) || message.contains(QLatin1String("ReferenceError")))
            seen().append(message);
        if (s_Previous)
            s_Previous(type, context, message);
    }
    static QtMessageHandler s_Previous;
};

QtMessageHandler ScriptErrors::s_Previous = nullptr;

} // namespace

// Lets a QVariant hold the factory, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(WindowMaker)

class TestEscapeCloser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void escapeClosesTheWindow_data();
    void escapeClosesTheWindow();
    void escapeUsedInsideKeepsTheWindow();
    void closingTheRoomDialogCancelsIt();

private:
    QML::Style m_Style;
};

void TestEscapeCloser::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
}

void TestEscapeCloser::escapeClosesTheWindow_data()
{
    QTest::addColumn<WindowMaker>("make");
    // Rows carry factories, not windows: the whole table is filled before the first row runs, so
    // windows made here would all exist at once.
    QTest::newRow("About") << WindowMaker([] { return new QML::About(false); });
    QTest::newRow("Configure Presence") << WindowMaker([] { return new QML::PresenceRulesWindow(nullptr, nullptr); });
    QTest::newRow("Edit Room") << WindowMaker([] {
        return new Dialogs::ConfigureRoom(QStringLiteral("team@rooms.example.net"),
            Vorn::Controllers::RoomForm::of({{"name", "Team"}}), false, 5,
            Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), nullptr);
    });
}

void TestEscapeCloser::escapeClosesTheWindow()
{
    QFETCH(WindowMaker, make);
    QPointer<QWidget> window = make();
    QVERIFY(activate(window));
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
    // Watching starts once the window is up, so messages from loading it do not count, just those
    // from the key press on.
    ScriptErrors::seen().clear();
    ScriptErrors errors;
    QTest::keyClick(target, Qt::Key_Escape);
    // The windows delete themselves when closed, and their scenes go without errors.
    QTRY_VERIFY(!window);
    // Deletions still queued after the window's own end run now, so errors they raise are in the
    // list before it is compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(ScriptErrors::seen(), QStringList());
}

void TestEscapeCloser::escapeUsedInsideKeepsTheWindow()
{
    QWidget window;
    auto* field = new EscapeUser;
    field->setParent(&window);
    Utils::closeOnEscape(&window);
    QVERIFY(activate(&window));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->used, 1);
    QVERIFY(window.isVisible());
    // With a modifier the key is not the plain Escape.
    QTest::keyClick(&window, Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(window.isVisible());
    // Without focus the field can no longer claim the key, so the same press now closes the
    // window, which lives on the stack and is merely hidden.
    field->clearFocus();
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestEscapeCloser::closingTheRoomDialogCancelsIt()
{
    QPointer<Dialogs::ConfigureRoom> dialog = new Dialogs::ConfigureRoom(QStringLiteral("team@rooms.example.net"),
        Vorn::Controllers::RoomForm::of({{"name", "Team"}}), true, 5,
        Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), nullptr);
    QSignalSpy canceled(dialog.data(), &Dialogs::ConfigureRoom::roomConfigCanceled);
    QVERIFY(activate(dialog));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    QVERIFY(name);
    // The key goes to an input field, not to the dialog itself, so a press made while typing is
    // covered.
    QTest::keyClick(name, Qt::Key_Escape);
    // Checked right after the press, with no wait: the signal has to come during the key handling,
    // and once, not a second time from the close that follows.
    QCOMPARE(canceled.count(), 1);
    QTRY_VERIFY(!dialog);
}

ZARN_QML_TEST_MAIN(TestEscapeCloser)
#include "tst_escape_closer.moc"
