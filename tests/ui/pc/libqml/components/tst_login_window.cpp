/*
 * Drives the login window through a fixture that supplies remembered accounts, settings,
 * configurations and a controllable secret store, and that records the sign-ins asked for. Most
 * tests follow one path: seed the fixture, create the window, call preferencesChanged() to load
 * the form, and wait with settle() before comparing. The central rule under test is that a
 * remembered password is filled in only for the name and address it was stored with. Tests about
 * late answers hold the secret store back instead of settling, act meanwhile, and then release it.
 * The rest covers session states, refused user names, closing, links and pop-up menus.
 */
#include "Utils/actions/text_field_actions_handler.h"
#include "libqml/components/login_window.h"
#include "login_fixture.h"
#include "support/desktop_url_capture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QStringListModel>
#include <QUrlQuery>
#include <QtTest>

using QML::LoginWindow;
using State = Vorn::Sessions::SessionManagerBase;

namespace {

// Tests remember accounts for A and B but none for C, so moving to C stands for an address the
// form knows nothing about.
const QString A = QStringLiteral("https://a.example.com/dm");
const QString B = QStringLiteral("https://b.example.com/dm");
const QString C = QStringLiteral("https://c.example.com/dm");

// Returns the names the window offers, taken from the string list model found among its children.
// Without a model it returns a marker text, so that a comparison fails with a readable message and
// not through a null pointer.
QStringList names(LoginWindow* window)
{
    auto* model = qobject_cast<QStringListModel*>(window->findChild<QStringListModel*>());
    return model ? model->stringList() : QStringList {QStringLiteral("<no model>")};
}

} // namespace

// Keeps no state between tests: each one builds its own fixture and window. A slot ending in _data
// supplies the rows for the slot of the same name, which Qt Test then runs once for each row.
class TestLoginWindow : public QObject
{
    Q_OBJECT

private slots:
    void windowTraits();

    void addressSwitching_data();
    void addressSwitching();
    void rememberedPasswordFollowsItsAddress_data();
    void rememberedPasswordFollowsItsAddress();
    void loadSettings_data();
    void loadSettings();
    void presetLoginUrl_data();
    void presetLoginUrl();
    void selectConfig_data();
    void selectConfig();
    void forcedReloadClearsTheConfigIndex();
    void severalConfigsAreOfferedInARowOfTheirOwn();
    void setConfigNameHandsTheConfigToTheCredentials();

    void sessionStateMapping_data();
    void sessionStateMapping();
    void signinWritesSettingsAndRemembersTheSignedInAccount();
    void autoSignin_data();
    void autoSignin();
    void quittingKeepsTheFormAway();
    void usernameWithMoreThanOneAt_data();
    void usernameWithMoreThanOneAt();
    void autoSigninWaitsForTheStoredPassword();
    void closedWindowHearsNothingFromTheStore_data();
    void closedWindowHearsNothingFromTheStore();
    void userInputWinsOverALatePassword_data();
    void userInputWinsOverALatePassword();
    void noSecretStoreNoRememberedPassword_data();
    void noSecretStoreNoRememberedPassword();

    void preferencesAction();
    void forgotPasswordPage_data();
    void forgotPasswordPage();
    void closeTellsTheApplication();
    void frameIconMenu();
    void textFieldMenu_data();
    void textFieldMenu();
};

void TestLoginWindow::windowTraits()
{
    LoginFixture fixture;
    LoginWindow* window = fixture.createWindow();
    // Minimum and maximum are equal, so the window has a fixed size. This is the size without a
    // choice of configurations, which would add height.
    QCOMPARE(window->minimumWindowSize(), QSize(285, 425));
    QCOMPARE(window->maximumWindowSize(), QSize(285, 425));
    QCOMPARE(window->resizable(), false);
    QCOMPARE(window->frameIconMenuEnabled(), true);
    QCOMPARE(window->helpContext(), QStringLiteral("loginWindow"));
    QCOMPARE(window->versionInfo(), QStringLiteral("Version: 21.2.0.707"));
    QCOMPARE(window->loginState(), int(LoginWindow::None));
    QCOMPARE(window->configsNum(), 0);
}

// Each row signs in at A as alice, then types the addresses in turn.
void TestLoginWindow::addressSwitching_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("username"); // chosen after the last address; empty keeps the form's
    QTest::addColumn<QStringList>("expectedNames");
    QTest::addColumn<QString>("expectedUser");
    QTest::addColumn<QString>("expectedPassword");

    // An empty name means that the test leaves the user name to the form.
    const QString none;
    QTest::newRow("signed-in address") << QStringList {A} << none << QStringList {"alice", "carol"} << "alice"
                                       << "pa";
    // B offers bob and carol. The second account shown as alice was stored for B too, but it does
    // not make alice appear here, because the first account's address decides.
    QTest::newRow("other address clears") << QStringList {B} << none << QStringList {"bob", "carol"} << ""
                                          << "";
    QTest::newRow("empty address") << QStringList {""} << none << QStringList {"carol"} << ""
                                   << "";
    QTest::newRow("back to the signed-in address")
        << QStringList {B, C, A} << none << QStringList {"alice", "carol"} << "alice"
        << "pa";
    // Blanks around an address do not make it a different one: this counts as A again and brings
    // back alice and her password.
    QTest::newRow("back with blanks around it")
        << QStringList {B, "  " + A + " "} << none << QStringList {"alice", "carol"} << "alice"
        << "pa";
    QTest::newRow("name of the new address") << QStringList {B} << "bob" << QStringList {"bob", "carol"} << "bob"
                                             << "pb";
    // Listed everywhere, but its password is not handed to an address the user typed.
    QTest::newRow("name stored without address") << QStringList {C} << "carol" << QStringList {"carol"} << "carol"
                                                 << "";
    QTest::newRow("name stored without address, no address")
        << QStringList {""} << "carol" << QStringList {"carol"} << "carol"
        << "pc";
    // The name typed by the user stays in the form even though it belongs to A, but its password
    // is not filled in at C.
    QTest::newRow("name of another address") << QStringList {C} << "alice" << QStringList {"carol"} << "alice"
                                             << "";
}

