/*
 * Compares the settings catalogue with a hand-kept table, then reads and writes settings through
 * it and looks at the files behind them. keys() looks up each table row among
 * SettingsCatalogue::entries(), everyKeyIsInTheTable() compares the names in both directions, and
 * noKeyTwice() catches the duplicates those two can let through. The later tests use
 * Vorn::readSetting() and Vorn::writeSetting(), while the file contents are prepared or checked
 * directly. They depend on the fixture that init() builds and cleanup() drops, so each test
 * function and each data row gets a fixture of its own.
 */
#include "support/settings_store_fixture.h"
#include "support/text_files.h"
#include "vorn/settings/settings_catalogue.h"

#include <QSet>
#include <QtTest>

#include <algorithm>
#include <memory>

using Vorn::Settings;
using Vorn::SettingsCatalogue;

namespace {

// The same four stores that init() hands to the fixture. The tests that look at files loop over
// this list, so a store added to one of the two lists belongs in the other as well.
const QList<Settings::StoreType> Stores {Settings::User, Settings::Data, Settings::Installation, Settings::Theme};

// One row of the expected table. keys_data() copies the three fields into three test columns, in
// this order.
struct Expected
{
    QString key;
    Settings::StoreType store;
    QVariant defaultValue; // invalid: no default at all
};

// Each key with the store and default its readers agree on.
QList<Expected> expectedKeys()
{
    // A default-constructed QVariant is invalid, which stands for a key without a default. It
    // differs from the next constant, which is valid and holds an empty QString; keys() tells the
    // two apart by isValid().
    const QVariant none;
    const QVariant empty = QString();
    const auto key = [](const char* name) { return QString::fromLatin1(name); };
    // The type of each literal counts as well as its value, because keys() compares userType(): 4
    // makes an int variant and true a bool variant. Writing 1 for true here would fail the test
    // even though the two convert into each other.
    return {
        {key("contactlist/sort"), Settings::User, none},
        {key("contactlist/showOfflineContacts"), Settings::User, true},
        {key("contactlist/showProfilePhotos"), Settings::User, true},
        {key("contactlist/showPresenceStatus"), Settings::User, false},
        {key("mainWindow/alwaysontop"), Settings::User, false},
        {key("mainWindow/ownPresenceExpanded"), Settings::User, false},
        {key("mainWindow/leftpane"), Settings::User, empty},
        {key("timeline/filterFlag"), Settings::User, none},
        {key("settings/defaultCallAction"), Settings::User, 4},
        {key("settings/confirmations/removeContact"), Settings::User, true},
        {key("settings/confirmations/removeGroup"), Settings::User, true},
        {key("settings/outlook_search_enabled"), Settings::User, false},
        {key("settings/ldap_search_enabled"), Settings::User, true},
        {key("settings/outlook_calendar_enabled"), Settings::User, false},
        {key("settings/confirmations/deleteChatRoom"), Settings::User, true},
        {key("settings/confirmations/historyRecord"), Settings::User, true},
        {key("settings/actions/defaultRingDevice"), Settings::User, none},
        {key("settings/teamTelephonyWindowAlwaysOnTop"), Settings::User, true},
        {key("settings/showTeamTelephonyWindow"), Settings::User, true},
        {key("settings/bringTeamTelephonyWindowToFrontWhenRings"), Settings::User, true},
        {key("settings/openTeamTelephonyWindowWhenLineRings"), Settings::User, true},
        {key("settings/closeTeamTelephonyWindow"), Settings::User, true},
        {key("settings/playTeamTelephonyAlert"), Settings::User, true},
        {key("settings/sounds/incomingCallEnabled"), Settings::User, true},
        {key("settings/sounds/incomingMessageEnabled"), Settings::User, true},
        {key("settings/sounds/contactOnlineEnabled"), Settings::User, true},
        {key("settings/sounds/defaultRinger"), Settings::User, none},
        {key("settings/sounds/defaultTeamTelephony"), Settings::User, none},
        {key("presence/location_publish/dontAskAgain"), Settings::User, false},
        {key("presence/location_publish/accepted"), Settings::User, false},
        {key("presence/location_publish/last_received_ip_address"), Settings::User, none},
        {key("presence/location_publish/manually_published"), Settings::User, false},
        {key("presence/location_publish/last_published_manual_location"), Settings::User, none},
        {key("presence/location_publish/last_published_timezone"), Settings::User, none},
        {key("settings/audio/saveDirectory"), Settings::User, none},
        {key("settings/video/captureresolution"), Settings::User, 0},
        {key("settings/video/capturedevice"), Settings::User, none},
        {key("settings/audio/duringacalldevice"), Settings::User, none},
        {key("settings/audio/recordingdevice"), Settings::User, none},
        {key("settings/audio/withoutacalldevice"), Settings::User, none},
        {key("security/myRoomDialInNumber"), Settings::User, empty},
        {key("security/myRoomHostPin"), Settings::User, empty},
        {key("security/myRoomPin1"), Settings::User, empty},
        {key("security/myRoomPin2"), Settings::User, empty},
        {key("xmpp/connectedAccount"), Settings::User, none},
        {key("xmpp/connectedUntil"), Settings::User, none},

        {key("settings/language/active"), Settings::Data, none},
        {key("settings/themes/active"), Settings::Data, none},
        {key("login/username"), Settings::Data, empty},
        {key("login/displayname"), Settings::Data, none},
        {key("login/config"), Settings::Data, none},
        {key("login/autologin"), Settings::Data, false},
        {key("login/savepassword"), Settings::Data, false},
        {key("defaults/dm_config_file"), Settings::Data, empty},
        {key("settings/loggingenabled"), Settings::Data, false},
        {key("settings/xmpploggingenabled"), Settings::Data, false},
        {key("settings/advloggingenabled"), Settings::Data, false},
        {key("settings/api_provider_allow_connectors"), Settings::Data, empty},
        {key("settings/api_connection_no_confirmation"), Settings::Data, false},
        {key("settings/api_connection_accept_by_default"), Settings::Data, false},
        {key("settings/simplifiedSslHandling"), Settings::Data, false},
        {key("mainwindowpos/x"), Settings::Data, 0},
        {key("mainwindowpos/y"), Settings::Data, 0},
        {key("mainwindowsize/w"), Settings::Data, 0},
        {key("mainwindowsize/h"), Settings::Data, 0},
        {key("mediaVolume/volumelevel"), Settings::Data, 0},
        {key("proxy_settings/type"), Settings::Proxy, 0},
        {key("proxy_settings/httpserver"), Settings::Proxy, empty},
        {key("proxy_settings/httpport"), Settings::Proxy, empty},
        {key("proxy_settings/httpsserver"), Settings::Proxy, empty},
        {key("proxy_settings/httpsport"), Settings::Proxy, empty},
        {key("audioprocessing/agc_mode"), Settings::Data, true},

        {key("defaults/theme"), Settings::Installation, QStringLiteral("default")},
        {key("defaults/help_file"), Settings::Installation, none},
        {key("defaults/forgot_password_url"), Settings::Installation, none},
        {key("dm/url"), Settings::Installation, empty},
        {key("widgets/cuttingLabel/maxTooltipTextLength"), Settings::Installation, 0},
        {key("chat/maxMessageLength"), Settings::Installation, 0},
        {key("security/configurationKey"), Settings::Installation, none},

        {key("window/logo_x"), Settings::Theme, 5},
        {key("window/logo_y"), Settings::Theme, 5},
        {key("qml/combo/css"), Settings::Theme, empty},
        {key("qml/login_combo/css"), Settings::Theme, empty},
        {key("qml/filter_combo/css"), Settings::Theme, empty},
        {key("qml/number_combo/css"), Settings::Theme, empty},
        {key("qml/comm_win_number_combo/css"), Settings::Theme, empty},
        {key("qml/presence_rules_dialog/css"), Settings::Theme, empty},
    };
}

} // namespace

