// What the simulated rooms and calls domains read of a fixture, without a service: the rooms as
// every account sees them (the first account naming a room sets it up), and each account's calls
// settings (how parties answer, emergency numbers, addresses compared without their spacing).
#include "vorn/sim/calls_settings.h"
#include "vorn/sim/room_states.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using Vorn::Backend::OccupantRecord;
using Vorn::Sim::CallsSettings;
using Vorn::Sim::RoomStates;

namespace {

// Turns fixture text into a JSON value. Single quotes become double ones, so the fixtures need no
// escapes, but for the same reason no text in them may hold an apostrophe. Text that does not
// parse gives an empty object rather than an error, so a typing mistake shows up only as missing
// records in the checks.
QJsonValue json(const char* text)
{
    QByteArray data(text);
    data.replace('\'', '"');
    const QJsonDocument document = QJsonDocument::fromJson(data);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

} // namespace

// Each test builds its own RoomStates, Room or CallsSettings, so none depends on what another has
// read. Qt Test calls a slot ending in _data first and then runs the slot of the same name once
// for each row.
class TestSimDomainRecords : public QObject
{
    Q_OBJECT

private slots:
    void firstAccountSetsUpRoom();
    void occupantsAndTalk();
    void affiliations_data();
    void affiliations();
    void takenRoomIsGone();
    void sameAddress_data();
    void sameAddress();
    void partiesAndEmergencies();
    void brokenCallsKeepNoSettings_data();
    void brokenCallsKeepNoSettings();
};

void TestSimDomainRecords::firstAccountSetsUpRoom()
{
    RoomStates states;
    // The blank among the members is there to be dropped: the check below expects "bob" alone.
    states.read(QStringLiteral("ann"),
        json("[{'jid': 'Team@rooms.example.net', 'name': 'Team', 'owner': true, 'password': 'pw', 'private': true,"
             " 'history': 5, 'members': ['bob', ' '], 'banned': ['eve']}]"));
    // Same room in another case, now claimed by bob. The name and owner found below are still
    // ann's, so a later entry does not overwrite the first.
    states.read(QStringLiteral("bob"), json("[{'jid': 'team@rooms.example.net', 'name': 'Other', 'owner': true}]"));
    // An empty account name stands for the rooms that are public rather than set up by one
    // account.
    states.read(QString(), json("[{'jid': 'plaza@rooms.example.net', 'owner': true}]"));

    const RoomStates::Room* team = states.find(QStringLiteral(" TEAM@rooms.example.net "));
    QVERIFY(team);
    QCOMPARE(team->name, QStringLiteral("Team"));
    QCOMPARE(team->owner, QStringLiteral("ann"));
    QCOMPARE(team->members, QStringList {QStringLiteral("bob")});
    QCOMPARE(team->banned, QStringList {QStringLiteral("eve")});
    // The settings are not a copy of the entry: "membersOnly" and "passwordProtected" are no keys
    // of the fixture, which says only "private" and gives a password. An unknown room gives an
    // empty map, as checked at the end.
    const QVariantMap settings = states.settings(QStringLiteral("team@rooms.example.net"));
    QCOMPARE(settings.value(QStringLiteral("password")).toString(), QStringLiteral("pw"));
    QCOMPARE(settings.value(QStringLiteral("membersOnly")).toBool(), true);
    QCOMPARE(settings.value(QStringLiteral("passwordProtected")).toBool(), true);
    QCOMPARE(settings.value(QStringLiteral("history")).toInt(), 5);
    // A public room has no owner, whatever its entry says.
    QVERIFY(states.find(QStringLiteral("plaza@rooms.example.net")));
    QVERIFY(states.find(QStringLiteral("plaza@rooms.example.net"))->owner.isEmpty());
    QVERIFY(!states.find(QStringLiteral("none@rooms.example.net")));
    QVERIFY(states.settings(QStringLiteral("none@rooms.example.net")).isEmpty());
}

void TestSimDomainRecords::occupantsAndTalk()
{
    RoomStates states;
    // Four occupants go in and two stay. "ADA" repeats ada's address in another case and the third
    // has an empty address, so cy moves up from index 3 to index 1.
    states.read(QString(),
        json("[{'jid': 'plaza@rooms.example.net', 'talkEveryMs': 5,"
             " 'occupants': [{'address': 'ada@example.net', 'name': 'Ada', 'moderator': true},"
             " {'address': 'ADA@example.net'}, {'address': ''}, {'address': 'cy@example.net'}],"
             " 'talk': [{'from': 'ada@example.net', 'text': 'Hi'}, {'from': 'zed@example.net', 'text': 'Yo'}]}]"));
    const RoomStates::Room* plaza = states.find(QStringLiteral("plaza@rooms.example.net"));
    QVERIFY(plaza);
    QCOMPARE(plaza->occupants.size(), 2);
    QCOMPARE(plaza->occupantIndex(QStringLiteral("Cy@Example.net")), 1);
    // An occupant without a name is shown by the address.
    QCOMPARE(plaza->occupants.at(1).name, QStringLiteral("cy@example.net"));
    QCOMPARE(plaza->occupants.at(0).affiliation, int(OccupantRecord::Moderator));
    // The entry asks for a line every 5 ms and gets 100, so very short intervals are raised.
    QCOMPARE(plaza->talkEveryMs, 100);
    const QList<QVariantMap> talk = states.talk(QStringLiteral("plaza@rooms.example.net"));
    QCOMPARE(talk.size(), 2);
    // A line's speaker is named as the room knows the occupant, else by address.
    QCOMPARE(talk.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("Ada"));
    // zed speaks without being an occupant, and the line is kept all the same.
    QCOMPARE(talk.at(1).value(QStringLiteral("name")).toString(), QStringLiteral("zed@example.net"));
    QCOMPARE(states.talkingRooms(), QStringList {QStringLiteral("plaza@rooms.example.net")});
}

void TestSimDomainRecords::affiliations_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("affiliation");
    // The room below holds "ann" and the row asks for "Ann", while the moderator row differs from
    // its list the other way round: case plays no part in either.
    QTest::newRow("owner") << "Ann" << int(OccupantRecord::Owner);
    QTest::newRow("moderator") << "mo@example.net" << int(OccupantRecord::Moderator);
    // cy is on no list of the room. Member is what remains for those who are neither owner nor
    // moderator, the empty user included.
    QTest::newRow("member") << "cy@example.net" << int(OccupantRecord::Member);
    QTest::newRow("nobody") << "" << int(OccupantRecord::Member);
}

