/*
 * Drives the login window's QML scene with simulated keys and clicks, then checks that the scene's
 * items, the LoginWindow behind them and the sign-in requests collected by the fixture agree. A
 * test creates its LoginFixture first, writes the settings the window should start from, and only
 * then builds a Form, which creates, loads and shows the window. Input goes through Form's helpers
 * or the window's setters, and results are read back from item properties, window accessors and
 * fixture.signins. Slots ending in _data supply the rows for the test of the same name. Plain
 * comparisons cover what must hold at once, while the QTRY_ macros wait for what the scene changes
 * a little later.
 */
#include "Utils/actions/text_field_actions_handler.h"
#include "libqml/components/login_window.h"
#include "libqml/utils/style.h"
#include "libqml/window/qml_view.h"
#include "login_fixture.h"
#include "support/build_tree.h"
#include "support/desktop_url_capture.h"
#include "support/qml_test_main.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QQuickItem>
#include <QResource>
#include <QSignalSpy>
#include <QtTest>

using QML::LoginWindow;
using State = Vorn::Sessions::SessionManagerBase;

namespace {

// Compared character for character with the field, the window and the recorded request, so the
// trailing slash is part of the value.
const QString Url = QStringLiteral("https://dm.example.com/");
// Entered as a real password in signinButtonRule(), to show that input spelled like a hint still
// counts as input.
const QString PasswordPlaceholder = QStringLiteral("Enter your password");
const QString UsernamePlaceholder = QStringLiteral("Enter your username");

// The login window with its form loaded and shown, driven as a user would: keys go to whatever
// has the keyboard (the scene or the account combo over it), clicks to the items' centres.
class Form
{
public:
    // A constructor cannot return a failure and a QVERIFY here would not stop the calling test, so
    // the outcome is kept in m_Loaded. Check loaded() before using any other helper: they reach
    // straight into the view and its root object.
    explicit Form(LoginFixture& fixture)
    {
        // Settings and remembered accounts that the window should start with have to be in the
        // fixture before this call.
        m_Window = fixture.createWindow();
        m_Loaded = m_Window->activate();
        if (!m_Loaded)
            return;
        m_Window->showWindow(false, false);
        m_Window->activateWindow();
        // Replaces the result of activate(), so loaded() means both that the scene loaded and that
        // the window became active. Without an active window there is no focus widget for key()
        // and type() to aim at.
        m_Loaded = QTest::qWaitForWindowActive(m_Window);
    }

    bool loaded() const { return m_Loaded; }
    LoginWindow* window() const { return m_Window; }
    QQuickItem* root() const { return m_Window->view()->rootObject(); }

    // findChild() looks only at descendants, so the root item is compared by name first. An
    // unknown name gives null.
    QQuickItem* item(const QString& name) const
    {
        if (root()->objectName() == name)
            return root();
        return root()->findChild<QQuickItem*>(name);
    }
    // An unknown item or property gives an invalid QVariant, which converts to false, 0 or an
    // empty string instead of crashing.
    QVariant property(const QString& name, const char* property) const
    {
        QQuickItem* target = item(name);
        return target ? target->property(property) : QVariant();
    }
    // The tests see three values here: signin, signingin and signingout.
    QString state() const { return root()->property("state").toString(); }
    bool buttonEnabled() const { return property(QStringLiteral("signinButton"), "enabled").toBool(); }
    // The button exposes its label as an object, and the text is read from that object. The label
    // can change later than the state does, which is why callers mostly wait for it with
    // QTRY_COMPARE.
    QString buttonText() const
    {
        QObject* label = qvariant_cast<QObject*>(property(QStringLiteral("signinButton"), "label"));
        return label ? label->property("text").toString() : QString();
    }
    // The editable account combo shown over the scene.
    QComboBox* userCombo() const
    {
        // The search covers all descendants of the view. Combos that are not editable are passed
        // over, and null is returned if no editable one exists.
        const QList<QComboBox*> combos = m_Window->view()->findChildren<QComboBox*>();
        for (QComboBox* combo : combos) {
            if (combo->isEditable())
                return combo;
        }
        return nullptr;
    }

    // Maps the item's centre to scene coordinates and clicks the view there, so the scene itself
    // decides what receives the press. An item 100 wide and 20 high is hit 50 right of and 10
    // below its top-left corner. Disabled items can be clicked too, which the tests use to show
    // that nothing happens.
    void click(const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem* target = item(name);
        // Leaves only this helper on failure: the test is marked as failed, but its next lines
        // still run.
        QVERIFY2(target, qPrintable(name));
        const QPoint pos = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_Window->view(), button, Qt::NoModifier, pos);
        QCoreApplication::processEvents();
    }
    void key(Qt::Key key)
    {
        // The account combo is a widget of its own above the view, so keys must go to the focus
        // widget. The view is the fallback when no widget has the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : m_Window->view();
        QTest::keyClick(target, key);
        QCoreApplication::processEvents();
    }
    // Empty text sends no key events, so a data row with an empty value leaves the field
    // untouched.
    void type(const QString& text)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : m_Window->view();
        QTest::keyClicks(target, text);
        QCoreApplication::processEvents();
    }
    // The name must belong to an existing item, since the result is used without a check.
    void focus(const QString& name)
    {
        item(name)->forceActiveFocus();
        QCoreApplication::processEvents();
    }
    // The focus-chain item that has the focus, by object name.
    QString focused() const
    {
        // Listed in tab order. Only these items can be reported, so an item added to the focus
        // chain needs an entry here as well.
        const QStringList chain {QStringLiteral("urlField"), QStringLiteral("userCombo"),
            QStringLiteral("passwordField"), QStringLiteral("rememberBox"), QStringLiteral("autologinBox"),
            QStringLiteral("configCombo")};
        for (const QString& name : chain) {
            QQuickItem* candidate = item(name);
            // Ordinary fields need active focus, otherwise an item that merely holds the focus
            // within its scope would be reported. For names ending in Combo hasFocus() is enough,
            // because the keyboard may be with a widget above the scene while the scene itself has
            // no active focus.
            if (candidate && candidate->hasFocus() && (candidate->hasActiveFocus() || name.endsWith("Combo")))
                return name;
        }
        // Empty means that none of the listed items has the focus.
        return QString();
    }