// Qt Test calls the private slots by name: init() and cleanup() run around each test function and
// each data row, and a slot ending in _data fills the table for the slot it is named after.
// Renaming one of a pair therefore means renaming both.
class TestSettingsCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void everyKeyIsInTheTable();
    void noKeyTwice();
    void absentKeysReadTheirDefault();
    void perUseDefaultOnlyWhenAbsent();
    void storedTextConverts_data();
    void storedTextConverts();
    void writesGoToTheKeysStore();

private:
    // Holds the fixture only while a test runs; it is null between cleanup() and the next init().
    std::unique_ptr<SettingsStoreFixture> m_Stores;
};

// Runs before each data row too, so the rows of storedTextConverts() don't see the file written
// for the row before.
void TestSettingsCatalogue::init()
{
    m_Stores.reset(new SettingsStoreFixture({Settings::User, Settings::Data, Settings::Installation, Settings::Theme}));
}

void TestSettingsCatalogue::cleanup()
{
    // The old fixture has to be gone before init() runs again: reset(new ...) there constructs the
    // new object first and deletes the old one afterwards, so without this line two fixtures would
    // exist at once. Qt Test calls cleanup() after a failed check as well.
    m_Stores.reset();
}

// Makes one row per expected key and names it after the key, so a failure report says which
// setting is wrong and a single key can be run by its name.
void TestSettingsCatalogue::keys_data()
{
    QTest::addColumn<QString>("key");
    // The type given here must be the one QFETCH names in keys(); Qt Test compares them at run
    // time and aborts on a mismatch.
    QTest::addColumn<Settings::StoreType>("store");
    QTest::addColumn<QVariant>("defaultValue");
    for (const Expected& expected : expectedKeys())
        QTest::newRow(qPrintable(expected.key)) << expected.key << expected.store << expected.defaultValue;
}

