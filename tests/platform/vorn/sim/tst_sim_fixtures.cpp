// Broken fixtures of every domain of the simulated service: the service refuses the whole
// fixture, says which part is wrong, and keeps what it had loaded before, untouched.
#include "support/sim_fixtures.h"
#include "vorn/sim/service.h"

#include <QtTest>

namespace {

// The user of the first account in kLoaded; the test looks the account up by this name after the
// refusal.
const QString Alice = QStringLiteral("alice@example.net");

// What a refused fixture must leave as it was.
const QByteArray kLoaded = SimFixtures::json(
    "{'format': 1, 'accounts': [{'user': 'alice@example.net', 'password': 'pw', 'messageWaiting': 2,"
    "  'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net'}],"
    "  'history': [{'type': 'chat', 'address': 'ada@example.net', 'time': '2026-12-01T09:30:00Z'}]},"
    " {'user': 'bob@example.net', 'password': 'pw'}]}");

// A fixture of one account with these members (single-quoted JSON).
QByteArray members(const char* text)
{
    // The text comes without the outer braces, such as 'contacts': {}, because oneAccount puts it
    // into an account. A row built this way has to break something inside the account, not the
    // document around it.
    return SimFixtures::oneAccount(SimFixtures::json(text));
}

} // namespace

// Qt Test pairs the two slots by the _data suffix and runs the test once for each row, so a new
// broken fixture needs a new row and no new code.
class TestSimFixtures : public QObject
{
    Q_OBJECT

private slots:
    void brokenFixtureIsRefused_data();
    void brokenFixtureIsRefused();
};