private:
    // Form never deletes the window. The QPointer turns null if the window is destroyed elsewhere.
    QPointer<LoginWindow> m_Window;
    // Stays false when activate() fails, in which case the window is never shown.
    bool m_Loaded = false;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase() once before the
// rest and each _data slot before its test. Each test creates its own fixture and window, so no
// test depends on the form left by another.
class TestLoginWindowForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void loadsWithTheWindowsValues();
    void typingReachesTheWindow();
    void accountChoiceFillsItsPassword();
    void signinButtonRule_data();
    void signinButtonRule();
    void returnSignsInAndCancels();
    void noticesSayWhy_data();
    void noticesSayWhy();
    void buttonClickSignsIn();
    void firstEmptyFieldTakesTheKeyboard_data();
    void firstEmptyFieldTakesTheKeyboard();
    void failedSigninLeavesAnHonestButton();
    void tabOrder_data();
    void tabOrder();
    void formStates();
    void progressTexts_data();
    void progressTexts();
    void checkboxRules();
    void links();
    void passwordNeverReachesTheClipboard();
    void rightClickOpensTheTextMenu_data();
    void rightClickOpensTheTextMenu();
    void windowMenuOpensFromKeyAndButton_data();
    void windowMenuOpensFromKeyAndButton();

private:
    QML::Style m_Style;
};

void TestLoginWindowForm::initTestCase()
{
    // Themed images come from this resource file. A failure in initTestCase() keeps Qt Test from
    // running the other tests. The path is joined by the preprocessor, so ZARN_INSTALL_DIR has to
    // be a string literal.
    QVERIFY(QResource::registerResource(BuildTree::path(ZARN_INSTALL_DIR "/themes/default/resources.rcc")));
}

// Everything the form shows at the start must come from stored values: nothing is typed or set
// through the window here.
void TestLoginWindowForm::loadsWithTheWindowsValues()
{
    LoginFixture fixture;
    fixture.remember(QStringLiteral("alice"), Url, QStringLiteral("pa"));
    // Stored under a different address, so that the account list can be seen to be filtered by the
    // address in the URL field.
    fixture.remember(QStringLiteral("bob"), QStringLiteral("https://other.example.com/"), QStringLiteral("pb"));
    LoginFixture::setData(QStringLiteral("login/displayname"), QStringLiteral("alice"));
    LoginFixture::setData(QStringLiteral("login/savepassword"), true);
    LoginFixture::setData(QStringLiteral("login/autologin"), true);
    LoginFixture::setData(QStringLiteral("defaults/dm_config_file"), Url);
    Form form(fixture);
    QVERIFY(form.loaded());

    QCOMPARE(form.state(), QStringLiteral("signin"));
    QCOMPARE(form.property("urlField", "text").toString(), Url);
    // The cursor stands before the first character, so a long address shows its beginning rather
    // than its end.
    QCOMPARE(form.property("urlField", "cursorPosition").toInt(), 0);
    QCOMPARE(form.property("passwordField", "text").toString(), QStringLiteral("pa"));
    QCOMPARE(form.property("rememberBox", "checked").toBool(), true);
    QCOMPARE(form.property("autologinBox", "checked").toBool(), true);
    QComboBox* combo = form.userCombo();
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("alice"));
    QCOMPARE(combo->count(), 1); // bob's account belongs to another address
    QCOMPARE(combo->lineEdit()->placeholderText(), UsernamePlaceholder);
    QCOMPARE(form.property("versionInfo", "text").toString(), QStringLiteral("Version: 21.2.0.707"));
    QCOMPARE(form.property("configCombo", "visible").toBool(), false);
    QCOMPARE(form.property("waitArea", "visible").toBool(), false);
    QCOMPARE(form.item("background")->property("status").toInt(), 1); // Image.Ready
    QCOMPARE(form.item("bottomLogo")->property("status").toInt(), 1);
    // Equal limits: no window manager lets the user resize it.
    QCOMPARE(form.window()->size(), QSize(285, 425));
    QCOMPARE(form.window()->minimumSize(), QSize(285, 425));
    QCOMPARE(form.window()->maximumSize(), QSize(285, 425));
}