void TestSettingsCatalogue::keys()
{
    QFETCH(QString, key);
    QFETCH(Settings::StoreType, store);
    QFETCH(QVariant, defaultValue);

    // Kept in a named list because the iterator found below points into it, and because begin and
    // end must come from the same container.
    const QList<SettingsCatalogue::Entry> entries = SettingsCatalogue::entries();
    // Stops at the first entry with the name. A second entry with another store or default would
    // stay unnoticed here, which is why noKeyTwice() exists.
    const auto found = std::find_if(
        entries.cbegin(), entries.cend(), [&key](const SettingsCatalogue::Entry& entry) { return entry.name == key; });
    // Must come before the lines that dereference the iterator: on failure the macro returns from
    // the function, so the end iterator is never read.
    QVERIFY2(found != entries.cend(), qPrintable(key));
    QCOMPARE(found->store, store);
    // Separates "no default" from "an empty default" first, so that a mix-up is reported as such
    // and not as a difference of type.
    QCOMPARE(found->defaultValue.isValid(), defaultValue.isValid());
    // A bool default where an int is read (or the other way round) is a mistake too.
    QCOMPARE(found->defaultValue.userType(), defaultValue.userType());
    // Comparing QVariants may convert between types, so true and 1 can count as equal. This check
    // is only strict because the type was compared before it.
    QCOMPARE(found->defaultValue, defaultValue);
}

// A key added to the catalogue needs its line in the table above, checked against its readers.
void TestSettingsCatalogue::everyKeyIsInTheTable()
{
    // Both sides are collected as lists and not as sets, so a name that occurs twice on one side
    // and once on the other makes the comparison fail.
    QStringList catalogued;
    for (const SettingsCatalogue::Entry& entry : SettingsCatalogue::entries())
        catalogued.append(entry.name);
    QStringList tabled;
    for (const Expected& expected : expectedKeys())
        tabled.append(expected.key);
    // The table is grouped by store and the catalogue may have another order; sorting both leaves
    // only the names to compare. A name missing on either side shifts the rest, and QCOMPARE
    // reports the first index that differs or the differing sizes.
    catalogued.sort();
    tabled.sort();
    QCOMPARE(catalogued, tabled);
}

// One key never lives in two stores or with two defaults.
void TestSettingsCatalogue::noKeyTwice()
{
    // Only the name goes into the set, so the same key listed for two stores counts as a duplicate
    // too. The check has to stand before the insert, or each name would find itself.
    QSet<QString> seen;
    for (const SettingsCatalogue::Entry& entry : SettingsCatalogue::entries()) {
        QVERIFY2(!seen.contains(entry.name), qPrintable(entry.name));
        seen.insert(entry.name);
    }
}

void TestSettingsCatalogue::absentKeysReadTheirDefault()
{
    // Nothing has been written since init(), so these reads can only be answered by the catalogue.
    // They cover bool, int and text keys, and both values of a bool, so a read that returned just
    // the type's zero value would fail.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ShowOfflineContacts), true);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ShowPresenceStatus), false);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::DefaultCallAction), 4);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LogoY), 5);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::DefaultTheme), QStringLiteral("default"));
    // This key has no default in the table. Read as text it gives an empty string, so a caller
    // can't tell from the result alone whether the key was absent.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ContactListSort), QString());
    // Reading writes nothing.
    for (Settings::StoreType store : Stores)
        QVERIFY(!QFileInfo::exists(Settings::filePath(store)));
}