void TestLoginWindow::addressSwitching()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, username);
    QFETCH(QStringList, expectedNames);
    QFETCH(QString, expectedUser);
    QFETCH(QString, expectedPassword);

    LoginFixture fixture;
    // The arguments are the account name, its address, its password and, optionally, the name it
    // is shown under. An empty address makes an account that is offered at every address, as carol
    // is in the rows above.
    fixture.remember(QStringLiteral("alice"), A, QStringLiteral("pa"));
    fixture.remember(QStringLiteral("bob"), B, QStringLiteral("pb"));
    fixture.remember(QStringLiteral("carol"), QString(), QStringLiteral("pc"));
    // A second account shown under the same name: the first one's address counts.
    fixture.remember(QStringLiteral("alice@other.example.com"), B, QStringLiteral("px"), QStringLiteral("alice"));
    LoginFixture::setData(QStringLiteral("login/displayname"), QStringLiteral("alice"));
    LoginFixture::setData(QStringLiteral("login/savepassword"), true);
    LoginFixture::setData(QStringLiteral("defaults/dm_config_file"), A);
    LoginWindow* window = fixture.createWindow();
    window->preferencesChanged();
    QVERIFY(fixture.settle());
    // Confirms the common starting point, so that a later mismatch can be blamed on the address
    // changes and not on the loading.
    QCOMPARE(window->ivqAddress(), A);
    QCOMPARE(window->password(), QStringLiteral("pa"));

    // Created after the load, so the signal the load itself may emit is not counted.
    QSignalSpy addressSpy(window, &LoginWindow::ivqAddressChanged);
    for (const QString& address : addresses) {
        window->setIvqAddress(address);
        // Settling inside the loop lets each address finish its password lookup before the next
        // one is typed.
        QVERIFY(fixture.settle());
    }
    if (!username.isEmpty())
        window->setUsername(username);
    QVERIFY(fixture.settle());

    QCOMPARE(window->ivqAddress(), addresses.last().trimmed());
    // Works out how many change signals to expect: one whenever the trimmed address differs from
    // the one before. Starting at A, the list B, C, A gives 3, B and then A with blanks gives 2,
    // and A alone gives 0.
    int changes = 0;
    QString previous = A;
    for (const QString& address : addresses) {
        changes += address.trimmed() != previous ? 1 : 0;
        previous = address.trimmed();
    }
    QCOMPARE(addressSpy.count(), changes);
    QCOMPARE(names(window), expectedNames);
    QCOMPARE(window->username(), expectedUser);
    QCOMPARE(window->password(), expectedPassword);
}

// No sign-in yet (no last address): the password follows the name and address the user picks.
void TestLoginWindow::rememberedPasswordFollowsItsAddress_data()
{
    QTest::addColumn<bool>("savePassword");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("nextAddress"); // typed afterwards; empty for none
    QTest::addColumn<QString>("expectedPassword");

    QTest::newRow("its address") << true << B << "bob"
                                 << ""
                                 << "pb";
    QTest::newRow("domain case") << true << B << "  dave@Example.COM "
                                 << ""
                                 << "pd";
    // With remembering on, the password typed earlier does not survive either: bob has nothing
    // stored for A, so the field must end up empty and not keep "typed".
    QTest::newRow("another address") << true << A << "bob"
                                     << ""
                                     << "";
    QTest::newRow("no password stored") << true << B << "erin"
                                        << ""
                                        << "";
    QTest::newRow("unknown name") << true << B << "nobody"
                                  << ""
                                  << "";
    // With remembering off, nothing is looked up for the form, so the stored "pb" must not replace
    // what the user typed.
    QTest::newRow("not remembering keeps the typed one") << false << B << "bob"
                                                         << ""
                                                         << "typed";
    // At B the form fills in "pb" for bob. Typing C afterwards has to remove it, otherwise a
    // password stored for B could be sent to C.
    QTest::newRow("moving away drops the filled one") << true << B << "bob" << C << "";
    QTest::newRow("address-free password without an address") << true << ""
                                                              << "carol"
                                                              << ""
                                                              << "pc";
    QTest::newRow("address-free password not for a typed address") << true << B << "carol"
                                                                   << ""
                                                                   << "";
    QTest::newRow("address-free password dropped on typing an address") << true << ""
                                                                        << "carol" << C << "";
    // Unlike a filled-in password, one typed by the user is not tied to an address, so the move
    // from B to C leaves it alone.
    QTest::newRow("typed password stays") << false << B << "bob" << C << "typed";
}

void TestLoginWindow::rememberedPasswordFollowsItsAddress()
{
    QFETCH(bool, savePassword);
    QFETCH(QString, address);
    QFETCH(QString, username);
    QFETCH(QString, nextAddress);
    QFETCH(QString, expectedPassword);

    LoginFixture fixture;
    fixture.remember(QStringLiteral("bob"), B, QStringLiteral("pb"));
    fixture.remember(QStringLiteral("carol"), QString(), QStringLiteral("pc"));
    fixture.remember(QStringLiteral("dave@example.com"), B, QStringLiteral("pd"));
    // An account remembered with an empty password, which has to behave like one without a
    // password.
    fixture.remember(QStringLiteral("erin"), B, QString());
    LoginFixture::setData(QStringLiteral("login/savepassword"), savePassword);
    LoginWindow* window = fixture.createWindow();
    window->preferencesChanged();
    QVERIFY(fixture.settle());
    QCOMPARE(window->showIvqField(), true);

    // Put in before anything else, so that an empty field at the end proves that it was cleared
    // and not merely left unfilled.
    window->setPassword(QStringLiteral("typed"));
    window->setIvqAddress(address);
    QVERIFY(fixture.settle());
    // The name comes after the address has settled, since changing the address can itself replace
    // the name and the password.
    window->setUsername(username);
    QVERIFY(fixture.settle());
    if (!nextAddress.isEmpty())
        window->setIvqAddress(nextAddress);
    QVERIFY(fixture.settle());
    QCOMPARE(window->username(), username.trimmed());
    QCOMPARE(window->password(), expectedPassword);
}