// Follows one user through the form from the URL to the password, moving on with Tab, and checks
// after each step that the window has received the text.
void TestLoginWindowForm::typingReachesTheWindow()
{
    LoginFixture fixture;
    fixture.remember(QStringLiteral("alice"), Url, QStringLiteral("pa"));
    fixture.remember(QStringLiteral("bob"), QStringLiteral("https://other.example.com/"), QStringLiteral("pb"));
    Form form(fixture);
    QVERIFY(form.loaded());
    // Both accounts belong to an address and none has been entered yet, so the list starts empty.
    QCOMPARE(form.userCombo()->count(), 0);

    form.focus(QStringLiteral("urlField"));
    form.type(Url);
    QCOMPARE(form.window()->ivqAddress(), Url);
    // Typing the address filters the list: alice is stored for it and bob is not, which leaves one
    // entry.
    QCOMPARE(form.userCombo()->count(), 1);
    QCOMPARE(form.userCombo()->itemText(0), QStringLiteral("alice"));
    // Refilling the list chose no account.
    QCOMPARE(form.window()->username(), QString());

    form.key(Qt::Key_Tab);
    QCOMPARE(form.focused(), QStringLiteral("userCombo"));
    // The space shows that a name is taken over whole, including a character in its middle.
    form.type(QStringLiteral("carl smith"));
    QCOMPARE(form.window()->username(), QStringLiteral("carl smith"));
    QCOMPARE(form.userCombo()->currentText(), QStringLiteral("carl smith"));

    form.key(Qt::Key_Tab);
    QCOMPARE(form.focused(), QStringLiteral("passwordField"));
    form.type(QStringLiteral("s3cret"));
    QCOMPARE(form.window()->password(), QStringLiteral("s3cret"));
}

void TestLoginWindowForm::accountChoiceFillsItsPassword()
{
    LoginFixture fixture;
    fixture.remember(QStringLiteral("alice"), Url, QStringLiteral("pa"));
    // Stored with neither address nor password. The empty address does not keep the account out of
    // the list for Url, hence the count of 2 below.
    fixture.remember(QStringLiteral("carol"), QString(), QString());
    LoginFixture::setData(QStringLiteral("login/savepassword"), true);
    LoginFixture::setData(QStringLiteral("defaults/dm_config_file"), Url);
    Form form(fixture);
    QVERIFY(form.loaded());

    QComboBox* combo = form.userCombo();
    QCOMPARE(combo->count(), 2);
    combo->setCurrentIndex(combo->findText(QStringLiteral("alice")));
    QCOMPARE(form.window()->username(), QStringLiteral("alice"));
    // The name changes at once, but the password is compared only after the fixture has settled.
    // The same wait follows the second choice.
    QVERIFY(fixture.settle());
    QCOMPARE(form.property("passwordField", "text").toString(), QStringLiteral("pa"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("carol")));
    QVERIFY(fixture.settle());
    // Choosing an account without a stored password must empty the field; alice's password may not
    // stay behind for carol.
    QCOMPARE(form.property("passwordField", "text").toString(), QString());
}

void TestLoginWindowForm::signinButtonRule_data()
{
    QTest::addColumn<bool>("preset"); // the installation presets the login URL: no URL field
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("expected");

    QTest::newRow("all filled") << false << Url << "alice"
                                << "pw" << true;
    QTest::newRow("no password") << false << Url << "alice"
                                 << "" << false;
    QTest::newRow("no user name") << false << Url << ""
                                  << "pw" << false;
    // Three spaces are text in the field but count as no name, because the rule looks at the
    // trimmed value.
    QTest::newRow("blank user name") << false << Url << "   "
                                     << "pw" << false;
    QTest::newRow("no login URL") << false << ""
                                  << "alice"
                                  << "pw" << false;
    // Here empty and blank part ways. Two spaces are not empty, so the account combo becomes
    // enabled, yet they trim to nothing, so the URL shadow stays visible and the button disabled.
    QTest::newRow("blank login URL") << false << "  "
                                     << "alice"
                                     << "pw" << false;
    QTest::newRow("password reads like its placeholder") << false << Url << "alice" << PasswordPlaceholder << true;
    QTest::newRow("name reads like its placeholder") << false << Url << UsernamePlaceholder << "pw" << true;
    QTest::newRow("preset URL") << true << ""
                                << "alice"
                                << "pw" << true;
    QTest::newRow("preset URL, no password") << true << ""
                                             << "alice"
                                             << "" << false;
    QTest::newRow("more than one @") << false << Url << "a@b@c"
                                     << "pw" << false;
}

// Checks one rule in three places: the button's enabled flag, the effect of Return, and the
// request that reaches the fixture.
void TestLoginWindowForm::signinButtonRule()
{
    QFETCH(bool, preset);
    QFETCH(QString, url);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(bool, expected);

    LoginFixture fixture;
    // The installation setting holds the address as base64 of its UTF-8 bytes, and it has to be
    // written before the window is created.
    if (preset)
        LoginFixture::setInstallation(QStringLiteral("dm/url"), QString::fromLatin1(Url.toUtf8().toBase64()));
    Form form(fixture);
    QVERIFY(form.loaded());
    QCOMPARE(form.property("urlBox", "visible").toBool(), !preset);

    if (!preset) {
        form.focus(QStringLiteral("urlField"));
        form.type(url);
    }
    // Set through the window rather than typed: with an empty URL the combo is disabled and could
    // not take the keys.
    form.window()->setUsername(username);
    form.focus(QStringLiteral("passwordField"));
    form.type(password);
    QCOMPARE(form.buttonEnabled(), expected);

    // The shadow depends on the URL field alone, so with a preset address it is never expected,
    // although url is empty in those rows.
    const bool blocked = !preset && url.trimmed().isEmpty();
    QCOMPARE(form.property("urlShadow", "visible").toBool(), blocked);
    QCOMPARE(form.property("userCombo", "enabled").toBool(), !preset ? !url.isEmpty() : true);

    // Pressed in every row, also when the button is disabled, to show that the keyboard cannot get
    // round the button's rule.
    form.key(Qt::Key_Return);
    QCOMPARE(fixture.signins.size(), expected ? 1 : 0);
    QCOMPARE(form.state(), expected ? QStringLiteral("signingin") : QStringLiteral("signin"));
    if (expected) {
        QCOMPARE(fixture.signins.at(0).username, username.trimmed());
        // The name is expected trimmed, the password exactly as it was typed.
        QCOMPARE(fixture.signins.at(0).password, password);
        // With a preset address the request carries an empty one; otherwise it carries the address
        // from the field.
        QCOMPARE(fixture.signins.at(0).address, preset ? QString() : Url);
    }
}