// The tag before the colon names the domain at fault. Rows that break the format, the user or the
// password spell out the whole document; most others go through members(). The reason is matched
// as a part of the error, so a short one such as "share" pins down the domain but not the exact
// fault.
void TestSimFixtures::brokenFixtureIsRefused_data()
{
    // QFETCH reads the columns by these names and types, so a change here must be made in the test
    // function too.
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<QString>("reason"); // a part of the error's text; empty: the JSON parser's own

    // The document and its accounts.
    QTest::newRow("service: not JSON") << QByteArray("{\"format\": 1, ") << "";
    // This is well-formed JSON, so it gets past the parser and is refused for its top-level type.
    QTest::newRow("service: not an object") << QByteArray("[1, 2]") << "not a JSON object";
    // A missing format is reported just like an unknown one; it does not fall back to 1.
    QTest::newRow("service: no format") << SimFixtures::json("{'accounts': []}") << "unknown fixture format";
    QTest::newRow("service: future format")
        << SimFixtures::json("{'format': 2, 'accounts': []}") << "unknown fixture format";
    QTest::newRow("service: account without user")
        << SimFixtures::json("{'format': 1, 'accounts': [{'password': 'x'}]}") << "without \"user\"";
    QTest::newRow("service: account without password")
        << SimFixtures::json("{'format': 1, 'accounts': [{'user': 'x'}]}") << "without \"password\"";
    // The number 5 is refused, not turned into the text "5".
    QTest::newRow("service: number as login URL")
        << SimFixtures::json("{'format': 1, 'accounts': [{'user': 'x', 'password': 'y', 'loginUrl': 5}]}")
        << "\"loginUrl\" is not a text";
    // A bare text is not taken as a list of one.
    QTest::newRow("service: services not a list")
        << SimFixtures::json("{'format': 1, 'accounts': [{'user': 'x', 'password': 'y', 'services': 'sip'}]}")
        << "\"services\" is not a list";
    QTest::newRow("credentials: days left not a number") << members("'passwordDaysLeft': 'soon'") << "passwordDaysLeft";

    QTest::newRow("contacts: not a list") << members("'contacts': {}") << "\"contacts\" is not a list";
    QTest::newRow("contacts: numbers not an object")
        << members("'contacts': [{'name': 'A', 'numbers': ['1']}]") << "\"numbers\" is not an object";
    QTest::newRow("contacts: name not a text") << members("'contacts': [{'name': 5}]") << "\"name\" is not a text";
    QTest::newRow("contacts: unknown presence")
        << members("'contacts': [{'name': 'A', 'presence': 'sleepy'}]") << "unknown \"presence\"";
    // The account and the contact are otherwise filled in, with executive set, so that the mode is
    // the part at fault.
    QTest::newRow("contacts: unknown executive name mode")
        << members("'contacts': [{'name': 'A', 'executive': true, 'executiveNameMode': 'boss'}]")
        << "\"executiveNameMode\" is neither";
    // A mode of the wrong type gets the same message as a text that names no mode.
    QTest::newRow("contacts: executive number mode not a text")
        << members("'contacts': [{'name': 'A', 'executive': true, 'executiveNumberMode': 1}]")
        << "\"executiveNumberMode\" is neither";
    // The error names the repeated id, which lets the author of a fixture find the pair.
    QTest::newRow("contacts: two of one id")
        << members("'contacts': [{'id': 3}, {'id': 3}]") << "two contacts with the id 3";
    // 0 is the nearest value outside the range, as ids start at 1.
    QTest::newRow("contacts: id below 1") << members("'contacts': [{'id': 0}]") << "an id below 1";
    QTest::newRow("presence: unknown own presence") << members("'presence': 'sleepy'") << "unknown \"presence\"";
    QTest::newRow("presence requests: no address")
        << members("'presenceRequests': [{'name': 'No one'}]") << "presenceRequests";

    QTest::newRow("history: not a list") << members("'history': {}") << "\"history\" is not a list";
    // The time is valid here, so the error can only be about the type; the next row turns this
    // round with a known type and no time.
    QTest::newRow("history: unknown type")
        << members("'history': [{'type': 'fax', 'time': '2026-12-01T09:30:00Z'}]") << "unknown type \"fax\"";
    QTest::newRow("history: no time") << members("'history': [{'type': 'chat'}]") << "without a valid \"time\"";
    QTest::newRow("history: waiting count not a number")
        << members("'messageWaiting': 'two'") << "\"messageWaiting\" is not a count";
    // A number of the right type still fails when it is negative; it shares its message with the
    // text 'two' above.
    QTest::newRow("history: waiting count below 0")
        << members("'messageWaiting': -1") << "\"messageWaiting\" is not a count";

    QTest::newRow("calls: not an object") << members("'calls': []") << "\"calls\" is not an object";
    QTest::newRow("calls: incoming without address")
        << members("'calls': {'incoming': [{'media': 'audio'}]}") << "address";
    QTest::newRow("communications: unreachable not a list")
        << members("'communications': {'unreachable': 5}") << "communications";

    QTest::newRow("chat: not an object") << members("'chat': []") << "not an object";
    QTest::newRow("chat: echo without address") << members("'chat': {'echo': [{'name': 'E'}]}") << "address";
    QTest::newRow("chat: history without time") << members("'chat': {'history': [{'with': 'a@b.c'}]}") << "time";
    QTest::newRow("chat: offer without file") << members("'chat': {'offers': [{'from': 'a@b.c'}]}") << "file";

    QTest::newRow("rooms: no jid") << members("'rooms': [{'name': 'Nameless'}]") << "room";
    // The two jids differ only in the case of one letter, so this row holds the service to
    // comparing them without regard to case.
    QTest::newRow("rooms: the same jid twice")
        << members("'rooms': [{'jid': 'a@rooms'}, {'jid': 'A@rooms'}]") << "room";
    // Guests are allowed here, which leaves the missing address as the fault. The next row has the
    // address but does not allow guests; both expect the same words, so the fixtures must keep the
    // two causes apart.
    QTest::newRow("rooms: a guest knocks without an address")
        << members("'myRoom': {'jid': 'x@myroom', 'guests': true, 'guestKnocks': [{'name': 'Sam'}]}") << "guest knock";
    QTest::newRow("rooms: a guest knocks at a room without guests")
        << members("'myRoom': {'jid': 'x@myroom', 'guestKnocks': [{'address': 'sam@guest'}]}") << "guest knock";

    // The object would do as an entry, but it has to stand inside a list even when there is just
    // one share.
    QTest::newRow("shares: not a list") << members("'shares': {'from': 'a@b'}") << "share";
    QTest::newRow("shares: no presenter") << members("'shares': [{'afterMs': 10}]") << "share";
    QTest::newRow("shares: negative size") << members("'shares': [{'from': 'a@b', 'width': -1}]") << "share";

    QTest::newRow("busy lamp: no id") << members("'busyLamp': {'lines': [{'name': 'A'}]}") << "unique id";
    // A repeated id and a missing one are reported alike, as a line without a unique id.
    QTest::newRow("busy lamp: repeated id")
        << members("'busyLamp': {'lines': [{'id': 1, 'name': 'A'}, {'id': 1, 'name': 'B'}]}") << "unique id";
    QTest::newRow("busy lamp: no name") << members("'busyLamp': {'lines': [{'id': 1}]}") << "no name";
    QTest::newRow("busy lamp: unknown state")
        << members("'busyLamp': {'lines': [{'id': 1, 'name': 'A', 'state': 'napping'}]}") << "unknown state";
    // A state may fail as a number as well as by name, and both end in the same message.
    QTest::newRow("busy lamp: state out of range")
        << members("'busyLamp': {'lines': [{'id': 1, 'name': 'A', 'state': 9}]}") << "unknown state";

    // An unknown key is an error, not skipped, so a misspelt service in a fixture shows up at
    // once.
    QTest::newRow("call settings: unknown service")
        << members("'callServices': {'forwardSometimes': {}}") << "forwardSometimes";
    QTest::newRow("call settings: service not an object")
        << members("'callServices': {'hideNumber': true}") << "hideNumber";
    QTest::newRow("call settings: locations not a list")
        << members("'anywhereLocations': {'phoneNumber': '1'}") << "not a list";
    // Details that are switches take neither the text 'yes' nor, in the next row, the number 1.
    QTest::newRow("call settings: detail as text")
        << members("'anywhereLocations': [{'phoneNumber': '1', 'halcyraCallControl': 'yes'}]") << "halcyraCallControl";
    QTest::newRow("call settings: detail as number")
        << members("'anywhereLocations': [{'phoneNumber': '1', 'useDiversionInhibitor': 1}]")
        << "useDiversionInhibitor";
    QTest::newRow("call settings: repeated ring location id")
        << members("'simultaneousRing': {'locations': [{'id': 2}, {'id': 2}]}") << "unique";

    QTest::newRow("call centre: state out of range") << members("'callCentre': {'state': 5}") << "callCentre";
    QTest::newRow("call centre: four state names")
        << members("'callCentre': {'stateNames': ['a', 'b', 'c', 'd']}") << "callCentre";
    QTest::newRow("call centre: queue without id")
        << members("'callCentre': {'queues': [{'name': 'A'}]}") << "callCentre";
    QTest::newRow("call centre: queue id twice")
        << members("'callCentre': {'queues': [{'id': 'a'}, {'id': 'a'}]}") << "callCentre";

    QTest::newRow("directory: not an object") << members("'directory': [1]") << "directory";
    QTest::newRow("directory: an entry not an object") << members("'directory': {'entries': ['Ada']}") << "directory";

    // The three prompt rows cover a wrong scheme, a missing address and a script; one message
    // answers them all, since the rule is that the address must be http or https.
    QTest::newRow("prompts: new version by ftp")
        << members("'prompts': {'newVersion': {'url': 'ftp://zarn.example/z'}}") << "http or https";
    QTest::newRow("prompts: new version without url")
        << members("'prompts': {'newVersion': {'mandatory': true}}") << "http or https";
    QTest::newRow("prompts: test of a script")
        << members("'prompts': {'connectivityTest': {'url': 'javascript:alert(1)'}}") << "http or https";
}

