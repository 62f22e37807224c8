// The proxy credentials dialog: what it shows, and the one answer it gives on OK, Cancel, the
// title bar's close button, Escape and Return.
#include "Dialogs/simple_credentials_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using Dialogs::SimpleCredentialsDialog;

namespace {

const QString Title = QStringLiteral("HTTP Connectivity");
// Contains tags on purpose, so that the test of the label's format has something that could be
// taken for markup.
const QString Text = QStringLiteral("A proxy wants <b>credentials</b>.");

template <typename T> T* child(QWidget* window, const char* name)
{
    return window->findChild<T*>(QLatin1String(name));
}

} // namespace

// Each test holds its dialog in a QPointer, since an answered dialog destroys itself while the
// test is still running.
class TestSimpleCredentialsDialog : public QObject
{
    Q_OBJECT

private slots:
    void showsTheCallersTextsAndPrefilledFields();
    void okAnswersWithTheFieldsOnce_data();
    void okAnswersWithTheFieldsOnce();
    void otherWaysOutAnswerEmpty_data();
    void otherWaysOutAnswerEmpty();
    void returnInUsernameMovesOnWithoutAnswering();

private:
    // A shown dialog; the spy hears its answer.
    SimpleCredentialsDialog* open(const QString& username, const QString& password);
    // Waits until the window is gone and returns the single answer.
    QList<QVariant> answerOf(QPointer<SimpleCredentialsDialog> dialog, QSignalSpy& spy);
};

// The dialog has no parent and deletes itself when closed. A test that never closes it has to
// delete it.
SimpleCredentialsDialog* TestSimpleCredentialsDialog::open(const QString& username, const QString& password)
{
    auto* dialog = new SimpleCredentialsDialog(Title, Text, username, password, false);
    dialog->show();
    return dialog;
}

// Call this only after the action that should close the dialog. The QPointer is passed by value,
// and the copy still turns null when the dialog is destroyed.
QList<QVariant> TestSimpleCredentialsDialog::answerOf(QPointer<SimpleCredentialsDialog> dialog, QSignalSpy& spy)
{
    // Deferred deletions are not carried out by just any processing of events, so they are asked
    // for by type here. The null receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The checks sit in lambdas because the macros normally expand to a return without a value,
    // which would not compile in a function that returns a list. A failure is still recorded, but
    // the function carries on.
    [&] { QTRY_VERIFY(!dialog); }();
    [&] { QCOMPARE(spy.count(), 1); }();
    // With no answer the list is empty. Callers read it with value(), which then gives an invalid
    // QVariant instead of reading out of bounds.
    return spy.isEmpty() ? QList<QVariant>() : spy.at(0);
}