// The same key means different things by state: it signs in from signin, cancels from signingin
// and is ignored in signingout. Enter and Return are separate key codes, and the first two steps
// use one each.
void TestLoginWindowForm::returnSignsInAndCancels()
{
    LoginFixture fixture;
    Form form(fixture);
    QVERIFY(form.loaded());
    form.window()->setIvqAddress(Url);
    form.window()->setUsername(QStringLiteral("alice"));
    form.window()->setPassword(QStringLiteral("pw"));
    QSignalSpy signout(form.window(), &LoginWindow::signoutClicked);

    form.focus(QStringLiteral("passwordField"));
    form.key(Qt::Key_Enter);
    QCOMPARE(form.state(), QStringLiteral("signingin"));
    QCOMPARE(fixture.signins.size(), 1);
    // The state changes before the label does, so the cancelling key press waits until the button
    // really says Cancel.
    QTRY_COMPARE(form.buttonText(), QStringLiteral("Cancel"));
    QVERIFY(form.buttonEnabled());

    form.key(Qt::Key_Return);
    QCOMPARE(form.state(), QStringLiteral("signin"));
    QCOMPARE(signout.count(), 1);
    // Still one request: cancelling returned to the form without starting a second sign-in.
    QCOMPARE(fixture.signins.size(), 1);
    QTRY_COMPARE(form.buttonText(), QStringLiteral("Sign In"));

    // While signing out, Return does nothing.
    form.window()->cbActionQuit();
    QCOMPARE(form.state(), QStringLiteral("signingout"));
    form.key(Qt::Key_Return);
    QCOMPARE(form.state(), QStringLiteral("signingout"));
    QCOMPARE(signout.count(), 1);
    QCOMPARE(fixture.signins.size(), 1);
}

// The two notices are independent, and the rows cover their four combinations: neither, name error
// only, storage notice only, and both.
void TestLoginWindowForm::noticesSayWhy_data()
{
    QTest::addColumn<bool>("secretStore");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("usernameError"); // shown under the button; empty for none
    QTest::addColumn<bool>("storageNotice");

    const QString twoAts = QStringLiteral("A user name may contain \"@\" only once.");
    QTest::newRow("all well") << true << "alice@example.com"
                              << "" << false;
    QTest::newRow("more than one @") << true << "a@b@c" << twoAts << false;
    QTest::newRow("no secret store") << false << "alice"
                                     << "" << true;
    QTest::newRow("both") << false << "a@b@c" << twoAts << true;
}

void TestLoginWindowForm::noticesSayWhy()
{
    QFETCH(bool, secretStore);
    QFETCH(QString, username);
    QFETCH(QString, usernameError);
    QFETCH(bool, storageNotice);

    LoginFixture fixture;
    // Availability is decided before the store is put to use and before the window exists, so the
    // form meets it from the start.
    fixture.secrets.setAvailable(secretStore);
    fixture.useSecretStore();
    Form form(fixture);
    QVERIFY(form.loaded());
    form.window()->setIvqAddress(Url);
    form.window()->setUsername(username);
    form.window()->setPassword(QStringLiteral("pw"));
    QVERIFY(fixture.settle());

    QCOMPARE(form.property("usernameError", "visible").toBool(), !usernameError.isEmpty());
    QCOMPARE(form.property("usernameError", "text").toString(), usernameError);
    QCOMPARE(form.property("storageNotice", "visible").toBool(), storageNotice);
    QCOMPARE(form.property("storageNotice", "text").toString(), form.window()->passwordStorageNotice());
    // Plain text means that characters resembling markup are shown as they are.
    QCOMPARE(form.property("storageNotice", "textFormat").toInt(), int(Qt::PlainText));
    // Only the name error blocks signing in. A missing secret store still lets the user in; the
    // password just cannot be remembered.
    QCOMPARE(form.buttonEnabled(), usernameError.isEmpty());

    // "Remember password" cannot be checked without a secret store.
    QCOMPARE(form.property("rememberBox", "enabled").toBool(), !storageNotice);
    form.click(QStringLiteral("rememberBox"));
    // The box starts unchecked, so the click checks it when it is enabled and changes nothing when
    // it is disabled.
    QCOMPARE(form.window()->rememberPasswordChecked(), !storageNotice);

    form.focus(QStringLiteral("passwordField"));
    form.key(Qt::Key_Return);
    QCOMPARE(fixture.signins.size(), usernameError.isEmpty() ? 1 : 0);
    // Out of the way while signing in.
    QCOMPARE(form.property("notices", "visible").toBool(), !usernameError.isEmpty());
}

