// The contact-online sound over the contact list the service feeds: a contact coming online is
// heard once, one already online when the player starts is not, going offline is silent, the
// preference silences it while the values are still kept, and a contact removed and added back
// online is heard again.
#include "Utils/alerts/contact_notification.h"
#include "Utils/sounds/sounds_player.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "support/test_audio.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/presence/presence_data.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/sim/contacts_domain.h"
#include "vorn/sim/presence_domain.h"

#include <QtTest>

#include <memory>

using Utils::ContactNotification::ContactOnlinePlayer;
using Utils::Sounds::SoundFiles;
using Vorn::SettingsCatalogue;
using Vorn::Presence::PresenceData;

namespace {

const QString User = QStringLiteral("x@example.net");

// Ann is online at sign-in, Bob and Cy are not; Dee, last in the list, is online too.
const QByteArray Fixture
    = SimFixtures::json("{'format': 1, 'accounts': [{'user': 'x@example.net', 'password': 'p', 'contacts': ["
                        " {'id': 1, 'name': 'Ann', 'im': 'ann@example.net', 'presence': 'available'},"
                        " {'id': 2, 'name': 'Bob', 'im': 'bob@example.net'},"
                        " {'id': 3, 'name': 'Cy', 'im': 'cy@example.net'},"
                        " {'id': 4, 'name': 'Dee', 'im': 'dee@example.net', 'presence': 'busy'}]}]}");

} // namespace

class TestContactOnlinePlayer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void comingOnlineIsHeard();
    void changesOfThoseOnlineAtStartAreSilent();
    void preferenceOffKeepsTheValues();
    void removedAndAddedBackOnline();
    void withoutContactStoreNothingHappens();

private:
    // Sets a contact's state at the service and waits until the list shows it.
    void setPresence(int contactId, int state, const QString& statusText = QString());
    int heard() const;

    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<TestAudio> m_Audio;
    SimSession m_Sim;
    std::unique_ptr<ContactOnlinePlayer> m_Player;
};

void TestContactOnlinePlayer::init()
{
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::User}));
    m_Audio = std::make_unique<TestAudio>();
    m_Sim.load(Fixture);
    m_Sim.signIn(User, QStringLiteral("p"));
    QTRY_VERIFY(m_Sim.session->contactsManager()->getContact(4));
    QTRY_VERIFY(m_Sim.session->contactsManager()->getContact(4)->isOnline());
    m_Player = std::make_unique<ContactOnlinePlayer>(m_Sim.session->contactsManager().data(), nullptr);
}

void TestContactOnlinePlayer::cleanup()
{
    m_Player.reset();
    m_Sim.reset();
    m_Audio.reset();
    m_Stores.reset();
}

void TestContactOnlinePlayer::setPresence(int contactId, int state, const QString& statusText)
{
    QVERIFY(m_Sim.service->presence().setPresence(User, contactId, state, statusText));
    Vorn::Contacts::IContact* contact = m_Sim.session->contactsManager()->getContact(contactId);
    QVERIFY(contact && contact->getPresence());
    QTRY_COMPARE(contact->getPresence()->getInternalPresence(), state);
    QTRY_COMPARE(contact->getPresence()->getStatusText(), statusText);
}

int TestContactOnlinePlayer::heard() const
{
    int count = 0;
    for (const RecordingMediaBackend::Play& play : m_Audio->device.plays)
        count += play.path == SoundFiles::ContactOnline ? 1 : 0;
    return count;
}

void TestContactOnlinePlayer::comingOnlineIsHeard()
{
    QCOMPARE(heard(), 0);
    setPresence(2, PresenceData::Available);
    QCOMPARE(heard(), 1);
    QVERIFY(!m_Audio->device.plays.last().loop);
    // Another online state is no news; going offline is silent; back online is heard again.
    setPresence(2, PresenceData::Busy);
    QCOMPARE(heard(), 1);
    setPresence(2, PresenceData::Offline);
    QCOMPARE(heard(), 1);
    setPresence(2, PresenceData::Away);
    QCOMPARE(heard(), 2);
    setPresence(3, PresenceData::Meeting);
    QCOMPARE(heard(), 3);
}

void TestContactOnlinePlayer::changesOfThoseOnlineAtStartAreSilent()
{
    // Ann first and Dee last in the list were both recorded by the first scan.
    setPresence(1, PresenceData::Busy, QStringLiteral("lunch"));
    setPresence(4, PresenceData::Available, QStringLiteral("back"));
    QCOMPARE(heard(), 0);
    setPresence(4, PresenceData::Offline);
    setPresence(4, PresenceData::Available);
    QCOMPARE(heard(), 1);
}

void TestContactOnlinePlayer::preferenceOffKeepsTheValues()
{
    Vorn::writeSetting(SettingsCatalogue::ContactOnlineSoundEnabled, false);
    setPresence(2, PresenceData::Available);
    QCOMPARE(heard(), 0);
    Vorn::writeSetting(SettingsCatalogue::ContactOnlineSoundEnabled, true);
    // Bob was recorded online while silent: a later change of his is no news.
    setPresence(2, PresenceData::Available, QStringLiteral("here"));
    QCOMPARE(heard(), 0);
    setPresence(3, PresenceData::Available);
    QCOMPARE(heard(), 1);
}

void TestContactOnlinePlayer::removedAndAddedBackOnline()
{
    Vorn::Contacts::ContactRecord ann = *m_Sim.service->contacts().find(User, 1);
    QVERIFY(m_Sim.service->contacts().removeContact(User, 1));
    QTRY_VERIFY(!m_Sim.session->contactsManager()->getContact(1));
    QCOMPARE(heard(), 0);
    ann.presenceState = PresenceData::Available;
    QCOMPARE(m_Sim.service->contacts().addContact(User, ann), 1);
    QTRY_VERIFY(m_Sim.session->contactsManager()->getContact(1));
    QTRY_COMPARE(heard(), 1);
}

void TestContactOnlinePlayer::withoutContactStoreNothingHappens()
{
    ContactOnlinePlayer player(nullptr, nullptr);
    setPresence(2, PresenceData::Available);
    // Only the session's player heard it.
    QCOMPARE(heard(), 1);
}

QTEST_MAIN(TestContactOnlinePlayer)
#include "tst_contact_online_player.moc"