// The form at start-up (not forced) and after a session ended (forced), from what the settings say.
void TestLoginWindow::loadSettings_data()
{
    QTest::addColumn<QString>("typedAddress"); // in the form before the reload
    QTest::addColumn<QString>("lastAddress");
    QTest::addColumn<QString>("displayname");
    QTest::addColumn<bool>("savePassword");
    QTest::addColumn<bool>("autologin");
    QTest::addColumn<QString>("expectedPassword");
    QTest::addColumn<bool>("expectedRemember");

    QTest::newRow("start-up fills the last address's password") << "" << A << "alice" << true << true << "pa" << true;
    QTest::newRow("not remembered") << "" << A << "alice" << false << true << "" << false;
    // The setting asks for remembering, but erin has an empty password stored, so the check box
    // must not claim that one is remembered.
    QTest::newRow("no stored password clears remember") << "" << A << "erin" << true << false << "" << false;
    QTest::newRow("password of another address") << "" << B << "alice" << true << false << "" << false;
    // What was typed before the reload is given up: the form goes from B to the last address A and
    // takes the password that belongs there.
    QTest::newRow("reload from another typed address") << B << A << "alice" << true << false << "pa" << true;
    // The opposite direction: alice's password belongs to A, so a reload that ends at B must leave
    // the field empty and uncheck remembering.
    QTest::newRow("typed address's password not carried over") << A << B << "alice" << true << false << "" << false;
    QTest::newRow("address-free password not for the last address")
        << "" << A << "carol" << true << false << "" << false;
    // An account stored without an address gets its password only while the address field is empty
    // too, so carol's "pc" is filled in here but not in the row above.
    QTest::newRow("no address at all") << ""
                                       << ""
                                       << "carol" << true << true << "pc" << true;
}

void TestLoginWindow::loadSettings()
{
    QFETCH(QString, typedAddress);
    QFETCH(QString, lastAddress);
    QFETCH(QString, displayname);
    QFETCH(bool, savePassword);
    QFETCH(bool, autologin);
    QFETCH(QString, expectedPassword);
    QFETCH(bool, expectedRemember);

    LoginFixture fixture;
    fixture.remember(QStringLiteral("alice"), A, QStringLiteral("pa"));
    fixture.remember(QStringLiteral("carol"), QString(), QStringLiteral("pc"));
    fixture.remember(QStringLiteral("erin"), A, QString());
    LoginWindow* window = fixture.createWindow();
    // Typed before the settings are written, so that the reload finds a form that already has
    // content.
    window->setIvqAddress(typedAddress);

    // The leading blank checks that the stored name is trimmed when it is loaded, as the user name
    // is later compared with the plain one.
    LoginFixture::setData(QStringLiteral("login/displayname"), " " + displayname);
    LoginFixture::setData(QStringLiteral("login/savepassword"), savePassword);
    LoginFixture::setData(QStringLiteral("login/autologin"), autologin);
    LoginFixture::setData(QStringLiteral("defaults/dm_config_file"), lastAddress);
    QSignalSpy external(window, &LoginWindow::ivqAddressChangedExternally);
    window->preferencesChanged();
    QVERIFY(fixture.settle());

    QCOMPARE(window->showIvqField(), true);
    QCOMPARE(window->ivqAddress(), lastAddress);
    // The signal comes once for the load even when the address stays the same, as in the row where
    // both the typed and the last address are empty.
    QCOMPARE(external.count(), 1);
    QCOMPARE(window->username(), displayname);
    // The auto sign-in box follows the setting alone. It stays checked in the row where nothing is
    // remembered and the password is empty.
    QCOMPARE(window->autologinChecked(), autologin);
    QCOMPARE(window->rememberPasswordChecked(), expectedRemember);
    QCOMPARE(window->password(), expectedPassword);

    // Leaving and coming back restores what the reload put into the form.
    window->setIvqAddress(C);
    QVERIFY(fixture.settle());
    // In the row without any address this means going from C back to an empty field, which has to
    // restore carol and "pc" as well.
    window->setIvqAddress(lastAddress);
    QVERIFY(fixture.settle());
    QCOMPARE(window->username(), displayname);
    QCOMPARE(window->password(), expectedPassword);
}

void TestLoginWindow::presetLoginUrl_data()
{
    QTest::addColumn<QVariant>("preset");
    QTest::addColumn<bool>("expectedShown");
    QTest::addColumn<QString>("expectedAddress");

    // The preset is given as Base64 text, with or without quotes around it, and both spellings
    // have to be recognised.
    const QByteArray encoded = QByteArray("https://preset.example.com/dm").toBase64();
    // With a preset the address field is hidden and its value stays empty. The last address B from
    // the settings is not shown in its place.
    QTest::newRow("quoted Base64") << QVariant(QString::fromLatin1('"' + encoded + '"')) << false << QString();
    QTest::newRow("plain Base64") << QVariant(QString::fromLatin1(encoded)) << false << QString();
    QTest::newRow("empty") << QVariant(QString()) << true << B;
    // Quotes with nothing between them count as no preset, just like an empty or missing value, so
    // the field appears with the last address B.
    QTest::newRow("empty quotes") << QVariant(QStringLiteral("\"\"")) << true << B;
    QTest::newRow("missing") << QVariant() << true << B;
}

void TestLoginWindow::presetLoginUrl()
{
    QFETCH(QVariant, preset);
    QFETCH(bool, expectedShown);
    QFETCH(QString, expectedAddress);

    LoginFixture fixture;
    // An invalid variant stands for a missing setting, so nothing is written in that row. Writing
    // it would test an empty value instead.
    if (preset.isValid())
        LoginFixture::setInstallation(QStringLiteral("dm/url"), preset);
    LoginFixture::setData(QStringLiteral("defaults/dm_config_file"), B);
    LoginWindow* window = fixture.createWindow();
    // Watching from before the load shows that the field starts hidden: a preset causes no signal,
    // and no preset causes exactly one.
    QSignalSpy shown(window, &LoginWindow::showIvqFieldChanged);
    window->preferencesChanged();
    QVERIFY(fixture.settle());
    QCOMPARE(window->showIvqField(), expectedShown);
    QCOMPARE(window->ivqAddress(), expectedAddress);
    QCOMPARE(shown.count(), expectedShown ? 1 : 0);
}

