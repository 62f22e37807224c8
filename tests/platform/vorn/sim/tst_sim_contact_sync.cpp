// Contact synchronisation against the simulated service: the directory's matching rules, the
// synchroniser's outcomes, and the service storing a contact's changed properties.
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contact_synchronizer.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/search/sync_search.h"
#include "vorn/requests/request_channel.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Contacts::ContactSynchronizer;
using Vorn::Contacts::IContact;
using Vorn::Contacts::Properties;

namespace {

// Emil and Emma have the same phone number, so a lookup on it finds two entries, while Dora's
// address, mail and extension each lead to her alone. Bert is there so that one test can try to
// give Ada an address already taken.
const QByteArray kFixture = SimFixtures::oneAccount(SimFixtures::json(
    "'contacts': ["
    "  {'id': 1, 'name': 'Ada', 'im': 'ada@example.net', 'numbers': {'work': '+49 30 1'}},"
    "  {'id': 2, 'name': 'Bert', 'im': 'bert@example.net'}"
    "],"
    "'directory': {'entries': ["
    "  {'firstName': 'Dora', 'lastName': 'Diaz', 'jid': 'dora@example.net', 'mail': 'Dora.Diaz@Example.net',"
    "   'phone': '+49 (30) 555-1', 'extension': '551', 'l': 'Berlin'},"
    "  {'firstName': 'Emil', 'lastName': 'Eck', 'jid': 'emil@example.net', 'phone': '+49 30 600'},"
    "  {'firstName': 'Emma', 'lastName': 'Eck', 'jid': 'emma@example.net', 'phone': '+49 30 600'}"
    "]}"));

using PropertyMap = QMap<int, QVariant>;

} // namespace

// The test tables hold PropertyMap columns, which QVariant can carry only once the type is
// declared. The alias is needed because the comma in QMap<int, QVariant> would split the macro's
// argument, and the macro stands outside the anonymous namespace because it specialises a Qt
// template at global scope.
Q_DECLARE_METATYPE(PropertyMap)

class TestSimContactSync : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void directoryMatches_data();
    void directoryMatches();
    void synchronizerOutcomes();
    void synchronizerCannotStart();
    void updateContactReachesTheList_data();
    void updateContactReachesTheList();
    void bareAddressesCompare();

private:
    // Reads the manager from the session on every call, so it can be used only while m_Sim.session
    // exists.
    Vorn::Contacts::Contacts* contacts() const { return m_Sim.session->contactsManager().data(); }
    // A temporary contact of these properties, owned by the test.
    IContact* temporary(const PropertyMap& properties);

    SimSession m_Sim;
    // Parent of the temporary contacts: destroying it destroys them, so no test deletes one
    // itself.
    std::unique_ptr<QObject> m_Owner;
};

void TestSimContactSync::init()
{
    m_Sim.load(kFixture);
    m_Sim.signIn(QStringLiteral("x@example.net"), QStringLiteral("p"));
    // Starts the request log empty after signing in, because tests below take entry 0 as their own
    // request or expect no SyncContact at all.
    m_Sim.service->clearRequests();
    m_Owner = std::make_unique<QObject>();
}

void TestSimContactSync::cleanup()
{
    // The temporary contacts go first, while the session whose manager created them still stands.
    // Only synchronizerCannotStart ends the session earlier.
    m_Owner.reset();
    m_Sim.reset();
}

IContact* TestSimContactSync::temporary(const PropertyMap& properties)
{
    // No contact of the fixture has the id -1, so the new contact cannot be mistaken for Ada (1)
    // or Bert (2).
    IContact* contact = contacts()->createContact(-1);
    contact->setParent(m_Owner.get());
    contact->setTemporary(true);
    contact->setProperties(properties);
    return contact;
}

void TestSimContactSync::directoryMatches_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<PropertyMap>("properties");
    QTest::addColumn<int>("matches"); // -1: NotFound, -2: Refused
    QTest::addColumn<QString>("firstName");

    QTest::newRow("IM address, case and resource ignored")
        << int(Properties::ImAddress) << PropertyMap {{Properties::ImAddress, "DORA@example.NET/desk"}} << 1 << "Dora";
    QTest::newRow("e-mail without case") << int(Properties::Email)
                                         << PropertyMap {{Properties::Email, "dora.diaz@example.net"}} << 1 << "Dora";
    // Both spellings come down to the digits 49305551: "+4930 5551" here and "+49 (30) 555-1" in
    // the directory.
    QTest::newRow("work phone by its digits")
        << int(Properties::WorkPhone) << PropertyMap {{Properties::WorkPhone, "+4930 5551"}} << 1 << "Dora";
    // Emil and Emma both match. The properties returned are those of Emil, whose entry comes
    // first.
    QTest::newRow("a shared number matches twice")
        << int(Properties::WorkPhone) << PropertyMap {{Properties::WorkPhone, "+49 30 600"}} << 2 << "Emil";
    // With key 0 one agreeing property is enough: the extension finds Dora although the e-mail
    // address belongs to nobody.
    QTest::newRow("any key: the extension")
        << 0 << PropertyMap {{Properties::Extension, "551"}, {Properties::Email, "nobody@example.net"}} << 1 << "Dora";
    // The extension would find Dora, but the key restricts the lookup to the e-mail address, which
    // is not given. That is a request that cannot be carried out (Refused), not a search without a
    // result (NotFound).
    QTest::newRow("the key given only") << int(Properties::Email) << PropertyMap {{Properties::Extension, "551"}} << -2
                                        << QString();
    QTest::newRow("no match") << int(Properties::ImAddress) << PropertyMap {{Properties::ImAddress, "zed@example.net"}}
                              << -1 << QString();
    QTest::newRow("a name is nothing to match on")
        << 0 << PropertyMap {{Properties::DisplayName, "Dora"}} << -2 << QString();
}

