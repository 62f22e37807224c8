// How a caller is named from what the service reports of the call: the contact the address
// matches, the name the caller's side gives (unless it is a forwarding server's "Transfer"), the
// address itself, or "Unknown" for an anonymous caller, and a call for an executive as its modes say;
// and when a temporary contact takes it.
#include "Utils/comms/caller_name.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/backend/call_record.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/media_engine/call_base_ptr.h"

#include <QtTest>

#include <memory>

using Utils::CallerName;
using Vorn::MediaEngine::CallBasePtr;

// Checks how a caller's name is chosen and when a contact takes it over. All tests share one
// signed-in session, whose contacts and executive handler are passed to CallerName::of() along
// with a call filled from a hand-made CallRecord. The last test needs no call and gives a ready
// result to nameTemporaryContact().
class TestCallerName : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void names_data();
    void names();
    void callForAnExecutive_data();
    void callForAnExecutive();
    void temporaryContactTakesTheName_data();
    void temporaryContactTakesTheName();

private:
    SimSession m_Sim;
};

// Runs once before all tests. Ada has no executive modes of her own, so she shows the defaults,
// while Grace sets both modes. The numbers here are what the rows below match against.
void TestCallerName::initTestCase()
{
    m_Sim.load(SimFixtures::oneAccount(SimFixtures::json(
        "'contacts': [{'id': 1, 'firstName': 'Ada', 'lastName': 'Lovelace', 'numbers': {'work': '+49305551'}},"
        " {'id': 2, 'firstName': 'Grace', 'lastName': 'Hopper', 'executive': true, 'executiveNameMode': 'executive',"
        "  'executiveNumberMode': 'originator', 'numbers': {'work': '+49305552'}}]")));
    m_Sim.signIn(QStringLiteral("x@example.net"), QStringLiteral("p"));
}

void TestCallerName::cleanupTestCase()
{
    m_Sim.reset();
}

void TestCallerName::names_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unknown");

    const int audio = CallBasePtr::AudioCall;
    // The list wins over the name the caller's side gives.
    QTest::newRow("contact of the list") << "+49305551"
                                         << "Someone Else" << audio << "Ada Lovelace" << false;
    // Markup in a given name comes back unchanged, so whoever displays the result as rich text has
    // to escape it.
    QTest::newRow("name the caller gives") << "+4989555"
                                           << "Grace <i>Hopper</i>" << audio << "Grace <i>Hopper</i>" << false;
    // Written in capitals here, so the comparison cannot depend on the exact spelling "Transfer".
    // The name is dropped and the address takes its place.
    QTest::newRow("forwarding server's name") << "+4989555"
                                              << "TRANSFER" << audio << "+4989555" << false;
    QTest::newRow("no name: the address") << "+4989555"
                                          << "" << audio << "+4989555" << false;
    QTest::newRow("anonymous") << "anonymous@anonymous.invalid"
                               << "Anonymous" << audio << "Unknown" << true;
    // The given name alone makes the caller unknown, even though the address is an ordinary
    // number.
    QTest::newRow("unavailable") << "+4989555"
                                 << "unavailable" << audio << "Unknown" << true;
    QTest::newRow("nothing at all") << ""
                                    << "" << audio << "Unknown" << true;
    // An audio call with no name falls back to its address, but a conference does not: its address
    // is left unused and the result is unknown.
    QTest::newRow("conference without name") << "+4930999"
                                             << "" << int(CallBasePtr::AudioConference) << "Unknown" << true;
}

void TestCallerName::names()
{
    QFETCH(QString, address);
    QFETCH(QString, given);
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(bool, unknown);

    CallBasePtr call(type, CallBasePtr::Incoming, nullptr);
    Vorn::Backend::CallRecord record;
    record.session = 1;
    record.type = type;
    record.state = CallBasePtr::Incoming;
    record.incoming = true;
    record.address = address;
    record.displayName = given;
    call.apply(record);

    const CallerName::Result result
        = CallerName::of(call, m_Sim.session->contactsManager().data(), m_Sim.session->getExecutiveHandler());
    QCOMPARE(result.name, name);
    QCOMPARE(result.unknown, unknown);
    // The record names no executive, so that part of the result has to stay empty whatever the
    // caller is called.
    QVERIFY(result.executive.isEmpty());
}