void TestLoginWindow::selectConfig_data()
{
    QTest::addColumn<QStringList>("configs");
    QTest::addColumn<QString>("lastConfig");
    QTest::addColumn<int>("expectedIdx");
    QTest::addColumn<QString>("expectedCurrent");

    QTest::newRow("last one becomes current") << QStringList {"One", "Two", "Three"} << "Three" << 2 << "Three";
    QTest::newRow("middle") << QStringList {"One", "Two", "Three"} << "Two" << 1 << "Two";
    // A stored name that no longer exists falls back to index 0, and so does an empty one. The
    // choice never stays without a selection while there are several configurations.
    QTest::newRow("unknown gives the first") << QStringList {"One", "Two"} << "Zero" << 0 << "One";
    QTest::newRow("none set gives the first") << QStringList {"One", "Two"} << "" << 0 << "One";
    // With one configuration there is nothing to choose, so the index stays at -1 although "One"
    // is the current configuration.
    QTest::newRow("single configuration") << QStringList {"One"} << "Two" << -1 << "One";
    QTest::newRow("no configuration") << QStringList {} << "Two" << -1 << "";
}

void TestLoginWindow::selectConfig()
{
    QFETCH(QStringList, configs);
    QFETCH(QString, lastConfig);
    QFETCH(int, expectedIdx);
    QFETCH(QString, expectedCurrent);

    LoginFixture fixture;
    fixture.addConfigs(configs);
    LoginFixture::setData(QStringLiteral("login/config"), lastConfig);
    LoginWindow* window = fixture.createWindow();
    // The container starts on another one than the settings name.
    if (configs.size() > 1)
        fixture.container->setCurrentConfig(configs.at(1));
    window->preferencesChanged();
    QVERIFY(fixture.settle());
    // The form's index and the container's current configuration are checked separately, because
    // with a single configuration they differ: -1 in the form, "One" in the container.
    QCOMPARE(window->configIdx(), expectedIdx);
    QCOMPARE(fixture.currentConfigName(), expectedCurrent);
}

void TestLoginWindow::severalConfigsAreOfferedInARowOfTheirOwn()
{
    LoginFixture single;
    single.addConfigs({"One"});
    LoginWindow* one = single.createWindow();
    one->preferencesChanged();
    QVERIFY(single.settle());
    QCOMPARE(one->configsNum(), 1);
    // The height with one configuration is the baseline, so the test depends on the added 24 and
    // not on the total height.
    const int singleHeight = one->height();

    LoginFixture fixture;
    fixture.addConfigs({"One", "Two"});
    LoginFixture::setData(QStringLiteral("login/config"), QStringLiteral("Two"));
    LoginWindow* window = fixture.createWindow();
    window->preferencesChanged();
    QVERIFY(fixture.settle());
    // Listed for the choice, the last one chosen; the window grows by the choice's row.
    QCOMPARE(window->configsNum(), 2);
    QCOMPARE(window->configIdx(), 1);
    QCOMPARE(window->height(), singleHeight + 24);
    // The minimum has to grow along with the window, or the layout could be squeezed back to the
    // height without the extra row.
    QCOMPARE(window->minimumHeight(), window->height());

    // Choosing the other one, as the form's choice does, makes it current.
    window->setConfigName(QStringLiteral("One"));
    QCOMPARE(fixture.currentConfigName(), QStringLiteral("One"));
}

void TestLoginWindow::forcedReloadClearsTheConfigIndex()
{
    LoginFixture fixture;
    fixture.addConfigs({"One", "Two"});
    LoginFixture::setData(QStringLiteral("login/config"), QStringLiteral("Two"));
    LoginWindow* window = fixture.createWindow();
    window->preferencesChanged();
    QVERIFY(fixture.settle());
    QCOMPARE(window->configIdx(), 1);

    // The index is 1 at this point. The reload moves it away and then back to 1, so the value
    // alone would not show the reset, but the two signals do.
    QSignalSpy idx(window, &LoginWindow::configIdxChanged);
    // The effect is compared straight after the call, so the reset and the new choice have to
    // happen within it and not in a later event.
    window->cbSessionClosed();
    // Cleared, then chosen again by the same rule.
    QCOMPARE(idx.count(), 2);
    QCOMPARE(window->configIdx(), 1);
}

void TestLoginWindow::setConfigNameHandsTheConfigToTheCredentials()
{
    LoginFixture fixture;
    fixture.addConfigs({"One", "Two"});
    LoginWindow* window = fixture.createWindow();
    QSignalSpy nameSpy(window, &LoginWindow::configNameChanged);
    window->setConfigName(QStringLiteral("Two"));
    QCOMPARE(fixture.currentConfigName(), QStringLiteral("Two"));
    // Both sides are pointers, so this checks that the credentials hold the very configuration
    // that is current and not one that merely looks the same.
    QCOMPARE(fixture.credentials.getConfiguration(), fixture.container->currentConfig());
    // An empty name is ignored and a repeated one is no change, so the count stays at 1 and the
    // name stays "Two".
    window->setConfigName(QString());
    window->setConfigName(QStringLiteral("Two"));
    QCOMPARE(nameSpy.count(), 1);
    QCOMPARE(window->configName(), QStringLiteral("Two"));
}

void TestLoginWindow::sessionStateMapping_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("expected");

    // The position is the session state and the value is the login state expected for it: state 3
    // gives 2, state 13 gives 3 and state 14 gives 4. A further state needs an entry here and a
    // higher loop limit.
    const int expected[] = {0, 1, 1, 2, 2, 2, 2, 2, 0, 0, 2, 2, 2, 3, 4, 0};
    for (int state = 0; state < 16; ++state)
        QTest::addRow("state %d", state) << state << expected[state];
}

