/*
 * Checks that the list options start from the stored settings, write changes back and emit a
 * change signal only when a value really changes. Each test gets a new settings fixture and
 * contacts pane from init(), then builds its own options object on top of them. The offline,
 * status and sort options reach the settings as soon as their setter runs, while the own-presence
 * panel's state waits for store().
 */
#include "libqml/components/list_options.h"
#include "libqml/components/panes/contacts_pane.h"
#include "support/settings_store_fixture.h"
#include "vorn/configuration/config.h"
#include "vorn/settings/settings_catalogue.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::SettingsCatalogue;

namespace {

// A provider configuration with chat and presence on or off.
std::unique_ptr<Vorn::Configuration::Config> configWithChat(bool chat)
{
    const QByteArray xml = QStringLiteral("<configuration name=\"A\"><value id=\"361\">%1</value></configuration>")
                               .arg(chat ? QStringLiteral("true") : QStringLiteral("false"))
                               .toUtf8();
    return std::make_unique<Vorn::Configuration::Config>(
        Zu::Bytes::Use(xml.constData(), size_t(xml.size())), QString());
}

} // namespace

// The main window's list options: read from the settings when the window is made, stored as the
// user changes them, told to the scene only when they change.
class TestListOptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsFromTheStoredOptions_data();
    void startsFromTheStoredOptions();
    void ownPresenceIsToldOnlyOnAChange();
    void changesAreStored();
    void sortIsStoredByName();

private:
    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<QML::Panes::ContactsPane> m_Contacts;
};

void TestListOptions::init()
{
    m_Stores = std::make_unique<SettingsStoreFixture>();
    m_Contacts = std::make_unique<QML::Panes::ContactsPane>(nullptr, nullptr, nullptr);
}

void TestListOptions::cleanup()
{
    // Torn down in the reverse order of init(), so the settings stores still exist while the pane
    // is being destroyed.
    m_Contacts.reset();
    m_Stores.reset();
}

void TestListOptions::startsFromTheStoredOptions_data()
{
    QTest::addColumn<bool>("chat");
    QTest::addColumn<bool>("storedStatus");
    QTest::addColumn<bool>("storedExpanded");
    QTest::addColumn<bool>("expanded");
    QTest::newRow("nothing stored") << true << false << false << false;
    // With chat on, both stored values come through unchanged. In the next row the stored true for
    // the panel is overruled by the missing chat.
    QTest::newRow("status and panel") << true << true << true << true;
    // Without chat and presence there is no own-presence panel to open.
    QTest::newRow("panel without chat") << false << false << true << false;
}

void TestListOptions::startsFromTheStoredOptions()
{
    QFETCH(bool, chat);
    QFETCH(bool, storedStatus);
    QFETCH(bool, storedExpanded);
    QFETCH(bool, expanded);
    // The settings have to be in place before the options object is built, because it takes its
    // start values from them.
    Vorn::writeSetting(SettingsCatalogue::ShowPresenceStatus, storedStatus);
    Vorn::writeSetting(SettingsCatalogue::OwnPresenceExpanded, storedExpanded);
    // The options object gets a raw pointer to this configuration, so it is declared first and
    // destroyed last.
    const auto config = configWithChat(chat);
    QML::ListOptions options(config.get(), nullptr, m_Contacts.get(), nullptr);
    QCOMPARE(options.showStatus(), storedStatus);
    QCOMPARE(options.ownPresenceExpanded(), expanded);
    QVERIFY(options.showOfflineContacts());
}

void TestListOptions::ownPresenceIsToldOnlyOnAChange()
{
    const auto config = configWithChat(true);
    QML::ListOptions options(config.get(), nullptr, m_Contacts.get(), nullptr);
    QSignalSpy changed(&options, &QML::ListOptions::ownPresenceExpandedChanged);
    // The panel starts closed, so setting false changes nothing and must stay silent. Of the two
    // calls with true that follow, just the first is a change, which gives a count of 1.
    options.setOwnPresenceExpanded(false);
    QCOMPARE(changed.count(), 0);
    options.setOwnPresenceExpanded(true);
    options.setOwnPresenceExpanded(true);
    QCOMPARE(changed.count(), 1);
    QVERIFY(options.ownPresenceExpanded());
    // Stored when the window goes, not before.
    QVERIFY(!Vorn::readSetting(SettingsCatalogue::OwnPresenceExpanded));
    options.store();
    QVERIFY(Vorn::readSetting(SettingsCatalogue::OwnPresenceExpanded));
}

void TestListOptions::changesAreStored()
{
    // A null configuration is accepted here, as these options do not depend on chat being
    // available.
    QML::ListOptions options(nullptr, nullptr, m_Contacts.get(), nullptr);
    QSignalSpy offline(&options, &QML::ListOptions::showOfflineContactsChanged);
    QSignalSpy status(&options, &QML::ListOptions::showStatusChanged);
    // Both calls set the opposite of the start value, so each has to emit once and be readable
    // from the settings straight away, without store().
    options.setShowOfflineContacts(false);
    options.setShowStatus(true);
    QCOMPARE(offline.count(), 1);
    QCOMPARE(status.count(), 1);
    QVERIFY(!options.showOfflineContacts());
    QVERIFY(options.showStatus());
    QVERIFY(!Vorn::readSetting(SettingsCatalogue::ShowOfflineContacts));
    QVERIFY(Vorn::readSetting(SettingsCatalogue::ShowPresenceStatus));
}

void TestListOptions::sortIsStoredByName()
{
    QML::ListOptions options(nullptr, nullptr, m_Contacts.get(), nullptr);
    // The setter takes a bool but the setting holds text, so both directions are compared with the
    // exact stored words.
    options.setSortByFirstName(true);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ContactListSort), QStringLiteral("first name"));
    options.setSortByFirstName(false);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ContactListSort), QStringLiteral("last name"));
}

QTEST_MAIN(TestListOptions)
#include "tst_list_options.moc"