// A good fixture is loaded first and the broken one into the same service after it, so that there
// is something to lose if the service stores parts before it has checked the whole.
void TestSimFixtures::brokenFixtureIsRefused()
{
    QFETCH(QByteArray, fixture);
    QFETCH(QString, reason);

    Vorn::Sim::Service service;
    QString error;
    QVERIFY2(service.loadJson(kLoaded, &error), qPrintable(error));
    QVERIFY(!service.loadJson(fixture, &error));
    // Checked apart from the reason, because a row that leaves the wording to the JSON parser
    // still needs some text.
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(reason), qPrintable(error));

    // A fixture from members() describes one account, so a count of 2 shows that it neither
    // replaced the loaded accounts nor emptied them.
    QCOMPARE(service.accounts().size(), 2);
    QCOMPARE(service.accounts().first().user, Alice);
    // The result is dereferenced without a check; the comparison above has already ended the test
    // if Alice were gone.
    const Vorn::Sim::Account alice = *service.account(Alice);
    // The values 2, 1 and 1 are those in kLoaded: the waiting count, one chat and one contact.
    QCOMPARE(alice.messageWaiting, 2);
    QCOMPARE(alice.history.size(), 1);
    QCOMPARE(alice.contacts.size(), 1);
}

QTEST_GUILESS_MAIN(TestSimFixtures)
#include "tst_sim_fixtures.moc"