void TestLoginWindow::sessionStateMapping()
{
    QFETCH(int, state);
    QFETCH(int, expected);

    LoginFixture fixture;
    LoginWindow* window = fixture.createWindow();
    QSignalSpy changed(window, &LoginWindow::loginStateChanged);
    // The session pointer is null, so the mapping must work from the state alone.
    window->sessionStateChange(nullptr, State::State(state));
    QCOMPARE(window->loginState(), expected);
    // The window starts with the state None, so a session state that maps to it is no change and
    // must stay silent.
    QCOMPARE(changed.count(), expected == LoginWindow::None ? 0 : 1);
    // Reporting the same state again must not emit a second time.
    window->sessionStateChange(nullptr, State::State(state));
    QCOMPARE(changed.count(), expected == LoginWindow::None ? 0 : 1);
}

void TestLoginWindow::signinWritesSettingsAndRemembersTheSignedInAccount()
{
    LoginFixture fixture;
    fixture.addConfigs({"One", "Two"});
    LoginWindow* window = fixture.createWindow();
    window->preferencesChanged();
    QVERIFY(fixture.settle());
    window->setIvqAddress(B);
    QVERIFY(fixture.settle());
    // The blanks are there to show that the name is trimmed: the recorded sign-in has to contain
    // just "bob".
    window->setUsername(QStringLiteral("  bob "));
    window->setPassword(QStringLiteral("secret"));
    window->setAutologinChecked(true);
    window->setRememberPasswordChecked(true);

    // The signal is overloaded, so the spy needs the full parameter list to select the version
    // with the name, password, configuration and address.
    QSignalSpy signin(window,
        qOverload<const QString&, const QString&, const Vorn::Configuration::Config*, const QString&>(
            &LoginWindow::signin));
    QSignalSpy signingIn(window, &LoginWindow::showSigningin);
    window->onSigninClicked();
    QCOMPARE(signingIn.count(), 1);
    QCOMPARE(fixture.signins.size(), 1);
    QCOMPARE(fixture.signins.at(0).username, QStringLiteral("bob"));
    QCOMPARE(fixture.signins.at(0).password, QStringLiteral("secret"));
    // Checked for null first, because the comparison on the next line would also pass if both
    // pointers were null.
    QVERIFY(fixture.signins.at(0).config);
    QCOMPARE(fixture.signins.at(0).config, fixture.container->currentConfig());
    QCOMPARE(fixture.signins.at(0).address, B);
    // The settings must already be written when the click returns, since nothing is waited for
    // before they are read.
    QCOMPARE(LoginFixture::data(QStringLiteral("login/autologin")).toBool(), true);
    QCOMPARE(LoginFixture::data(QStringLiteral("login/savepassword")).toBool(), true);
    QCOMPARE(LoginFixture::data(QStringLiteral("defaults/dm_config_file")).toString(), B);

    // The account signed in with comes back with its address.
    window->setIvqAddress(C);
    QVERIFY(fixture.settle());
    QCOMPARE(window->password(), QString());
    window->setIvqAddress(B);
    QVERIFY(fixture.settle());
    QCOMPARE(window->username(), QStringLiteral("bob"));
    QCOMPARE(window->password(), QStringLiteral("secret"));
}

void TestLoginWindow::autoSignin_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("autologin");
    QTest::addColumn<bool>("storedPassword");
    QTest::addColumn<int>("expectedSignins");

    // A sign-in without a click needs three things together: the start-up path, the auto sign-in
    // setting and a stored password. Each of the other rows takes one of them away.
    QTest::newRow("start-up") << "start" << true << true << 1;
    QTest::newRow("start-up without auto") << "start" << false << true << 0;
    QTest::newRow("start-up without password") << "start" << true << false << 0;
    QTest::newRow("shown without auto sign-in") << "show" << true << true << 0;
    // Ending a session or signing out shows the form again but must not sign in by itself, or the
    // user could never get away from the account.
    QTest::newRow("after a session ended") << "closed" << true << true << 0;
    QTest::newRow("after sign-out") << "signout" << true << true << 0;
}

void TestLoginWindow::autoSignin()
{
    QFETCH(QString, how);
    QFETCH(bool, autologin);
    QFETCH(bool, storedPassword);
    QFETCH(int, expectedSignins);

    LoginFixture fixture;
    fixture.remember(QStringLiteral("alice"), A, storedPassword ? QStringLiteral("pa") : QString());
    LoginFixture::setData(QStringLiteral("login/displayname"), QStringLiteral("alice"));
    LoginFixture::setData(QStringLiteral("login/savepassword"), true);
    LoginFixture::setData(QStringLiteral("login/autologin"), autologin);
    LoginFixture::setData(QStringLiteral("defaults/dm_config_file"), A);
    LoginWindow* window = fixture.createWindow();
    window->preferencesChanged();
    // The password is already in the form when the window is shown. The case where it arrives
    // afterwards has a test of its own.
    QVERIFY(fixture.settle());

    QSignalSpy signin(window,
        qOverload<const QString&, const QString&, const Vorn::Configuration::Config*, const QString&>(
            &LoginWindow::signin));
    if (how == QLatin1String("start"))
        window->showWindow(true, false);
    else if (how == QLatin1String("show"))
        window->showWindow(false, false);
    else if (how == QLatin1String("closed"))
        window->cbSessionClosed();
    else
        window->cbActionSignout();
    QVERIFY(fixture.settle());
    // The form has to be visible on each of the four paths, including the one where a sign-in
    // follows at once.
    QVERIFY(window->isVisible());
    // Comparing the size first keeps the access to the first entry below within range, because a
    // failed comparison leaves the test.
    QCOMPARE(fixture.signins.size(), expectedSignins);
    if (expectedSignins)
        QCOMPARE(fixture.signins.at(0).password, QStringLiteral("pa"));
}

void TestLoginWindow::quittingKeepsTheFormAway()
{
    LoginFixture fixture;
    LoginWindow* window = fixture.createWindow();
    QSignalSpy signin(window, &LoginWindow::showSignin);
    QSignalSpy signingOut(window, &LoginWindow::showSigningout);
    // Establishes the normal behaviour first: the end of a session brings the form back. After a
    // quit the same call must leave the count at 1.
    window->cbSessionClosed();
    QCOMPARE(signin.count(), 1);
    window->cbActionQuit();
    QCOMPARE(signingOut.count(), 1);
    window->cbSessionClosed();
    QCOMPARE(signin.count(), 1);
}