void TestLoginWindowForm::buttonClickSignsIn()
{
    LoginFixture fixture;
    Form form(fixture);
    QVERIFY(form.loaded());
    // The form is still empty, so the button is disabled and the click must not produce a request.
    form.click(QStringLiteral("signinButton"));
    QCOMPARE(fixture.signins.size(), 0);

    form.window()->setIvqAddress(Url);
    form.window()->setUsername(QStringLiteral("alice"));
    form.window()->setPassword(QStringLiteral("pw"));
    form.click(QStringLiteral("signinButton"));
    QCOMPARE(fixture.signins.size(), 1);
    QCOMPARE(form.state(), QStringLiteral("signingin"));

    // A quick second press (a double click) is not taken as Cancel; once the button says Cancel it is.
    QSignalSpy signout(form.window(), &LoginWindow::signoutClicked);
    form.click(QStringLiteral("signinButton"));
    QCOMPARE(form.state(), QStringLiteral("signingin"));
    QCOMPARE(signout.count(), 0);
    // Waiting for the label makes the next click a deliberate Cancel instead of one more quick
    // press.
    QTRY_COMPARE(form.buttonText(), QStringLiteral("Cancel"));
    form.click(QStringLiteral("signinButton"));
    QCOMPARE(form.state(), QStringLiteral("signin"));
    QCOMPARE(signout.count(), 1);
    QCOMPARE(fixture.signins.size(), 1);
}

void TestLoginWindowForm::firstEmptyFieldTakesTheKeyboard_data()
{
    QTest::addColumn<bool>("preset");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("focused");
    QTest::newRow("nothing typed yet") << false << ""
                                       << ""
                                       << "urlField";
    QTest::newRow("address preset") << true << ""
                                    << ""
                                    << "userCombo";
}

// Does not use Form, whose constructor loads and shows the window in one go. Here the name and
// password have to be set between activate() and showWindow(), since the focus is chosen from what
// is empty when the window appears.
void TestLoginWindowForm::firstEmptyFieldTakesTheKeyboard()
{
    QFETCH(bool, preset);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QString, focused);
    LoginFixture fixture;
    if (preset)
        LoginFixture::setInstallation(QStringLiteral("dm/url"), QString::fromLatin1(Url.toUtf8().toBase64()));
    LoginWindow* window = fixture.createWindow();
    QVERIFY(window->activate());
    window->setUsername(username);
    window->setPassword(password);
    window->showWindow(false, false);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QQuickItem* root = window->view()->rootObject();
    // Asks for hasFocus() and not for active focus, because in the userCombo row the keyboard may
    // be with the widget above the scene.
    QTRY_VERIFY(root->findChild<QQuickItem*>(focused)->hasFocus());
}

// Walks through a refused sign-in and a second attempt. In between the button must follow the form
// again: the label is back to Sign In, and it is disabled until a new password is typed.
void TestLoginWindowForm::failedSigninLeavesAnHonestButton()
{
    LoginFixture fixture;
    Form form(fixture);
    QVERIFY(form.loaded());
    form.window()->setIvqAddress(Url);
    form.window()->setUsername(QStringLiteral("alice"));
    form.window()->setPassword(QStringLiteral("wrong"));
    form.click(QStringLiteral("signinButton"));
    QCOMPARE(fixture.signins.size(), 1);
    QTRY_COMPARE(form.buttonText(), QStringLiteral("Cancel"));
    // The service refuses: the form comes back without the password.
    form.window()->cbSessionClosed();
    QCOMPARE(form.state(), QStringLiteral("signin"));
    // The account the user signed in with comes back (the application remembers it).
    form.window()->setUsername(QStringLiteral("alice"));
    QTRY_COMPARE(form.buttonText(), QStringLiteral("Sign In"));
    QCOMPARE(form.window()->password(), QString());
    // The name and the address are there but the password is gone, and that alone disables the
    // button.
    QVERIFY(!form.buttonEnabled());
    // A button that does nothing looks so.
    QTRY_COMPARE(form.property(QStringLiteral("signinButton"), "opacity").toDouble(),
        form.property(QStringLiteral("signinButton"), "disabledOpacity").toDouble());
    // URL and name are filled, so the password is the first empty field and takes the keyboard.
    // The typing below relies on this, as no focus() call precedes it.
    QTRY_COMPARE(form.focused(), QStringLiteral("passwordField"));
    form.type(QStringLiteral("right"));
    QCOMPARE(form.window()->password(), QStringLiteral("right"));
    QTRY_COMPARE(form.property(QStringLiteral("signinButton"), "opacity").toDouble(), 1.0);
    form.click(QStringLiteral("signinButton"));
    QCOMPARE(fixture.signins.size(), 2);
    // The list keeps the refused request at index 0, so the second attempt is at index 1 and must
    // carry the new password.
    QCOMPARE(fixture.signins.at(1).password, QStringLiteral("right"));
}

void TestLoginWindowForm::tabOrder_data()
{
    QTest::addColumn<bool>("preset");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("tabs"); // focus after each Tab
    QTest::addColumn<QStringList>("backtabs"); // then after each Backtab

    // From the password, Tab reaches rememberBox, passes the disabled autologinBox and wraps round
    // to urlField, then userCombo. Backtab retraces this: urlField, rememberBox, passwordField.
    QTest::newRow("disabled auto sign-in skipped")
        << false << "pw" << false << "passwordField" << QStringList {"rememberBox", "urlField", "userCombo"}
        << QStringList {"urlField", "rememberBox", "passwordField"};
    QTest::newRow("both boxes enabled") << false << "pw" << true << "passwordField"
                                        << QStringList {"rememberBox", "autologinBox", "urlField"}
                                        << QStringList {"autologinBox", "rememberBox"};
    // An empty password disables both boxes, so the password field is the last stop and Tab wraps
    // from it straight to urlField.
    QTest::newRow("boxes disabled without password")
        << false << "" << false << "userCombo" << QStringList {"passwordField", "urlField"}
        << QStringList {"passwordField", "userCombo"};
    // With a preset address the wrap from rememberBox lands on userCombo, because urlField is
    // hidden. Going back from userCombo leads to rememberBox for the same reason.
    QTest::newRow("hidden URL field skipped")
        << true << "pw" << false << "rememberBox" << QStringList {"userCombo", "passwordField"}
        << QStringList {"userCombo", "rememberBox"};
}

