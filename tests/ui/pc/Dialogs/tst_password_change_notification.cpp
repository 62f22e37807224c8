// The password-change notification on its own: the notice and the input form, the checks of the
// typed passwords, what goes out to the server and what the answer shows.
#include "password_change_notification.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Vorn::Utils::Credentials::CredentialsData;
using Vorn::Utils::Credentials::UserCredentials;

// The tests compare this with styleSheet() character by character, so even a change of spacing in
// the form's rule makes them fail.
const QString RedBorder = QStringLiteral("QLineEdit {border: 2px solid red}");

// Fills two credential types so that the tests can tell them apart. A form opened for IVQ has to
// check the old password against "Old-Pass" and leave "sip-pass" untouched.
UserCredentials credentials()
{
    UserCredentials user;
    CredentialsData ivq;
    ivq.setUsername(QStringLiteral("ann@example.org"));
    ivq.setPassword(QStringLiteral("Old-Pass"));
    ivq.setDisplayname(QStringLiteral("Ann at work"));
    ivq.setDmUrl(QStringLiteral("https://dm.example.org"));
    // Set to true, like the display name and address above, so that the success test can see
    // whether the rest of the record survives the change.
    ivq.setDefaultDomain(true);
    user.setCredentials(Vorn::Utils::Credentials::IVQ, ivq);
    CredentialsData sip;
    sip.setUsername(QStringLiteral("ann-sip"));
    sip.setPassword(QStringLiteral("sip-pass"));
    user.setCredentials(Vorn::Utils::Credentials::SIP, sip);
    return user;
}

// Finds widgets by object name, so renaming one in the form breaks these tests. A missing widget
// gives null after a warning that names it. The helpers below handle that null, while tests that
// use the result directly count on the widget being there.
template <typename T> T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

// Asks for the button by its role, because its text changes with the state: the Ok button reads
// "Change Password", then "OK", then "Close".
QPushButton* button(QWidget* window, QDialogButtonBox::StandardButton which)
{
    auto* box = child<QDialogButtonBox>(window, "buttons");
    return box ? box->button(which) : nullptr;
}

// 333 wide unless the popup's frame needs more around the form's own least width of 333.
QSize formSize(QWidget* window, int height)
{
    // Up to 10 extra pixels are allowed for the frame. A least width of 340 gives 340, while 320
    // or 350 gives 333, so the expected width never exceeds 343.
    const int frame = window->minimumSizeHint().width();
    return QSize(frame > 333 && frame <= 343 ? frame : 333, height);
}

// A missing label gives an empty string, so the caller's text comparison fails instead of
// dereferencing null.
QString text(QWidget* window)
{
    auto* label = child<QLabel>(window, "textLabel");
    return label ? label->text() : QString();
}

// setText() replaces the whole content, so a second call corrects a field rather than adding to
// it. A failed QVERIFY here normally returns from this helper only: the test is marked as failed,
// but the caller runs on.
void type(QWidget* window, const char* field, const QString& value)
{
    auto* edit = child<QLineEdit>(window, field);
    QVERIFY(edit);
    edit->setText(value);
}

} // namespace

// Each test opens its own window and keeps it in m_Window. The slots ending in _data supply the
// rows for the test of the same name, which then runs once per row.
class TestPasswordChangeNotification : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void noticeNeedsOneOkToReachTheInput();
    void inputOpensDirectly();
    void windowIsFixedAndLeavesTheKeyboard();
    void fieldsHidePasswords();
    void typedPasswordsAreChecked_data();
    void typedPasswordsAreChecked();
    void redBorderMovesAsTheUserCorrects();
    void returnMovesThroughTheFieldsAndActsAsOk();
    void sendingDisablesBothButtonsAndHidesTheFields();
    void successStoresOnlyTheNewPasswordOfTheType();
    void failureShowsTextAndCode();
    void serverTextIsPlain();
    void okClosesOnceSentOrAnswered_data();
    void okClosesOnceSentOrAnswered();
    void cancelCloses();

private:
    // Declared outside the private slots, because QtTest would otherwise run it as a test.
    Dialogs::PasswordChangeNotification* inputForm();

    // Turns null by itself when the window is destroyed. The closing tests wait for exactly that,
    // and it keeps cleanup() from deleting a window twice.
    QPointer<Dialogs::PasswordChangeNotification> m_Window;
};