void TestSettingsCatalogue::perUseDefaultOnlyWhenAbsent()
{
    // The second argument stands in for an absent key. The language key has no default of its own;
    // for the next key the catalogue says true, and the false given at the call wins over it.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ActiveLanguage, QStringLiteral("en")), QStringLiteral("en"));
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ShowOfflineContacts, false), false);

    // In the INI format of QSettings the section is the first part of the key and further slashes
    // are written as backslashes, so language\active under [settings] is the key
    // settings/language/active. The C++ literal doubles the backslash.
    writeText(Settings::filePath(Settings::Data), QStringLiteral("[settings]\nlanguage\\active=de\n"));
    writeText(Settings::filePath(Settings::User), QStringLiteral("[contactlist]\nshowOfflineContacts=true\n"));
    // The same two calls as before the files were written, now with other results: de instead of
    // en, and true instead of false. The reads must therefore notice a file that appeared after an
    // earlier read of the same key.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ActiveLanguage, QStringLiteral("en")), QStringLiteral("de"));
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ShowOfflineContacts, false), true);
}

// Values as the INI files hold them, read through each kind of key.
void TestSettingsCatalogue::storedTextConverts_data()
{
    // The first column is the whole text of the user store's file; the other three are what a
    // bool, an int and a text key must give when read from it.
    QTest::addColumn<QString>("userFile");
    QTest::addColumn<bool>("showOffline");
    QTest::addColumn<int>("defaultCall");
    QTest::addColumn<QString>("sort");

    // The expected number 6 differs from the default 4, and false from the default true, so
    // falling back to the defaults can't pass this row.
    QTest::newRow("false and a number") << "[contactlist]\nshowOfflineContacts=false\nsort=first name\n"
                                           "[settings]\ndefaultCallAction=6\n"
                                        << false << 6 << "first name";
    // A 1 must read as true. The quotes around the sort value matter: QSettings splits an unquoted
    // value at its commas into a string list, while the quoted one stays a single text.
    QTest::newRow("written by hand") << "[contactlist]\nshowOfflineContacts=1\nsort=\"last, then first\"\n"
                                        "[settings]\ndefaultCallAction=5\n"
                                     << true << 5 << "last, then first";
    // A number that is none reads 0, as the callers always had it; the default is only for absence.
    QTest::newRow("not a number") << "[settings]\ndefaultCallAction=call\n" << true << 0 << "";
}

void TestSettingsCatalogue::storedTextConverts()
{
    QFETCH(QString, userFile);
    QFETCH(bool, showOffline);
    QFETCH(int, defaultCall);
    QFETCH(QString, sort);

    // The file must be complete before the first read below, as all three results come from this
    // one text.
    writeText(Settings::filePath(Settings::User), userFile);
    // The "not a number" row has no contactlist section, so here the catalogue's default true is
    // returned, and the sort order further down reads as empty text.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ShowOfflineContacts), showOffline);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::DefaultCallAction), defaultCall);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ContactListSort), sort);
}

// The stored file format is the keys' own: each write lands in its store's file under its name.
void TestSettingsCatalogue::writesGoToTheKeysStore()
{
    // The three values differ from what an absent key would give (false, 0 and empty text), so the
    // checks below can't pass on defaults when a write was lost.
    Vorn::writeSetting(SettingsCatalogue::ShowPresenceStatus, true);
    Vorn::writeSetting(SettingsCatalogue::MainWindowWidth, 640);
    Vorn::writeSetting(SettingsCatalogue::LoginDisplayName, QStringLiteral("Ada Lovelace"));

    // Names are spelled out here instead of taken from the catalogue, so a renamed key, which
    // would orphan the values users have already stored, makes this test fail.
    const struct
    {
        const char* key;
        Settings::StoreType store;
        // Held as text because that is how the file keeps it: the bool true is expected as "true"
        // and the int 640 as "640".
        QVariant value;
    } written[] = {
        {"contactlist/showPresenceStatus", Settings::User, QStringLiteral("true")},
        {"mainwindowsize/w", Settings::Data, QStringLiteral("640")},
        {"login/displayname", Settings::Data, QStringLiteral("Ada Lovelace")},
    };
    for (const auto& expected : written) {
        const QString key = QString::fromLatin1(expected.key);
        // Looks into all four stores for each of the three keys, twelve checks in total: the key's
        // own store must hold the value and the other three must have no entry at all.
        for (Settings::StoreType store : Stores) {
            const QVariant stored = SettingsStoreFixture::value(store, key);
            if (store == expected.store)
                QCOMPARE(stored.toString(), expected.value.toString());
            else
                QVERIFY2(!stored.isValid(), qPrintable(key));
        }
    }
    // Read back through the catalogue, typed.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ShowPresenceStatus), true);
    // Comes back as the int 640, although the file check above compared it as text.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::MainWindowWidth), 640);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LoginDisplayName), QStringLiteral("Ada Lovelace"));
}

// Creates a QCoreApplication, which is enough because no test here opens a window. The moc include
// that follows is needed since the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSettingsCatalogue)
#include "tst_settings_catalogue.moc"