void TestLoginWindowForm::tabOrder()
{
    QFETCH(bool, preset);
    QFETCH(QString, password);
    QFETCH(bool, remember);
    QFETCH(QString, start);
    QFETCH(QStringList, tabs);
    QFETCH(QStringList, backtabs);

    LoginFixture fixture;
    if (preset)
        LoginFixture::setInstallation(QStringLiteral("dm/url"), QString::fromLatin1(Url.toUtf8().toBase64()));
    Form form(fixture);
    QVERIFY(form.loaded());
    if (!preset)
        form.window()->setIvqAddress(Url);
    form.window()->setUsername(QStringLiteral("alice"));
    form.window()->setPassword(password);
    // Comes after the password because the flag depends on one: checkboxRules() shows that
    // emptying the password clears it.
    form.window()->setRememberPasswordChecked(remember);
    // The automatic sign-in box needs both a checked remember box and a password, so it is enabled
    // in just one of the rows.
    QCOMPARE(form.property("autologinBox", "enabled").toBool(), remember && !password.isEmpty());

    form.focus(start);
    // Confirms the starting point, so that a wrong stop further on is the fault of the Tab order
    // and not of the start.
    QCOMPARE(form.focused(), start);
    for (const QString& expected : tabs) {
        form.key(Qt::Key_Tab);
        QCOMPARE(form.focused(), expected);
    }
    for (const QString& expected : backtabs) {
        form.key(Qt::Key_Backtab);
        QCOMPARE(form.focused(), expected);
    }
}

// Emits the window's own signals to move the scene through its states without a sign-in, which
// separates how the states look from what triggers them.
void TestLoginWindowForm::formStates()
{
    LoginFixture fixture;
    Form form(fixture);
    QVERIFY(form.loaded());
    form.window()->setIvqAddress(Url);

    emit form.window()->showSigningin();
    QCOMPARE(form.state(), QStringLiteral("signingin"));
    QVERIFY(form.property("waitArea", "visible").toBool());
    QCOMPARE(form.property("waitAnimation", "playing").toBool(), true);
    QCOMPARE(form.property("waitAnimation", "frameCount").toInt(), 8);
    // The fields may still be visible right after the state has changed, so their disappearance is
    // waited for.
    QTRY_VERIFY(!form.property("urlBox", "visible").toBool());
    QTRY_VERIFY(!form.property("userBox", "visible").toBool());
    QTRY_VERIFY(!form.property("rememberBox", "visible").toBool());
    QTRY_COMPARE(form.buttonText(), QStringLiteral("Cancel"));
    // The combo is a widget and not part of the scene, so it is checked separately from the
    // userBox item.
    QVERIFY(!form.userCombo()->isVisible());

    emit form.window()->showSigningout();
    QCOMPARE(form.state(), QStringLiteral("signingout"));
    QTRY_COMPARE(form.buttonText(), QStringLiteral("Signing Out"));
    QVERIFY(!form.buttonEnabled());

    emit form.window()->showSignin();
    QCOMPARE(form.state(), QStringLiteral("signin"));
    QCOMPARE(form.property("waitArea", "visible").toBool(), false);
    QTRY_COMPARE(form.buttonText(), QStringLiteral("Sign In"));
    QTRY_VERIFY(form.property("urlBox", "visible").toBool());
    QTRY_VERIFY(form.property("rememberBox", "visible").toBool());
    QTRY_VERIFY(form.userCombo()->isVisible());
}

void TestLoginWindowForm::progressTexts_data()
{
    // The enum values travel as int, a type Qt Test can store in a column, and are cast back in
    // the test.
    QTest::addColumn<int>("platformState");
    QTest::addColumn<QString>("expected");

    QTest::newRow("detecting proxy") << int(State::DetectingProxy) << "Fetching Proxy Settings...";
    QTest::newRow("signing in") << int(State::Authenticating) << "Signing In...";
    QTest::newRow("signing out") << int(State::SigningOut) << "Signing Out...";
    QTest::newRow("signed in") << int(State::SignedIn) << "";
    QTest::newRow("failed") << int(State::Failed) << "";
}

void TestLoginWindowForm::progressTexts()
{
    QFETCH(int, platformState);
    QFETCH(QString, expected);

    LoginFixture fixture;
    Form form(fixture);
    QVERIFY(form.loaded());
    emit form.window()->showSigningin();
    // Puts a text on display first. For SignedIn and Failed the expected text is empty, and
    // without this step the check would pass even if these states did not clear anything.
    form.window()->sessionStateChange(nullptr, State::SigningOut);
    form.window()->sessionStateChange(nullptr, State::State(platformState));
    QCOMPARE(form.property("progressText", "text").toString(), expected);
}