void TestSimDomainRecords::affiliations()
{
    QFETCH(QString, user);
    QFETCH(int, affiliation);
    RoomStates::Room room;
    room.owner = QStringLiteral("ann");
    room.moderators = QStringList {QStringLiteral("MO@example.net")};
    QCOMPARE(room.affiliationOf(user), affiliation);
}

void TestSimDomainRecords::takenRoomIsGone()
{
    RoomStates states;
    // The reference leads to the room held by states, so what is set through it must be what
    // take() hands out later. It is not used after take(), which removes that room.
    RoomStates::Room& made = states.add(QStringLiteral("Room-1@rooms.example.net"));
    made.jid = QStringLiteral("Room-1@rooms.example.net");
    made.unconfigured = true;
    // The room is returned by value because it leaves states. Found despite other case and a
    // trailing blank, it is gone for find(), and a second take() comes back empty.
    const std::optional<RoomStates::Room> taken = states.take(QStringLiteral("room-1@rooms.example.net "));
    QVERIFY(taken);
    QVERIFY(taken->unconfigured);
    QVERIFY(!states.find(QStringLiteral("room-1@rooms.example.net")));
    QVERIFY(!states.take(QStringLiteral("room-1@rooms.example.net")));
}

void TestSimDomainRecords::sameAddress_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    // Blanks, brackets, dash, dot and slash all drop out of a number: "+49 (30) 2-1.0/0" becomes
    // "+49302100".
    QTest::newRow("spacing") << "+49 (30) 2-1.0/0"
                             << "+49302100" << true;
    QTest::newRow("case and blanks") << " Ann@Example.net "
                                     << "ann@example.net" << true;
    // Dropping dots is right for numbers only. In an address with letters they tell two people
    // apart.
    QTest::newRow("address keeps its dots") << "a.b@example.net"
                                            << "ab@example.net" << false;
    QTest::newRow("other number") << "+49 30 2"
                                  << "+49 30 3" << false;
}