void TestPasswordChangeNotification::cleanup()
{
    // QtTest calls this after each test and each data row, also when a check failed halfway. If
    // the window has already deleted itself the pointer is null, and deleting null does nothing.
    delete m_Window.data();
}

// Goes straight to the input state with "Expired." as its text, skipping the notice. The window
// has no parent, so it lives until it closes itself or cleanup() deletes it.
Dialogs::PasswordChangeNotification* TestPasswordChangeNotification::inputForm()
{
    m_Window = new Dialogs::PasswordChangeNotification(credentials(), Vorn::Utils::Credentials::IVQ, false);
    m_Window->showInput(QStringLiteral("Expired."));
    return m_Window;
}

void TestPasswordChangeNotification::noticeNeedsOneOkToReachTheInput()
{
    m_Window = new Dialogs::PasswordChangeNotification(credentials(), Vorn::Utils::Credentials::IVQ, false);
    m_Window->showNotice(QStringLiteral("Expires today."));
    QVERIFY(m_Window->isVisible());
    QCOMPARE(m_Window->state(), int(Dialogs::PasswordChangeNotification::Notice));
    QCOMPARE(text(m_Window), QStringLiteral("Expires today."));
    // In the notice state the button names the action it leads to. It becomes a plain "OK" only
    // when the fields appear.
    QCOMPARE(button(m_Window, QDialogButtonBox::Ok)->text(), QStringLiteral("Change Password"));
    QVERIFY(!child<QWidget>(m_Window, "inputWidget")->isVisible());
    // The form is 200 high without the fields and 230 with them, so the height has to follow each
    // change of state.
    QCOMPARE(m_Window->size(), formSize(m_Window, 200));

    // This click only moves from the notice to the input. The caller's text gives way to the
    // standard prompt, whereas showInput() keeps the text it was given.
    button(m_Window, QDialogButtonBox::Ok)->click();
    QCOMPARE(m_Window->state(), int(Dialogs::PasswordChangeNotification::Input));
    QCOMPARE(text(m_Window), QStringLiteral("Please input your new password"));
    QCOMPARE(button(m_Window, QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    QVERIFY(child<QWidget>(m_Window, "inputWidget")->isVisible());
    QCOMPARE(m_Window->size(), formSize(m_Window, 230));
}

void TestPasswordChangeNotification::inputOpensDirectly()
{
    Dialogs::PasswordChangeNotification* window = inputForm();
    QVERIFY(window->isVisible());
    QCOMPARE(window->state(), int(Dialogs::PasswordChangeNotification::Input));
    QCOMPARE(text(window), QStringLiteral("Expired."));
    QVERIFY(child<QWidget>(window, "inputWidget")->isVisible());
    QCOMPARE(window->size(), formSize(window, 230));
    // Both warnings stay hidden until OK has been pressed with a wrong entry.
    QVERIFY(!child<QLabel>(window, "warningLabel1")->isVisible());
    QVERIFY(!child<QLabel>(window, "warningLabel2")->isVisible());
}

void TestPasswordChangeNotification::windowIsFixedAndLeavesTheKeyboard()
{
    Dialogs::PasswordChangeNotification* window = inputForm();
    QCOMPARE(window->windowTitle(), QStringLiteral("Password change notification"));
    // It comes by itself: neither modal nor activated, the keys stay in the window the user types in.
    QCOMPARE(window->windowModality(), Qt::NonModal);
    QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
    // Both checks are needed, since a dialog with a parent can still be a window of its own.
    QVERIFY(window->isWindow());
    QVERIFY(!window->parentWidget());
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!window->isResizable());
    // Closing therefore destroys the window, which is why inputForm() creates it with new and why
    // the closing tests can wait for m_Window to become null.
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    const QPalette warning = child<QLabel>(window, "warningLabel1")->palette();
    // The inactive group matters as much as the active one, because the window is shown without
    // being activated. Only the disabled text is grey.
    QCOMPARE(warning.color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(warning.color(QPalette::Inactive, QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(warning.color(QPalette::Disabled, QPalette::WindowText), QColor(120, 120, 120));
}

void TestPasswordChangeNotification::fieldsHidePasswords()
{
    Dialogs::PasswordChangeNotification* window = inputForm();
    // These object names are the ones the other tests type into, in the order in which Return
    // walks through them.
    for (const char* name : {"oldPassEdit", "newPassEdit", "newPassEdit2"})
        QCOMPARE(child<QLineEdit>(window, name)->echoMode(), QLineEdit::Password);
}

// Each row gives the three typed texts and the object name of the one field that should turn red.
void TestPasswordChangeNotification::typedPasswordsAreChecked_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("retyped");
    QTest::addColumn<QString>("wrongField"); // empty: sent
    QTest::newRow("all right") << QStringLiteral("Old-Pass") << QStringLiteral("n3w") << QStringLiteral("n3w")
                               << QString();
    // Two empty entries match each other, and equality is all that is asked of the new password,
    // so the form sends it.
    QTest::newRow("empty new password is accepted")
        << QStringLiteral("Old-Pass") << QStringLiteral("") << QStringLiteral("") << QString();
    // "old-pass" against the stored "Old-Pass" shows that the comparison respects case.
    QTest::newRow("old password differs in case") << QStringLiteral("old-pass") << QStringLiteral("n3w")
                                                  << QStringLiteral("n3w") << QStringLiteral("oldPassEdit");
    QTest::newRow("old password empty") << QStringLiteral("") << QStringLiteral("n3w") << QStringLiteral("n3w")
                                        << QStringLiteral("oldPassEdit");
    // "sip-pass" is a valid password in the same record, but it belongs to SIP. Only the password
    // of the type the form was opened for counts.
    QTest::newRow("old password of another type") << QStringLiteral("sip-pass") << QStringLiteral("n3w")
                                                  << QStringLiteral("n3w") << QStringLiteral("oldPassEdit");
    QTest::newRow("retyped differs") << QStringLiteral("Old-Pass") << QStringLiteral("n3w") << QStringLiteral("N3w")
                                     << QStringLiteral("newPassEdit2");
    // With two mistakes only the old password is marked. The mismatch of the new ones shows up at
    // a later OK, once the old one is right.
    QTest::newRow("both wrong: the old password first")
        << QStringLiteral("x") << QStringLiteral("n3w") << QStringLiteral("n3W") << QStringLiteral("oldPassEdit");
}

void TestPasswordChangeNotification::typedPasswordsAreChecked()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, retyped);
    QFETCH(QString, wrongField);
    Dialogs::PasswordChangeNotification* window = inputForm();
    // The spy has to be connected before the click, or it would miss the signal.
    QSignalSpy sent(window, &Dialogs::PasswordChangeNotification::sendCredentials);
    type(window, "oldPassEdit", oldPassword);
    type(window, "newPassEdit", newPassword);
    type(window, "newPassEdit2", retyped);
    button(window, QDialogButtonBox::Ok)->click();
    if (wrongField.isEmpty()) {
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).at(0).toString(), oldPassword);
        // The signal carries the old password first and the new one second. In the rows that are
        // sent, both new entries are equal, so comparing with the retyped one is enough.
        QCOMPARE(sent.at(0).at(1).toString(), retyped);
        QCOMPARE(window->state(), int(Dialogs::PasswordChangeNotification::Sending));
        // The remaining checks are for rejected input only: a sent form has left the input state
        // and hidden its fields.
        return;
    }
    QCOMPARE(sent.size(), 0);
    QCOMPARE(window->state(), int(Dialogs::PasswordChangeNotification::Input));
    // Exactly one of the two pairs of label and border may show. For "retyped differs" this is
    // false, so warningLabel2 and newPassEdit2 are expected to be marked and the old password
    // field to be plain.
    const bool oldWrong = wrongField == QLatin1String("oldPassEdit");
    QCOMPARE(child<QLabel>(window, "warningLabel1")->isVisible(), oldWrong);
    QCOMPARE(child<QLabel>(window, "warningLabel2")->isVisible(), !oldWrong);
    QCOMPARE(child<QLineEdit>(window, "oldPassEdit")->styleSheet(), oldWrong ? RedBorder : QString());
    QCOMPARE(child<QLineEdit>(window, "newPassEdit2")->styleSheet(), oldWrong ? QString() : RedBorder);
}