void TestSimContactSync::directoryMatches()
{
    QFETCH(int, key);
    QFETCH(PropertyMap, properties);
    QFETCH(int, matches);
    QFETCH(QString, firstName);

    // Makes sure the directory was loaded; with an empty one the NotFound row would pass without
    // testing the matching.
    QCOMPARE(m_Sim.service->directory().entries(QStringLiteral("x@example.net")).size(), 3);
    QVariant result;
    RequestError error;
    bool answered = false;
    // The request goes straight to the channel, without a synchroniser, so the service's own
    // answer is seen. Both callbacks set answered: the wait below ends on a reply and on a refusal
    // alike, and error tells which one came.
    m_Sim.session->getRequestChannel()->send(
        Request::SyncContact,
        {{QStringLiteral("key"), key},
            {QStringLiteral("properties"), Vorn::Contacts::propertiesToVariantMap(properties)}},
        m_Owner.get(),
        [&](const QVariant& value) {
            result = value;
            answered = true;
        },
        [&](const RequestError& refused) {
            error = refused;
            answered = true;
        });
    QTRY_VERIFY(answered);
    if (matches == -1) {
        QCOMPARE(error.code, RequestError::NotFound);
        return;
    }
    if (matches == -2) {
        QCOMPARE(error.code, RequestError::Refused);
        return;
    }
    QVERIFY(!error.isError());
    QCOMPARE(result.toMap().value("matches").toInt(), matches);
    const PropertyMap found = Vorn::Contacts::propertiesFromVariantMap(result.toMap().value("properties").toMap());
    QCOMPARE(found.value(Properties::FirstName).toString(), firstName);
}

void TestSimContactSync::synchronizerOutcomes()
{
    auto* search = m_Sim.session->contactSearchController();
    QVERIFY(search);
    // The last flag decides whether the properties found are written to the contact. It is off
    // here, so results are read from getProperties, and on for the synchroniser named applying
    // further down.
    ContactSynchronizer synchronizer(search, true, false, nullptr);
    QSignalSpy done(&synchronizer, &ContactSynchronizer::syncDone);
    QSignalSpy failed(&synchronizer, &ContactSynchronizer::syncError);

    // With XMPP a synchronisation on no key matches on the IM address, and changes nothing itself.
    IContact* dora = temporary({{Properties::ImAddress, "dora@example.net"}, {Properties::WorkPhone, "+49 30 600"}});
    // This contact has Dora's address but the number shared by Emil and Emma. A single match from
    // Berlin therefore shows that key 0 used the address alone; the log confirms it, as the
    // request went out with ImAddress as its key.
    QVERIFY(synchronizer.syncWithDirectory(dora, 0));
    QVERIFY(!synchronizer.syncWithDirectory(dora, 0)); // one at a time
    // QSignalSpy::wait counts only signals emitted after it starts, so the outcome has to come
    // through the event loop and not from within syncWithDirectory.
    QVERIFY(done.wait());
    QCOMPARE(synchronizer.getContact(), dora);
    QVERIFY(!synchronizer.hasMultipleMatches());
    QCOMPARE(synchronizer.getProperties().value(Properties::City).toString(), QStringLiteral("Berlin"));
    QCOMPARE(dora->propertyText(Properties::City), QString());
    QCOMPARE(
        m_Sim.service->requests(Request::SyncContact).last().payload.value("key").toInt(), int(Properties::ImAddress));

    // Two entries share the number.
    QVERIFY(synchronizer.syncWithDirectory(dora, Properties::WorkPhone));
    QVERIFY(done.wait());
    QVERIFY(synchronizer.hasMultipleMatches());

    // Nothing matches: an error, and the contact stays as it was.
    IContact* zed = temporary({{Properties::ImAddress, "zed@example.net"}});
    QVERIFY(synchronizer.syncWithDirectory(zed, 0));
    QVERIFY(failed.wait());
    // The two successes before are still the only ones: a failed lookup emits syncError and no
    // syncDone.
    QCOMPARE(done.count(), 2);
    QCOMPARE(zed->getProperties().size(), 1);

    // One that applies what it found.
    ContactSynchronizer applying(search, false, true, nullptr);
    QSignalSpy applied(&applying, &ContactSynchronizer::syncDone);
    IContact* byMail = temporary({{Properties::Email, "dora.diaz@example.net"}});
    QVERIFY(applying.syncWithDirectory(byMail, Properties::Email));
    QVERIFY(applied.wait());
    QCOMPARE(byMail->propertyText(Properties::LastName), QStringLiteral("Diaz"));

    // The service refuses: an error too.
    m_Sim.service->failNext(Request::SyncContact, RequestError(RequestError::Unavailable));
    QVERIFY(synchronizer.syncWithDirectory(dora, 0));
    QVERIFY(failed.wait());
}

