// The room password prompt answers exactly once: the password after OK, a cancellation however
// else it goes; Return on an empty field does nothing; the error text and the title.
#include "Utils/rooms/xmpp_password_dialog.h"
#include "support/application_test_main.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

using Utils::XmppPasswordDialog;

namespace {

const QString Room = QStringLiteral("team@rooms.example.net");

// The ways the dialog can go away in answersOnce(). Ok alone expects a password; the other four
// each expect one cancellation.
enum class Ending { Ok, CancelButton, CloseButton, Escape, Deleted };

} // namespace

// Test-data columns look their type up in Qt's meta-type system, so the enum is registered here.
// The macro specialises a Qt template and therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Ending)

class TestXmppPasswordDialog : public QObject
{
    Q_OBJECT

private slots:
    void answersOnce_data();
    void answersOnce();
    void returnOnAnEmptyFieldDoesNothing();
    void errorAndTitle_data();
    void errorAndTitle();
};

void TestXmppPasswordDialog::answersOnce_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<bool>("entered");
    QTest::newRow("OK") << Ending::Ok << true;
    QTest::newRow("Cancel") << Ending::CancelButton << false;
    QTest::newRow("the close button") << Ending::CloseButton << false;
    QTest::newRow("Escape") << Ending::Escape << false;
    QTest::newRow("deleted with the session") << Ending::Deleted << false;
}

void TestXmppPasswordDialog::answersOnce()
{
    QFETCH(Ending, ending);
    QFETCH(bool, entered);
    // The dialog has no parent, and nothing but the Deleted row deletes it, so in the other rows
    // it has to destroy itself. The QPointer turns null when that happens, whichever way the
    // dialog ended.
    QPointer<XmppPasswordDialog> dialog = new XmppPasswordDialog(Room, 1, false);
    QSignalSpy passwords(dialog.data(), &XmppPasswordDialog::passwordEntered);
    QSignalSpy cancels(dialog.data(), &XmppPasswordDialog::passwordEnterCanceled);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
    QVERIFY(edit && ok);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // OK follows the field: grey while it is empty, enabled once the six characters are typed.
    QVERIFY(!ok->isEnabled());
    QTest::keyClicks(edit, QStringLiteral("s3cret"));
    QVERIFY(ok->isEnabled());

    switch (ending) {
    case Ending::Ok:
        QTest::mouseClick(ok, Qt::LeftButton);
        break;
    case Ending::CancelButton:
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        break;
    case Ending::CloseButton:
        dialog->close();
        break;
    case Ending::Escape:
        dialog->activateWindow();
        // The key is sent to the field rather than to the dialog, as it would arrive while the
        // user is typing.
        QTest::keyClick(edit, Qt::Key_Escape);
        break;
    case Ending::Deleted:
        // Destruction itself has to send the cancellation. The spies are separate objects, so what
        // they recorded outlives the dialog.
        delete dialog.data();
        break;
    }
    runDeferredDeletes();
    QTRY_VERIFY(dialog.isNull());
    // Both counts are compared, so a second answer fails as surely as a missing one: OK must give
    // 1 and 0, Escape 0 and 1. A cancellation sent while closing after OK would show here.
    QCOMPARE(passwords.count(), entered ? 1 : 0);
    QCOMPARE(cancels.count(), entered ? 0 : 1);
    // A failed QCOMPARE leaves the function, so at this point the chosen spy is known to hold one
    // entry and at(0) is valid.
    const QSignalSpy& answer = entered ? passwords : cancels;
    QCOMPARE(answer.at(0).at(0).toString(), Room);
    if (entered)
        QCOMPARE(passwords.at(0).at(1).toString(), QStringLiteral("s3cret"));
}

void TestXmppPasswordDialog::returnOnAnEmptyFieldDoesNothing()
{
    QPointer<XmppPasswordDialog> dialog = new XmppPasswordDialog(Room, 2, false);
    QSignalSpy passwords(dialog.data(), &XmppPasswordDialog::passwordEntered);
    QSignalSpy cancels(dialog.data(), &XmppPasswordDialog::passwordEnterCanceled);
    dialog->show();
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    QTest::keyClick(edit, Qt::Key_Return);
    // A disabled button swallows clicks, so the slot is called directly: it has to refuse an empty
    // field by itself.
    dialog->okClicked();
    runDeferredDeletes();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(passwords.count() + cancels.count(), 0);

    // Typed and wiped again: OK goes grey once more.
    QTest::keyClicks(edit, QStringLiteral("x"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->isEnabled());
    // Still open and unanswered, the dialog must report one cancellation as it is destroyed.
    // Nothing else here owns it.
    delete dialog.data();
    QCOMPARE(cancels.count(), 1);
}

void TestXmppPasswordDialog::errorAndTitle_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("first attempt") << Room << 1 << "A password is required to enter this room" << Room;
    QTest::newRow("wrong password") << Room << 2 << "Incorrect password" << Room;
    // An error code other than 1 and 2, here 5, leaves the label empty.
    QTest::newRow("other error") << Room << 5 << QString() << Room;
    // This address starts with "private-", and the title is then the general "Group Chat" instead
    // of the address.
    QTest::newRow("private group chat") << QStringLiteral("private-4f2a@rooms.example.net") << 2 << "Incorrect password"
                                        << "Group Chat";
    // The address has to appear letter for letter, tags included, and not as a bold x.
    QTest::newRow("markup in the address")
        << QStringLiteral("<b>x</b>@rooms") << 1 << "A password is required to enter this room"
        << "<b>x</b>@rooms";
}

void TestXmppPasswordDialog::errorAndTitle()
{
    QFETCH(QString, room);
    QFETCH(int, error);
    QFETCH(QString, text);
    QFETCH(QString, title);
    // On the stack, unlike in the other tests: it is neither shown nor closed, so nothing may
    // delete it before the scope ends.
    XmppPasswordDialog dialog(room, error, false);
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("errorLabel"));
    QCOMPARE(label->text(), text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.windowTitle(), title);
    QVERIFY(dialog.minimumWidth() >= 250);
}

int main(int argc, char** argv)
{
    return runWithApplication<TestXmppPasswordDialog>(argc, argv);
}

#include "tst_xmpp_password_dialog.moc"