// An address holds at most one "@": "a@b@c" is refused, not signed in as "a@b".
void TestLoginWindow::usernameWithMoreThanOneAt_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("plain name") << "alice" << true;
    QTest::newRow("address") << "alice@example.com" << true;
    QTest::newRow("blanks around") << "  alice@example.com " << true;
    // Just the number of "@" signs matters. A name with nothing after or before a single sign is
    // still accepted.
    QTest::newRow("empty domain") << "alice@" << true;
    QTest::newRow("only a domain") << "@example.com" << true;
    QTest::newRow("two parts of domain") << "a@b@c" << false;
    QTest::newRow("doubled") << "a@@b" << false;
    QTest::newRow("trailing second") << "alice@example.com@" << false;
    QTest::newRow("only signs") << "@@" << false;
    QTest::newRow("three") << "a@b@c@d" << false;
}

void TestLoginWindow::usernameWithMoreThanOneAt()
{
    QFETCH(QString, username);
    QFETCH(bool, accepted);

    LoginFixture fixture;
    LoginWindow* window = fixture.createWindow();
    QSignalSpy usernameChanged(window, &LoginWindow::usernameChanged);
    window->setUsername(username);
    window->setPassword(QStringLiteral("pw"));
    // A name that will be refused is still taken into the field and announced, so the user can see
    // and correct it. The error text is what marks it.
    QCOMPARE(usernameChanged.count(), 1);
    QCOMPARE(window->usernameError().isEmpty(), accepted);
    if (!accepted)
        QCOMPARE(window->usernameError(), QStringLiteral("A user name may contain \"@\" only once."));

    QSignalSpy signingIn(window, &LoginWindow::showSigningin);
    QSignalSpy backToForm(window, &LoginWindow::showSignin);
    window->onSigninClicked();
    QCOMPARE(fixture.signins.size(), accepted ? 1 : 0);
    QCOMPARE(signingIn.count(), accepted ? 1 : 0);
    // A refused click sends the user back to the form with one signal, and the signing-in page is
    // not shown.
    QCOMPARE(backToForm.count(), accepted ? 0 : 1);
    // A refused sign-in leaves the settings as they were.
    QCOMPARE(LoginFixture::data(QStringLiteral("login/savepassword")).isValid(), accepted);
    if (accepted)
        QCOMPARE(fixture.signins.at(0).username, username.trimmed());

    // Auto sign-in and the slot that emits the sign-in refuse it too.
    window->proceedSignin();
    // An accepted name has now been signed in twice, once by the click and once here, which gives
    // 2. A refused one must still be at 0.
    QCOMPARE(fixture.signins.size(), accepted ? 2 : 0);
}

namespace {

// alice's password kept in the secret store for address A, auto sign-in on.
void rememberAliceInTheSecretStore(LoginFixture& fixture)
{
    // The account and the settings prepared here are read when the window loads its form, so the
    // tests call this before they create the window.
    fixture.useSecretStore();
    fixture.remember(QStringLiteral("alice"), A, QStringLiteral("pa"));
    fixture.storeRemembered(QStringLiteral("alice"));
    LoginFixture::setData(QStringLiteral("login/displayname"), QStringLiteral("alice"));
    LoginFixture::setData(QStringLiteral("login/savepassword"), true);
    LoginFixture::setData(QStringLiteral("login/autologin"), true);
    LoginFixture::setData(QStringLiteral("defaults/dm_config_file"), A);
}

} // namespace

// At start-up the password comes from the secret store later: auto sign-in goes on then.
void TestLoginWindow::autoSigninWaitsForTheStoredPassword()
{
    LoginFixture fixture;
    rememberAliceInTheSecretStore(fixture);
    LoginWindow* window = fixture.createWindow();
    // Held before the form is loaded, so the request for the password stays open while the window
    // is shown. Holding later could let the answer through and test nothing.
    fixture.secrets.hold();
    window->preferencesChanged();
    window->showWindow(true, false);
    QCOMPARE(window->password(), QString());
    // Loading the form and showing the window must share one request. A second one would mean the
    // store is asked twice at start-up.
    QCOMPARE(fixture.secrets.pendingCalls(), 1);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(20);
    QVERIFY(fixture.signins.isEmpty());

    fixture.secrets.release();
    // The answer and the sign-in it sets off are waited for, as they need not be finished when
    // release() returns.
    QTRY_COMPARE(fixture.signins.size(), 1);
    QCOMPARE(fixture.signins.at(0).username, QStringLiteral("alice"));
    QCOMPARE(fixture.signins.at(0).password, QStringLiteral("pa"));
    QCOMPARE(window->rememberPasswordChecked(), true);
}

void TestLoginWindow::closedWindowHearsNothingFromTheStore_data()
{
    QTest::addColumn<bool>("autoSignin");

    QTest::newRow("start-up with auto sign-in") << true;
    QTest::newRow("shown after a session") << false;
}

void TestLoginWindow::closedWindowHearsNothingFromTheStore()
{
    QFETCH(bool, autoSignin);

    LoginFixture fixture;
    rememberAliceInTheSecretStore(fixture);
    LoginWindow* window = fixture.createWindow();
    fixture.secrets.hold();
    window->preferencesChanged();
    window->showWindow(autoSignin, false);
    QSignalSpy closed(window, &LoginWindow::windowClosed);
    QVERIFY(window->close());
    QCOMPARE(closed.count(), 1);
    // The window is destroyed some time after close() returns. The test waits for this, so that
    // the answer released below finds no window left.
    QTRY_VERIFY(!fixture.window());

    fixture.secrets.release();
    // Zero pending calls shows that the held answer was really given. Without this wait, an empty
    // list of sign-ins could just mean that the test looked too early.
    QTRY_COMPARE(fixture.secrets.pendingCalls(), 0);
    QVERIFY(fixture.settle());
    QVERIFY(fixture.signins.isEmpty());
}