// Starts with both mistakes, corrects them one at a time and presses OK after each step. The mark
// should go from the old password to the retyped one, and only the third OK sends.
void TestPasswordChangeNotification::redBorderMovesAsTheUserCorrects()
{
    Dialogs::PasswordChangeNotification* window = inputForm();
    QSignalSpy sent(window, &Dialogs::PasswordChangeNotification::sendCredentials);
    type(window, "oldPassEdit", QStringLiteral("wrong"));
    type(window, "newPassEdit", QStringLiteral("a"));
    type(window, "newPassEdit2", QStringLiteral("b"));
    button(window, QDialogButtonBox::Ok)->click();
    QCOMPARE(child<QLineEdit>(window, "oldPassEdit")->styleSheet(), RedBorder);
    type(window, "oldPassEdit", QStringLiteral("Old-Pass"));
    button(window, QDialogButtonBox::Ok)->click();
    // Checked after the second OK only, so it leaves open whether the border goes while typing or
    // at the click.
    QCOMPARE(child<QLineEdit>(window, "oldPassEdit")->styleSheet(), QString());
    QCOMPARE(child<QLineEdit>(window, "newPassEdit2")->styleSheet(), RedBorder);
    QVERIFY(!child<QLabel>(window, "warningLabel1")->isVisible());
    QVERIFY(child<QLabel>(window, "warningLabel2")->isVisible());
    QCOMPARE(sent.size(), 0);
    // This matches the "a" typed at the start, so a rejected OK must leave the fields' contents
    // alone.
    type(window, "newPassEdit2", QStringLiteral("a"));
    button(window, QDialogButtonBox::Ok)->click();
    QCOMPARE(sent.size(), 1);
}