// In these cases syncWithDirectory returns false at once and sends nothing, so a caller must check
// the result before waiting for a signal.
void TestSimContactSync::synchronizerCannotStart()
{
    IContact* dora = temporary({{Properties::ImAddress, "dora@example.net"}});
    ContactSynchronizer withoutDirectory(nullptr, false, false, nullptr);
    QVERIFY(!withoutDirectory.syncWithDirectory(dora, 0));
    ContactSynchronizer synchronizer(m_Sim.session->contactSearchController(), false, false, nullptr);
    QVERIFY(!synchronizer.syncWithDirectory(nullptr, 0));
    // The key given has no value.
    QVERIFY(!synchronizer.syncWithDirectory(dora, Properties::Email));
    QCOMPARE(m_Sim.service->requests(Request::SyncContact).size(), 0);
    // The session's channel is gone with the session.
    auto* search = m_Sim.session->contactSearchController();
    // Shows that the search controller dies with the session. The synchroniser was given it while
    // it was alive and has to notice the loss by itself.
    QPointer<Vorn::Controllers::Search::SyncSearch> guard(search);
    ContactSynchronizer late(search, false, false, nullptr);
    m_Sim.session.reset();
    QVERIFY(!guard);
    QVERIFY(!late.syncWithDirectory(dora, 0));
}

void TestSimContactSync::updateContactReachesTheList_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("im");
    QTest::addColumn<int>("error");

    QTest::newRow("stored") << 1 << "ada@example.net" << int(RequestError::NoError);
    QTest::newRow("a new address") << 1 << "ada.l@example.net" << int(RequestError::NoError);
    QTest::newRow("another contact's address") << 1 << "Bert@Example.net/home" << int(RequestError::Refused);
    QTest::newRow("unknown contact") << 7 << "x7@example.net" << int(RequestError::NotFound);
}

void TestSimContactSync::updateContactReachesTheList()
{
    QFETCH(int, id);
    QFETCH(QString, im);
    QFETCH(int, error);

    QSignalSpy failed(contacts(), &Vorn::Contacts::Contacts::requestFailed);
    QSignalSpy changed(contacts(), &Vorn::Contacts::Contacts::contactChanged);
    const PropertyMap properties {{Properties::DisplayName, "Ada L."}, {Properties::ImAddress, im},
        {Properties::City, "Paris"}, {Properties::WorkPhone, ""}};
    contacts()->requestUpdateContact(id, properties);
    QTRY_COMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
    const Request asked = m_Sim.service->requests(Request::UpdateContact).value(0);
    QCOMPARE(asked.payload.value("id").toInt(), id);
    if (error != RequestError::NoError) {
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).value<Request::Kind>(), Request::UpdateContact);
        QCOMPARE(failed.at(0).at(2).value<RequestError>().code, RequestError::Code(error));
        // Contact 7 does not exist and has no name to compare; for contact 1 the refusal must
        // leave the whole update undone, the name included.
        if (IContact* unchanged = contacts()->getContact(id))
            QCOMPARE(unchanged->getName(), QStringLiteral("Ada"));
        return;
    }
    // An answered request is not yet a changed list, so the new name is awaited separately; the
    // other properties are then expected to have come with it.
    QTRY_COMPARE(contacts()->getContact(id)->getName(), QStringLiteral("Ada L."));
    IContact* ada = contacts()->getContact(id);
    QCOMPARE(ada->getJid(), im);
    QCOMPARE(ada->propertyText(Properties::City), QStringLiteral("Paris"));
    // An empty value removes the property on the service too.
    QCOMPARE(ada->propertyText(Properties::WorkPhone), QString());
    QVERIFY(changed.count() >= 1);
    QCOMPARE(failed.count(), 0);
}

void TestSimContactSync::bareAddressesCompare()
{
    QCOMPARE(contacts()->getContactByBareJid(QStringLiteral(" ADA@example.net/work ")), contacts()->getContact(1));
    QVERIFY(!contacts()->getContactByBareJid(QString()));
    QVERIFY(!contacts()->getContactByBareJid(QStringLiteral("/resource")));
    QVERIFY(!contacts()->getContactByBareJid(QStringLiteral("ada@example.org")));
}

QTEST_MAIN(TestSimContactSync)
#include "tst_sim_contact_sync.moc"