// What the user does while the secret store is busy is not overwritten by its late answer.
void TestLoginWindow::userInputWinsOverALatePassword_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expectedUser");
    QTest::addColumn<QString>("expectedPassword");

    QTest::newRow("typed password") << "password"
                                    << "alice"
                                    << "typed";
    // The user moves from alice to bob while alice's password is still on its way. The field has
    // to stay empty, or bob would be paired with "pa".
    QTest::newRow("other name") << "username"
                                << "bob"
                                << "";
    // B has no remembered account here, so the change of address clears the name, and the late
    // answer for A must not bring it back.
    QTest::newRow("other address") << "address"
                                   << ""
                                   << "";
}

void TestLoginWindow::userInputWinsOverALatePassword()
{
    QFETCH(QString, input);
    QFETCH(QString, expectedUser);
    QFETCH(QString, expectedPassword);

    LoginFixture fixture;
    rememberAliceInTheSecretStore(fixture);
    LoginWindow* window = fixture.createWindow();
    fixture.secrets.hold();
    // The form is loaded and shown with auto sign-in on, so both a late fill and a late sign-in
    // could happen if the user's change did not cancel them.
    window->preferencesChanged();
    window->showWindow(true, false);
    if (input == QLatin1String("password"))
        window->setPassword(QStringLiteral("typed"));
    else if (input == QLatin1String("username"))
        window->setUsername(QStringLiteral("bob"));
    else
        window->setIvqAddress(B);

    fixture.secrets.release();
    // The comparisons below are meaningful only once the late answer has been given, so the test
    // waits for that first.
    QTRY_COMPARE(fixture.secrets.pendingCalls(), 0);
    QVERIFY(fixture.settle());
    QCOMPARE(window->username(), expectedUser);
    QCOMPARE(window->password(), expectedPassword);
    // Nor does the user's change sign in by itself.
    QVERIFY(fixture.signins.isEmpty());
}

void TestLoginWindow::noSecretStoreNoRememberedPassword_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("canRemember");
    QTest::addColumn<QString>("notice");

    QTest::newRow("secret store works") << true << false << true << "";
    QTest::newRow("no secret service") << false << false << false
                                       << "No password store is available on this desktop, so your password is "
                                          "not remembered.";
    // The store exists but says no. Remembering is off as in the row above, but the user gets a
    // different reason.
    QTest::newRow("refused") << true << true << false
                             << "Access to the password store was refused, so your password is not remembered.";
}

void TestLoginWindow::noSecretStoreNoRememberedPassword()
{
    QFETCH(bool, available);
    QFETCH(bool, refused);
    QFETCH(bool, canRemember);
    QFETCH(QString, notice);

    LoginFixture fixture;
    rememberAliceInTheSecretStore(fixture);
    LoginWindow* window = fixture.createWindow();
    window->preferencesChanged();
    QVERIFY(fixture.settle());
    // The form starts with a working store in each row, so what follows tests the loss of the
    // store and not a start without one.
    QCOMPARE(window->rememberPasswordChecked(), true);
    QCOMPARE(window->canRememberPassword(), true);

    // The secret store goes away (or says no) and the form learns it at its next answer.
    QSignalSpy storageChanged(window, &LoginWindow::passwordStorageChanged);
    fixture.secrets.setAvailable(available);
    fixture.secrets.setRefused(refused);
    fixture.credentials.revert();
    window->cbSessionClosed();
    QVERIFY(fixture.settle());
    QCOMPARE(window->canRememberPassword(), canRemember);
    QCOMPARE(window->passwordStorageNotice(), notice);
    // The signal is expected only if the store was lost. If it still works, nothing changed and
    // nothing may be announced.
    QCOMPARE(storageChanged.isEmpty(), canRemember);
    QCOMPARE(window->rememberPasswordChecked(), canRemember);
    QCOMPARE(window->password(), canRemember ? QStringLiteral("pa") : QString());

    // "Remember password" cannot be checked, so the sign-in asks to keep nothing.
    window->setPassword(QStringLiteral("typed"));
    window->setRememberPasswordChecked(true);
    // Without a usable store the request to check the box has no effect, so the form cannot
    // promise to keep a password.
    QCOMPARE(window->rememberPasswordChecked(), canRemember);
    window->onSigninClicked();
    // The setting was seeded as true, so reading false after the sign-in shows that the old value
    // was overwritten and not simply left unset.
    QCOMPARE(LoginFixture::data(QStringLiteral("login/savepassword")).toBool(), canRemember);
}

void TestLoginWindow::preferencesAction()
{
    LoginFixture fixture;
    LoginWindow* window = fixture.createWindow();
    QCOMPARE(window->showPreferencesLink(), false);
    window->triggerPreferencesAction(); // nothing to trigger

    // Made without a parent, so the test can delete it below while the window still refers to it.
    auto* action = new QAction(QStringLiteral("Preferences"));
    QSignalSpy triggered(action, &QAction::triggered);
    QSignalSpy linkChanged(window, &LoginWindow::showPreferencesLinkChanged);
    window->setPreferencesAction(action);
    QCOMPARE(linkChanged.count(), 1);
    QCOMPARE(window->showPreferencesLink(), true);
    window->triggerPreferencesAction();
    QCOMPARE(triggered.count(), 1);

    // A command whose window cannot open hides the link and is not run from it.
    action->setEnabled(false);
    QCOMPARE(linkChanged.count(), 2);
    QCOMPARE(window->showPreferencesLink(), false);
    // The link is hidden by now, but a direct call must not run the disabled action either, so the
    // count stays at 1.
    window->triggerPreferencesAction();
    QCOMPARE(triggered.count(), 1);
    action->setEnabled(true);
    QCOMPARE(window->showPreferencesLink(), true);

    // The window has to notice that the action is gone: the link disappears, and the last call
    // must do nothing instead of reaching a deleted object.
    delete action;
    QCOMPARE(window->showPreferencesLink(), false);
    window->triggerPreferencesAction();
}