void TestPasswordChangeNotification::returnMovesThroughTheFieldsAndActsAsOk()
{
    Dialogs::PasswordChangeNotification* window = inputForm();
    // The window does not activate itself when shown, and without an active window focusWidget()
    // would return null.
    QApplication::setActiveWindow(window);
    QSignalSpy sent(window, &Dialogs::PasswordChangeNotification::sendCredentials);
    auto* oldEdit = child<QLineEdit>(window, "oldPassEdit");
    auto* newEdit = child<QLineEdit>(window, "newPassEdit");
    auto* retypeEdit = child<QLineEdit>(window, "newPassEdit2");
    oldEdit->setFocus();
    QTest::keyClicks(oldEdit, QStringLiteral("Old-Pass"));
    QTest::keyClick(oldEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), newEdit);
    QTest::keyClicks(newEdit, QStringLiteral("n3w"));
    QTest::keyClick(newEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), retypeEdit);
    // The first two Returns may only move the focus. Neither may trigger OK, although the dialog
    // has an OK button.
    QCOMPARE(sent.size(), 0);
    QTest::keyClicks(retypeEdit, QStringLiteral("n3w"));
    QTest::keyClick(retypeEdit, Qt::Key_Return);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(1).toString(), QStringLiteral("n3w"));
}