void TestSimDomainRecords::sameAddress()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(CallsSettings::sameAddress(a, b), same);
}

void TestSimDomainRecords::partiesAndEmergencies()
{
    CallsSettings settings;
    QString error;
    // An account without any calls settings is valid and still gets defaults, unlike a broken one.
    QVERIFY(settings.readAccount(QStringLiteral("ann"), QJsonObject(), &error));
    QVERIFY(settings.readAccount(QStringLiteral("bob"),
        json("{'calls': {'emergency': ['110'], 'parties': [{'address': '+49 30 2', 'answer': 'busy', 'afterMs': 9}],"
             " 'incoming': [{'address': '+49 30 1', 'media': 'video', 'afterMs': -5}]}}")
            .toObject(),
        &error));
    // Without a "calls" member, the usual emergency numbers.
    QVERIFY(settings.isEmergency(QStringLiteral("ann"), QStringLiteral(" 112")));
    // A list of one's own replaces the usual numbers instead of adding to them: bob names only
    // 110, so 112 is no emergency for him.
    QVERIFY(!settings.isEmergency(QStringLiteral("bob"), QStringLiteral("112")));
    QVERIFY(settings.isEmergency(QStringLiteral("bob"), QStringLiteral("1 1 0")));
    // Grouped differently, but without blanks both this and the fixture's "+49 30 2" are "+49302".
    const CallsSettings::Party busy = settings.partyAt(QStringLiteral("bob"), QStringLiteral("+493 02"));
    QCOMPARE(busy.answer, QStringLiteral("busy"));
    QCOMPARE(busy.afterMs, 9);
    // An address without an entry gets a party that accepts, with -1 as the delay where the entry
    // gave none.
    const CallsSettings::Party other = settings.partyAt(QStringLiteral("bob"), QStringLiteral("+49 30 4"));
    QCOMPARE(other.answer, QStringLiteral("accept"));
    QCOMPARE(other.afterMs, -1);
    const CallsSettings::Account bob = settings.of(QStringLiteral("bob"));
    QCOMPARE(bob.incoming.size(), 1);
    QCOMPARE(bob.incoming.first().type, CallsSettings::callType(QStringLiteral("video")));
    // The delays are a list beside the incoming calls, one for the one call here. The negative -5
    // of the fixture has become 0.
    QCOMPARE(bob.incomingAfterMs, QList<int> {0});
}

void TestSimDomainRecords::brokenCallsKeepNoSettings_data()
{
    // The "calls" column holds the whole account object, of which "calls" is a member. The
    // "reason" is only a part of the expected message.
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not an object") << "{'calls': 3}"
                                   << "is not an object";
    QTest::newRow("incoming not a list") << "{'calls': {'incoming': {}}}"
                                         << "is not an object";
    QTest::newRow("call-back without from") << "{'calls': {'callBack': {'address': '1'}}}"
                                            << "without \"from\"";
    QTest::newRow("parties not a list") << "{'calls': {'parties': 1}}"
                                        << "\"parties\" is not a list";
    QTest::newRow("party without answer") << "{'calls': {'parties': [{'address': '1'}]}}"
                                          << "needs an \"address\"";
    QTest::newRow("incoming without address") << "{'calls': {'incoming': [{}]}}"
                                              << "without an \"address\"";
}

void TestSimDomainRecords::brokenCallsKeepNoSettings()
{
    QFETCH(QString, calls);
    QFETCH(QString, reason);
    CallsSettings settings;
    QString error;
    // The temporary byte array lives until the end of this statement, which is long enough for
    // json() to copy the text out of it.
    QVERIFY(!settings.readAccount(QStringLiteral("ann"), json(calls.toUtf8().constData()).toObject(), &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // The message starts with the account, so that the broken entry can be found in a fixture with
    // several.
    QVERIFY(error.startsWith(QStringLiteral("account ann:")));
    // A broken account keeps nothing, not even the usual emergency numbers.
    QVERIFY(!settings.isEmergency(QStringLiteral("ann"), QStringLiteral("112")));
}

// Runs without a GUI application. The moc file is included after the class because Q_OBJECT is
// used in a source file, where no header would bring its meta-object code in.
QTEST_GUILESS_MAIN(TestSimDomainRecords)
#include "tst_sim_domain_records.moc"