void TestSimpleCredentialsDialog::showsTheCallersTextsAndPrefilledFields()
{
    QPointer<SimpleCredentialsDialog> dialog = open(QStringLiteral("anna"), QStringLiteral("pw"));
    QCOMPARE(dialog->windowTitle(), Title);
    auto* label = child<QLabel>(dialog, "titleLabel");
    QVERIFY(label);
    QCOMPARE(label->text(), Text);
    // The caller's text is shown as it is, never as markup.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(label->wordWrap());
    QCOMPARE(child<QLabel>(dialog, "usernameLabel")->text(), QStringLiteral("Username"));
    QCOMPARE(child<QLabel>(dialog, "passwordLabel")->text(), QStringLiteral("Password"));
    QCOMPARE(child<QLineEdit>(dialog, "usernameEdit")->text(), QStringLiteral("anna"));
    auto* password = child<QLineEdit>(dialog, "passwordEdit");
    QCOMPARE(password->text(), QStringLiteral("pw"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QPushButton>(dialog, "okButton")->text(), QStringLiteral("OK"));
    QCOMPARE(child<QPushButton>(dialog, "cancelButton")->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!dialog->isResizable());
    // Nothing in this test closes the dialog, so it has to be deleted by hand.
    delete dialog;
}

void TestSimpleCredentialsDialog::okAnswersWithTheFieldsOnce_data()
{
    QTest::addColumn<QString>("prefilledUser");
    QTest::addColumn<QString>("prefilledPassword");
    QTest::addColumn<QString>("typedUser");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<bool>("byReturn");
    QTest::newRow("typed, OK") << ""
                               << ""
                               << "anna"
                               << "s3cret" << false;
    QTest::newRow("typed, Return in the password") << ""
                                                   << ""
                                                   << "anna"
                                                   << "s3cret" << true;
    // Nothing is typed here, so the answer should be "bob" and "pw:1" exactly as they were passed
    // in.
    QTest::newRow("prefilled, OK at once") << "bob"
                                           << "pw:1"
                                           << ""
                                           << "" << false;
    // Empty fields do not block OK. The answer then looks the same as after Cancel.
    QTest::newRow("empty fields pass as they are") << ""
                                                   << ""
                                                   << ""
                                                   << "" << false;
}

void TestSimpleCredentialsDialog::okAnswersWithTheFieldsOnce()
{
    QFETCH(QString, prefilledUser);
    QFETCH(QString, prefilledPassword);
    QFETCH(QString, typedUser);
    QFETCH(QString, typedPassword);
    QFETCH(bool, byReturn);
    QPointer<SimpleCredentialsDialog> dialog = open(prefilledUser, prefilledPassword);
    QSignalSpy answered(dialog.data(), &SimpleCredentialsDialog::credentialsProvided);
    auto* user = child<QLineEdit>(dialog, "usernameEdit");
    auto* password = child<QLineEdit>(dialog, "passwordEdit");
    // Key clicks add to the prefilled text instead of replacing it, which is why the expected
    // answer is the two joined: "" and "anna" give "anna", "bob" and "" give "bob".
    QTest::keyClicks(user, typedUser);
    QTest::keyClicks(password, typedPassword);
    if (byReturn)
        QTest::keyClick(password, Qt::Key_Return);
    else
        QTest::mouseClick(child<QPushButton>(dialog, "okButton"), Qt::LeftButton);

    const QList<QVariant> answer = answerOf(dialog, answered);
    QCOMPARE(answer.value(0).toString(), prefilledUser + typedUser);
    QCOMPARE(answer.value(1).toString(), prefilledPassword + typedPassword);
}

void TestSimpleCredentialsDialog::otherWaysOutAnswerEmpty_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("title bar") << "titleBar";
    QTest::newRow("Escape") << "escape";
}

void TestSimpleCredentialsDialog::otherWaysOutAnswerEmpty()
{
    QFETCH(QString, way);
    // Prefilled so that an empty answer proves the fields were dropped and not just empty from the
    // start.
    QPointer<SimpleCredentialsDialog> dialog = open(QStringLiteral("anna"), QStringLiteral("pw"));
    QSignalSpy answered(dialog.data(), &SimpleCredentialsDialog::credentialsProvided);
    if (way == QLatin1String("cancel")) {
        QTest::mouseClick(child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
    } else if (way == QLatin1String("escape")) {
        // The key goes to the field, not to the dialog, as it would when a user is typing, so it
        // has to find its way up from there.
        QTest::keyClick(child<QLineEdit>(dialog, "passwordEdit"), Qt::Key_Escape);
    } else {
        // An event sent directly does not pass through QWidget::close(), so the delete-on-close
        // attribute has no effect. That is why deleteLater() follows by hand.
        QCloseEvent close;
        QCoreApplication::sendEvent(dialog, &close);
        QVERIFY(close.isAccepted());
        dialog->deleteLater();
    }
    const QList<QVariant> answer = answerOf(dialog, answered);
    // answerOf() has already required exactly one signal, so leaving the dialog does give an
    // answer, just one with both texts empty.
    QVERIFY(answer.value(0).toString().isEmpty());
    QVERIFY(answer.value(1).toString().isEmpty());
}

void TestSimpleCredentialsDialog::returnInUsernameMovesOnWithoutAnswering()
{
    QPointer<SimpleCredentialsDialog> dialog = open(QString(), QString());
    QSignalSpy answered(dialog.data(), &SimpleCredentialsDialog::credentialsProvided);
    // The password field can only gain focus in an active window. Activation may take a moment,
    // hence the waiting check further down.
    dialog->activateWindow();
    auto* user = child<QLineEdit>(dialog, "usernameEdit");
    auto* password = child<QLineEdit>(dialog, "passwordEdit");
    user->setFocus();
    QTest::keyClick(user, Qt::Key_Return);
    QTRY_VERIFY(password->hasFocus());
    // Gives a queued answer or close the chance to arrive before the test claims that there was
    // none.
    QCoreApplication::processEvents();
    QCOMPARE(answered.count(), 0);
    QVERIFY(dialog && dialog->isVisible());
    delete dialog;
    // Deleting it unanswered says nothing: only closing answers.
    QCOMPARE(answered.count(), 0);
}

// Provides the QApplication and runs the slots above. The moc include has to stay, since the class
// with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestSimpleCredentialsDialog)
#include "tst_simple_credentials_dialog.moc"