void TestPasswordChangeNotification::sendingDisablesBothButtonsAndHidesTheFields()
{
    Dialogs::PasswordChangeNotification* window = inputForm();
    // The two new password fields stay empty. Being equal they pass the check, so the old password
    // alone is enough to reach the sending state.
    type(window, "oldPassEdit", QStringLiteral("Old-Pass"));
    button(window, QDialogButtonBox::Ok)->click();
    QCOMPARE(window->state(), int(Dialogs::PasswordChangeNotification::Sending));
    QVERIFY(!button(window, QDialogButtonBox::Ok)->isEnabled());
    QVERIFY(!button(window, QDialogButtonBox::Cancel)->isEnabled());
    QCOMPARE(button(window, QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    QVERIFY(!child<QWidget>(window, "inputWidget")->isVisible());
    QCOMPARE(text(window), QStringLiteral("Sending request, please wait..."));
    QCOMPARE(window->size(), formSize(window, 200));
}

void TestPasswordChangeNotification::successStoresOnlyTheNewPasswordOfTheType()
{
    Dialogs::PasswordChangeNotification* window = inputForm();
    QSignalSpy saved(window, &Dialogs::PasswordChangeNotification::saveCredentials);
    type(window, "oldPassEdit", QStringLiteral("Old-Pass"));
    type(window, "newPassEdit", QStringLiteral("n3w"));
    type(window, "newPassEdit2", QStringLiteral("n3w"));
    button(window, QDialogButtonBox::Ok)->click();
    // The test plays the server's part by calling the slot itself. The form has to be sent first,
    // so that there is a new password to store.
    window->passwordChangeResult(true, Vorn::Ivq::IvqErrorInfo());
    QCOMPARE(saved.size(), 1);
    // The signal carries the whole record, not just the changed type. If the argument held some
    // other type, value() would give a default record and the comparisons below would fail.
    const auto stored = saved.at(0).at(0).value<UserCredentials>();
    const CredentialsData ivq = stored.getCredentials(Vorn::Utils::Credentials::IVQ);
    QCOMPARE(ivq.getUsername(), QStringLiteral("ann@example.org"));
    QCOMPARE(ivq.getPassword(), QStringLiteral("n3w"));
    // The rest of the sign-in record stays as it was.
    QCOMPARE(ivq.getDisplayname(), QStringLiteral("Ann at work"));
    QCOMPARE(ivq.getDmUrl(), QStringLiteral("https://dm.example.org"));
    QVERIFY(ivq.isDefaultDomain());
    QCOMPARE(stored.getCredentials(Vorn::Utils::Credentials::SIP).getPassword(), QStringLiteral("sip-pass"));
    QCOMPARE(window->state(), int(Dialogs::PasswordChangeNotification::Result));
    QCOMPARE(text(window), QStringLiteral("The password has been changed successfully"));
    QCOMPARE(button(window, QDialogButtonBox::Ok)->text(), QStringLiteral("Close"));
    QVERIFY(button(window, QDialogButtonBox::Ok)->isEnabled());
    // Once the answer is there, nothing is left to cancel and the Ok button serves as "Close".
    QVERIFY(!button(window, QDialogButtonBox::Cancel)->isVisible());
}

void TestPasswordChangeNotification::failureShowsTextAndCode()
{
    Dialogs::PasswordChangeNotification* window = inputForm();
    QSignalSpy saved(window, &Dialogs::PasswordChangeNotification::saveCredentials);
    type(window, "oldPassEdit", QStringLiteral("Old-Pass"));
    button(window, QDialogButtonBox::Ok)->click();
    window->passwordChangeResult(false, Vorn::Ivq::IvqErrorInfo(42, QStringLiteral("Too short")));
    QCOMPARE(saved.size(), 0);
    QCOMPARE(window->state(), int(Dialogs::PasswordChangeNotification::Result));
    const QStringList lines = text(window).split(QLatin1Char('\n'));
    // Comparing the whole list also catches extra or missing lines. The parentheses keep the macro
    // from taking the commas inside the braces as separators of its own arguments.
    QCOMPARE(lines,
        (QStringList {
            QStringLiteral("Cannot change password:"), QStringLiteral("Too short"), QStringLiteral("Error Code:42")}));
    QVERIFY(!button(window, QDialogButtonBox::Cancel)->isVisible());
}

void TestPasswordChangeNotification::serverTextIsPlain()
{
    Dialogs::PasswordChangeNotification* window = inputForm();
    window->passwordChangeResult(false, Vorn::Ivq::IvqErrorInfo(1, QStringLiteral("<b>bold</b>")));
    // With QLabel's default format, text like "<b>bold</b>" would be detected as rich text and
    // lose its tags on screen.
    QCOMPARE(child<QLabel>(window, "textLabel")->textFormat(), Qt::PlainText);
}

void TestPasswordChangeNotification::okClosesOnceSentOrAnswered_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("sending") << false;
    QTest::newRow("answered") << true;
}

void TestPasswordChangeNotification::okClosesOnceSentOrAnswered()
{
    QFETCH(bool, answered);
    Dialogs::PasswordChangeNotification* window = inputForm();
    type(window, "oldPassEdit", QStringLiteral("Old-Pass"));
    // Calls the slot rather than the button, because the button is disabled while sending and
    // click() would then do nothing. The first call sends, the second closes, with or without an
    // answer in between.
    window->okClicked();
    if (answered)
        window->passwordChangeResult(true, Vorn::Ivq::IvqErrorInfo());
    window->okClicked();
    // Deletion on close is deferred, so this keeps the event loop running until it happens. It
    // watches m_Window because the plain pointer dangles afterwards.
    QTRY_VERIFY(!m_Window);
}

void TestPasswordChangeNotification::cancelCloses()
{
    Dialogs::PasswordChangeNotification* window = inputForm();
    QSignalSpy sent(window, &Dialogs::PasswordChangeNotification::sendCredentials);
    button(window, QDialogButtonBox::Cancel)->click();
    QTRY_VERIFY(!m_Window);
    // The spy outlives the window and keeps its count, so it can still be read here.
    QCOMPARE(sent.size(), 0);
}

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestPasswordChangeNotification)
#include "tst_password_change_notification.moc"