void TestLoginWindow::forgotPasswordPage_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("expectedLink");
    QTest::addColumn<QString>("expectedUrl"); // empty: nothing opens

    // The blanks around the configured address are dropped. It already has a query, so the
    // language is appended as a further item, which turns "?x=1" into "?x=1&lang=de".
    QTest::newRow("with language") << " https://help.example.com/forgot?x=1 "
                                   << "de" << true << "https://help.example.com/forgot?x=1&lang=de";
    QTest::newRow("without language") << "https://help.example.com/forgot"
                                      << "" << true << "https://help.example.com/forgot";
    // An address made of blanks counts as not configured, so there is no link and a click opens
    // nothing.
    QTest::newRow("none") << "   "
                          << "de" << false << "";
    // The link is still offered here, because something is configured. The refusal comes with the
    // click, which must not pass the address on to the desktop.
    QTest::newRow("local file refused") << "file:///etc/passwd"
                                        << "" << true << "";
    QTest::newRow("script refused") << "javascript:alert(1)"
                                    << "" << true << "";
}

void TestLoginWindow::forgotPasswordPage()
{
    QFETCH(QString, configured);
    QFETCH(QString, language);
    QFETCH(bool, expectedLink);
    QFETCH(QString, expectedUrl);

    LoginFixture fixture;
    // Both values are set before the window is created, as this test does not call
    // preferencesChanged() to load them later.
    LoginFixture::setInstallation(QStringLiteral("defaults/forgot_password_url"), configured);
    LoginFixture::setData(QStringLiteral("settings/language/active"), language);
    LoginWindow* window = fixture.createWindow();
    // The capture covers the refused schemes as well, so an address that slipped through would
    // show up in the list of opened ones and fail the test.
    DesktopUrlCapture desktop({"http", "https", "file", "javascript"});

    QCOMPARE(window->showPwHelpLink(), expectedLink);
    window->onShowPwHelpClicked();
    QCOMPARE(desktop.opened, expectedUrl.isEmpty() ? QList<QUrl>() : QList<QUrl> {QUrl(expectedUrl)});
}

void TestLoginWindow::closeTellsTheApplication()
{
    LoginFixture fixture;
    LoginWindow* window = fixture.createWindow();
    window->show();
    QSignalSpy closed(window, &LoginWindow::windowClosed);
    // Becomes null when the window is destroyed, so the test can watch for that without touching a
    // deleted object.
    QPointer<LoginWindow> guard(window);
    QVERIFY(window->close());
    // The signal has to arrive while close() runs, whereas the destruction after it may take a
    // turn of the event loop.
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(guard.isNull());
}

namespace {

// The menu the window popped up last (menus have no parent).
QMenu* poppedMenu()
{
    // Looks through the top-level widgets and keeps the last visible menu. Hidden menus may still
    // exist, so they are skipped, and the result is null if none is showing.
    QMenu* found = nullptr;
    const QList<QWidget*> widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            found = menu;
    }
    return found;
}

// Writes a separator as "-", so that the order and the grouping of a menu can be compared as one
// list of texts.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    const QList<QAction*> actions = menu->actions();
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

void TestLoginWindow::frameIconMenu()
{
    LoginFixture fixture;
    LoginWindow* window = fixture.createWindow();
    window->show();
    // Declared after the fixture, so it is destroyed before the window is. The window has to cope
    // with that, as it does with the deleted action in the preferences test.
    QAction preferences(QStringLiteral("Preferences"));
    window->setPreferencesAction(&preferences);

    emit window->windowFrameIconClicked();
    // A menu may be deleted once it closes, so it is held by a guarded pointer. The check after
    // the sign-in accepts both a deleted and a hidden menu.
    QPointer<QMenu> menu = poppedMenu();
    QVERIFY(menu);
    // The extra parentheses keep the commas inside the list from being read as separators between
    // the macro's arguments.
    QCOMPARE(actionTexts(menu), (QStringList {"Preferences", "-", "Close"}));

    // Signing in closes it, and the next one offers no Preferences.
    window->setUsername(QStringLiteral("alice"));
    window->setPassword(QStringLiteral("pw"));
    window->proceedSignin();
    QVERIFY(!menu || !menu->isVisible());
    window->openLoginWindowMenu();
    menu = poppedMenu();
    QVERIFY(menu);
    QCOMPARE(actionTexts(menu), QStringList {"Close"});

    QSignalSpy closed(window, &LoginWindow::windowClosed);
    // "Close" is the only entry left, so the first action is the right one. Running it has to
    // close the window the same way as close() does, with one signal and the destruction after it.
    menu->actions().constFirst()->trigger();
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(!fixture.window());
}

void TestLoginWindow::textFieldMenu_data()
{
    QTest::addColumn<bool>("passwordField");
    QTest::addColumn<bool>("copyEnabled");

    QTest::newRow("text field") << false << true;
    QTest::newRow("password field") << true << false;
}

void TestLoginWindow::textFieldMenu()
{
    QFETCH(bool, passwordField);
    QFETCH(bool, copyEnabled);

    LoginFixture fixture;
    LoginWindow* window = fixture.createWindow();
    window->show();
    auto* handler = window->findChild<Utils::TextFieldActionsHandler*>();
    QVERIFY(handler);
    // With a selection set in both rows, the kind of field is the one thing that can disable
    // copying. For a password field it must be disabled, so that the hidden text cannot reach the
    // clipboard.
    handler->setSelectedText(QStringLiteral("selected"));
    window->openTextFieldMenu(passwordField);
    QMenu* menu = poppedMenu();
    QVERIFY(menu);
    // Ensures that the access by position below is within range. Copy is expected in second place,
    // so an entry added before it would shift the index.
    QVERIFY(actionTexts(menu).size() >= 4);
    QAction* copy = menu->actions().at(1);
    QCOMPARE(copy->isEnabled(), copyEnabled);
    // Hidden before the next row runs, as poppedMenu() looks for visible menus and could otherwise
    // find this one again.
    menu->hide();
}

// Supplies main() with the application object that the widgets need. The file included after it
// holds the generated code for the test class, which is needed because the class is declared in a
// source file and not in a header.
QTEST_MAIN(TestLoginWindow)
#include "tst_login_window.moc"