void TestCallerName::callForAnExecutive_data()
{
    QTest::addColumn<QString>("executive");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("executiveName");

    QTest::newRow("calling for, without the number (the default modes)")
        << "+49305551" << true << QStringLiteral("\u2068Reception\u2069 is calling for \u2068Ada Lovelace\u2069")
        << QStringLiteral("Ada Lovelace");
    // Grace's modes give another form: the caller's name with the caller's own number in brackets,
    // and no mention of her in the text.
    QTest::newRow("the caller with the number")
        << "+49305552" << true << QStringLiteral("\u2068Reception\u2069 (\u2068+4989555\u2069)")
        << QStringLiteral("Grace Hopper");
    // Without a matching contact the caller's name stays plain, with no isolates, and the
    // executive goes by number.
    QTest::newRow("an executive the list does not know")
        << "+4930000" << true << QStringLiteral("Reception") << QStringLiteral("+4930000");
    // A missing handler only leaves out the wording around the caller. The executive is still
    // found in the contact list.
    QTest::newRow("a session without executives")
        << "+49305551" << false << QStringLiteral("Reception") << QStringLiteral("Ada Lovelace");
}

// A call that rings for one of the user's executives names its caller as that executive's modes
// say, with the executive named as the list names it; the executive itself goes by the list's
// name, or by its number when the list does not know it.
void TestCallerName::callForAnExecutive()
{
    QFETCH(QString, executive);
    QFETCH(bool, handler);
    QFETCH(QString, name);
    QFETCH(QString, executiveName);

    CallBasePtr call(CallBasePtr::AudioCall, CallBasePtr::Incoming, nullptr);
    Vorn::Backend::CallRecord record;
    record.session = 1;
    record.state = CallBasePtr::Incoming;
    record.incoming = true;
    // This number belongs to no contact, so the caller goes by the given name "Reception" in all
    // rows.
    record.address = QStringLiteral("+4989555");
    record.displayName = QStringLiteral("Reception");
    record.executive = executive;
    call.apply(record);
    // Without this check, a session lacking a handler would turn the rows that want one into the
    // case without.
    QVERIFY(m_Sim.session->getExecutiveHandler());
    const CallerName::Result result = CallerName::of(
        call, m_Sim.session->contactsManager().data(), handler ? m_Sim.session->getExecutiveHandler() : nullptr);
    QCOMPARE(result.name, name);
    QVERIFY(!result.unknown);
    QCOMPARE(result.executive, executiveName);
}

void TestCallerName::temporaryContactTakesTheName_data()
{
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unknown");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nameless temporary") << true << ""
                                        << "Grace" << false << "Grace";
    // A stored name equal to a phone number does not count as a real name, so it is replaced like
    // an empty one.
    QTest::newRow("temporary named by its number") << true << "+4989555"
                                                   << "Grace" << false << "Grace";
    QTest::newRow("temporary with a name keeps it") << true << "Grace H."
                                                    << "Grace" << false << "Grace H.";
    // An unknown caller overrides even a name the temporary contact already has, unlike the row
    // above.
    QTest::newRow("unknown caller") << true << "Grace H."
                                    << "Unknown" << true << "Unknown";
    // Only temporary contacts are renamed. "Ada" stays although the result holds a different,
    // known name.
    QTest::newRow("listed contact keeps its name") << false << "Ada"
                                                   << "Grace" << false << "Ada";
}

void TestCallerName::temporaryContactTakesTheName()
{
    QFETCH(bool, temporary);
    QFETCH(QString, stored);
    QFETCH(QString, name);
    QFETCH(bool, unknown);
    QFETCH(QString, expected);

    // The test owns the created contact and frees it at the end of the row, so the next row begins
    // with a new one.
    std::unique_ptr<Vorn::Contacts::IContact> contact(m_Sim.session->contactsManager()->createContact(-1));
    contact->setTemporary(temporary);
    contact->setPropertyValue(Vorn::Contacts::Properties::DisplayName, stored);
    CallerName::Result result;
    result.name = name;
    result.unknown = unknown;
    CallerName::nameTemporaryContact(contact.get(), result);
    QCOMPARE(contact->getName(), expected);
}

QTEST_MAIN(TestCallerName)
#include "tst_caller_name.moc"