// The boxes form a chain: remember needs a password, and automatic sign-in needs remember. The
// steps build the chain up and then take it down again from either end.
void TestLoginWindowForm::checkboxRules()
{
    LoginFixture fixture;
    Form form(fixture);
    QVERIFY(form.loaded());
    LoginWindow* window = form.window();
    window->setIvqAddress(Url);
    window->setUsername(QStringLiteral("alice"));
    QCOMPARE(form.property("rememberBox", "enabled").toBool(), false);
    QCOMPARE(form.property("autologinBox", "enabled").toBool(), false);

    form.focus(QStringLiteral("passwordField"));
    form.type(QStringLiteral("pw"));
    QCOMPARE(form.property("rememberBox", "enabled").toBool(), true);
    form.click(QStringLiteral("rememberBox"));
    QCOMPARE(window->rememberPasswordChecked(), true);
    QCOMPARE(form.property("autologinBox", "enabled").toBool(), true);
    form.click(QStringLiteral("autologinBox"));
    QCOMPARE(window->autologinChecked(), true);

    // Unchecking "Remember password" disables "Sign in automatically".
    form.click(QStringLiteral("rememberBox"));
    QCOMPARE(window->rememberPasswordChecked(), false);
    QCOMPARE(form.property("autologinBox", "enabled").toBool(), false);
    form.click(QStringLiteral("autologinBox"));
    // The disabled box ignores the click and keeps its value: it was checked above, and losing the
    // remember flag only disables it without unchecking it.
    QCOMPARE(window->autologinChecked(), true);

    // Clearing the password clears the remember flag.
    form.click(QStringLiteral("rememberBox"));
    QCOMPARE(window->rememberPasswordChecked(), true);
    form.focus(QStringLiteral("passwordField"));
    // The password has two characters, so two Backspaces empty it.
    form.key(Qt::Key_Backspace);
    form.key(Qt::Key_Backspace);
    QCOMPARE(window->password(), QString());
    QCOMPARE(form.property("rememberBox", "enabled").toBool(), false);
    QCOMPARE(window->rememberPasswordChecked(), false);

    // The window's flags reach the boxes.
    window->setPassword(QStringLiteral("pw"));
    // The password was restored first, since the remember flag is cleared when there is none.
    window->setRememberPasswordChecked(true);
    window->setAutologinChecked(false);
    QCOMPARE(form.property("rememberBox", "checked").toBool(), true);
    QCOMPARE(form.property("autologinBox", "checked").toBool(), false);
}

// Three links, three mechanisms: help emits a signal of the window, preferences triggers the given
// QAction, and the forgotten password link opens a web address.
void TestLoginWindowForm::links()
{
    LoginFixture fixture;
    // Both addresses are installation settings and have to be in place before the window is
    // created.
    LoginFixture::setInstallation(QStringLiteral("defaults/help_file"), QStringLiteral("https://help.example.com/"));
    LoginFixture::setInstallation(
        QStringLiteral("defaults/forgot_password_url"), QStringLiteral("https://help.example.com/forgot"));
    Form form(fixture);
    QVERIFY(form.loaded());
    QCOMPARE(form.property("urlShadow", "visible").toBool(), true);
    form.window()->setIvqAddress(Url);
    QCOMPARE(form.property("urlShadow", "visible").toBool(), false);
    QAction preferences(QStringLiteral("Preferences"));
    QSignalSpy preferencesTriggered(&preferences, &QAction::triggered);
    // The link stays hidden until the window has been given an action to trigger.
    QCOMPARE(form.property("preferencesLink", "visible").toBool(), false);
    form.window()->setPreferencesAction(&preferences);
    QCOMPARE(form.property("preferencesLink", "visible").toBool(), true);
    QCOMPARE(form.property("helpLink", "visible").toBool(), true);
    QCOMPARE(form.property("forgotPasswordLink", "visible").toBool(), true);

    QSignalSpy help(form.window(), &LoginWindow::showHelpClicked);
    form.click(QStringLiteral("helpLink"));
    QCOMPARE(help.count(), 1);
    form.click(QStringLiteral("preferencesLink"));
    QCOMPARE(preferencesTriggered.count(), 1);

    // Has to exist before the click, so that the https address ends up in its list for the
    // comparison.
    DesktopUrlCapture desktop({"https"});
    form.click(QStringLiteral("forgotPasswordLink"));
    QCOMPARE(desktop.opened, QList<QUrl> {QUrl(QStringLiteral("https://help.example.com/forgot"))});
}

void TestLoginWindowForm::passwordNeverReachesTheClipboard()
{
    LoginFixture fixture;
    Form form(fixture);
    QVERIFY(form.loaded());
    form.window()->setIvqAddress(Url);
    // The handler carries the text commands as signals. Emitting them directly tests the commands
    // without opening a menu.
    auto* handler = form.window()->findChild<Utils::TextFieldActionsHandler*>();
    QVERIFY(handler);
    // A known text on the clipboard, so that any write by copy or cut would show.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    form.focus(QStringLiteral("passwordField"));
    form.type(QStringLiteral("s3cret"));
    emit handler->selectAll();
    // All 6 characters of s3cret are selected in the field. The empty result below is therefore a
    // refusal to hand them out, not a lack of selection.
    QCOMPARE(form.property("passwordField", "selectedText").toString().size(), 6);
    QCOMPARE(handler->selectedText(), QString());
    emit handler->copy();
    emit handler->cut();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // Cut must not remove the text either, as it would be lost without having reached the
    // clipboard.
    QCOMPARE(form.window()->password(), QStringLiteral("s3cret"));

    // The URL field gives its text.
    form.focus(QStringLiteral("urlField"));
    // The same handler now works on the URL field: the focus decides which field the commands
    // apply to.
    emit handler->selectAll();
    QCOMPARE(handler->selectedText(), Url);
    emit handler->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), Url);
}

void TestLoginWindowForm::rightClickOpensTheTextMenu_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("entries");

    // A dash stands for a separator, matching how the test writes the entries down.
    QTest::newRow("URL field") << "urlField" << QStringList {"Cut", "Copy", "Paste", "-", "Select All"};
    // A selected password offers nothing to take out of the field.
    QTest::newRow("password field") << "passwordField" << QStringList {"Paste", "-", "Select All"};
}

void TestLoginWindowForm::rightClickOpensTheTextMenu()
{
    QFETCH(QString, field);
    QFETCH(QStringList, entries);

    LoginFixture fixture;
    Form form(fixture);
    QVERIFY(form.loaded());
    QGuiApplication::clipboard()->setText(QStringLiteral("to paste"));
    form.window()->setIvqAddress(Url);
    form.focus(field);
    // Typing at the end leaves the address in front intact. The password field holds just abc
    // afterwards, long enough for the selection from 1 to 3, which covers bc there.
    form.key(Qt::Key_End);
    form.type(QStringLiteral("abc"));
    QMetaObject::invokeMethod(form.item(field), "select", Q_ARG(int, 1), Q_ARG(int, 3));
    QCOMPARE(form.property(field, "selectionStart").toInt(), 1);

    // The click returns while the menu is open, so the menu can be looked up among the top-level
    // widgets.
    form.click(field, Qt::RightButton);
    QMenu* menu = nullptr;
    const QList<QWidget*> widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        // Top-level widgets include hidden ones, so only a visible menu counts as the one just
        // opened.
        if (auto* candidate = qobject_cast<QMenu*>(widget); candidate && candidate->isVisible())
            menu = candidate;
    }
    QVERIFY(menu);
    QStringList texts;
    const QList<QAction*> actions = menu->actions();
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, entries);
    // The selection outlives the menu.
    QCOMPARE(form.property(field, "selectionStart").toInt(), 1);
    // A right click could move the cursor and drop the selection; then Cut and Copy would have
    // nothing to work on.
    QCOMPARE(form.property(field, "selectionEnd").toInt(), 3);
    // Closed by hand, so that no open menu is left for the tests that follow.
    menu->hide();
}

namespace {

// Every menu alive, shown or not yet deleted.
QList<QMenu*> menusAlive()
{
    QList<QMenu*> menus;
    const QList<QWidget*> widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        // Hidden menus are counted as well, unlike in rightClickOpensTheTextMenu(), so a menu
        // created without being shown still changes the total.
        if (auto* menu = qobject_cast<QMenu*>(widget))
            menus << menu;
    }
    return menus;
}

} // namespace

void TestLoginWindowForm::windowMenuOpensFromKeyAndButton_data()
{
    QTest::addColumn<QString>("by");
    QTest::addColumn<bool>("signingIn");

    QTest::newRow("F10") << "F10" << false;
    QTest::newRow("menu button") << "button" << false;
    // Signing in leaves the menu, and its Close, within reach.
    QTest::newRow("menu button while signing in") << "button" << true;
}

// Window managers keep the frame icon's clicks: the window's own menu opens from the keyboard,
// with the focus in a field, and from the button in the scene's top-left corner.
void TestLoginWindowForm::windowMenuOpensFromKeyAndButton()
{
    QFETCH(QString, by);
    QFETCH(bool, signingIn);

    LoginFixture fixture;
    Form form(fixture);
    QVERIFY(form.loaded());
    // The signal alone puts the scene into the signing-in state; no request is made.
    if (signingIn) {
        emit form.window()->showSigningin();
        QTRY_VERIFY(form.property(QStringLiteral("waitArea"), "visible").toBool());
    }
    QQuickItem* button = form.item(QStringLiteral("windowMenuButton"));
    QVERIFY(button);
    QVERIFY(button->isVisible());
    // The button's top-left corner must lie less than 10 units from the scene's left and top
    // edges.
    QVERIFY(button->mapToScene(QPointF(0, 0)).x() < 10 && button->mapToScene(QPointF(0, 0)).y() < 10);
    form.focus(QStringLiteral("passwordField"));
    // Menus that earlier steps scheduled with deleteLater() may still be alive. They are deleted
    // now, because one vanishing after the count would upset the comparison with menusBefore.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int menusBefore = menusAlive().size();
    QSignalSpy clicked(form.window(), &QML::Window::windowFrameIconClicked);

    QPoint anchor;
    if (by == QLatin1String("F10")) {
        // Sent to the QWindow and not to a widget, so the key takes the usual route through the
        // application, with the password field holding the focus.
        QTest::keyClick(form.window()->windowHandle(), Qt::Key_F10);
        // From the keyboard the menu opens at the view's top-left corner.
        anchor = form.window()->view()->mapToGlobal(QPoint(0, 0));
    } else {
        form.click(QStringLiteral("windowMenuButton"));
        // From the button it opens directly below, at the button's bottom-left corner. A button at
        // (4, 4) with a height of 20 would give (4, 24) in the view, which is then mapped to the
        // screen.
        anchor = form.window()->view()->mapToGlobal(button->mapToScene(QPointF(0, button->height())).toPoint());
    }

    QCOMPARE(clicked.count(), 1);
    const QList<QMenu*> menus = menusAlive();
    // Exactly one more menu than before, whether visible or not, so nothing extra was created on
    // the way.
    QCOMPARE(menus.size(), menusBefore + 1);
    QMenu* menu = nullptr;
    for (QMenu* candidate : menus) {
        if (candidate->isVisible()) {
            // Fails as soon as a second visible menu turns up.
            QVERIFY(!menu);
            menu = candidate;
        }
    }
    QVERIFY(menu);
    QCOMPARE(menu->pos(), anchor);
    QCOMPARE(menu->actions().constLast()->text(), QStringLiteral("Close"));
    menu->hide();
}

// The test class is declared in a source file and uses Q_OBJECT, so the moc output has to be
// included at the end.
ZARN_QML_TEST_MAIN(TestLoginWindowForm)
#include "tst_login_window_form.moc"
