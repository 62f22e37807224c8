// Room-join links as the handler reads them and acts on them against a signed-in session of the
// simulated service: valid and malformed links, the owner's room taken from the contact list, the
// wait for the sub-sessions the room needs, the question to a link from outside, the join and call
// requests reaching the service, and the message when the room never becomes reachable.
#include "Utils/rooms/my_room_helper.h"
#include "Utils/rooms/zarn_link.h"
#include "Utils/rooms/zarn_url_handler.h"
#include "support/message_window_test_answer.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/sim/service.h"

#include <QSignalSpy>
#include <QtTest>

using Utils::ZarnLink;
using Utils::ZarnUrlHandler;
using Vorn::Backend::Request;
using Vorn::Sessions::SubSession;

namespace {

const QString User = QStringLiteral("x@example.net");
const QString BobRoom = QStringLiteral("bob@myroom.example.net");

// Bob is a contact whose My Room the list knows; Cy is a contact without one. Bob's account has
// the room the links invite to.
const QByteArray Fixture = SimFixtures::json(
    "{'format': 1, 'accounts': ["
    " {'user': 'x@example.net', 'password': 'p',"
    "  'contacts': [{'id': 1, 'name': 'Bob Builder', 'im': 'bob@example.net', 'roomChat': 'bob@myroom.example.net'},"
    "               {'id': 2, 'name': 'Cy', 'im': 'cy@example.net'}]},"
    " {'user': 'bob@example.net', 'password': 'q', 'myRoom': {'jid': 'bob@myroom.example.net'}}]}");

// A link as the My Room invitation writes it.
QString link(
    const QString& call, const QString& chat, const QString& webcollab = QString(), const QString& jid = QString())
{
    // Goes through the writer the invitation uses, so the tests also prove that writer and reader
    // agree. The result is "zarn:" followed by Base64, which is why mid(5) elsewhere leaves the
    // bare payload.
    return Utils::MyRoomHelper::invitationLink(call, chat, webcollab, jid);
}

// A link of any text, for what the writer never makes.
QString rawLink(const QByteArray& text)
{
    // The bytes are encoded as they stand, so a test can put invalid UTF-8, stray quotes or
    // control characters into the payload.
    return QStringLiteral("zarn:") + QString::fromLatin1(text.toBase64());
}

} // namespace

// Every test starts with a fresh service and a session signed in as User. The handlers are mostly
// locals of the test functions, so they are gone before cleanup() drops the session they were
// given.
class TestZarnUrlHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linksAreReadStrictly_data();
    void linksAreReadStrictly();
    void decodingSkipsCharactersOutsideTheAlphabet();
    void roomOwnerFromTheRoomAddress_data();
    void roomOwnerFromTheRoomAddress();
    void joinRequestReachesTheService_data();
    void joinRequestReachesTheService();
    void malformedLinkStartsNothing();
    void ownerLinkUsesTheContactListsRoom();
    void waitsForTheChatSubSession();
    void ownRoomWaitsUntilItIsReady();
    void linkFromOutsideAsksFirst_data();
    void linkFromOutsideAsksFirst();
    void questionGoesWithItsHandler();
    void timeoutNamesTheRoom_data();
    void timeoutNamesTheRoom();

private:
    SimSession m_Sim;
};

void TestZarnUrlHandler::init()
{
    // The accounts have to be in the service before one of them can sign in.
    m_Sim.load(Fixture);
    m_Sim.signIn(User, QStringLiteral("p"));
}

void TestZarnUrlHandler::cleanup()
{
    m_Sim.reset();
}

// Each row gives a link, the problem parse() must report and the four values it must leave. The
// problem travels as an int, so the enum needs no meta-type registration.
void TestZarnUrlHandler::linksAreReadStrictly_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QStringList>("values"); // call, chat, webcollab, jid

    QTest::newRow("all four") << link("+1 555 0100", "bob@myroom.example.net", "https://w.example/1", "bob@example.net")
                              << int(ZarnLink::None)
                              << QStringList {
                                     "+1 555 0100", "bob@myroom.example.net", "https://w.example/1", "bob@example.net"};
    QTest::newRow("chat only") << link({}, "bob@myroom.example.net") << int(ZarnLink::None)
                               << QStringList {"", "bob@myroom.example.net", "", ""};
    // Five characters are cut off, the length of "zarn:". A payload without any scheme is still
    // accepted.
    QTest::newRow("bare Base64") << link({}, "r@myroom.example.net").mid(5) << int(ZarnLink::None)
                                 << QStringList {"", "r@myroom.example.net", "", ""};
    // The scheme is compared without regard to case; the attribute names further down are not.
    QTest::newRow("scheme in capitals") << "ZARN:" + link("1", "r@myroom.example.net").mid(5) << int(ZarnLink::None)
                                        << QStringList {"1", "r@myroom.example.net", "", ""};
    // Attributes may come in any order, while the expected list keeps its own: call "7" first and
    // jid last, although the link has them the other way round.
    QTest::newRow("attributes in another order") << rawLink("jid=\"o@example.net\";call=\"7\"") << int(ZarnLink::None)
                                                 << QStringList {"7", "", "", "o@example.net"};
    // A semicolon separates attributes only after a closing quote. Splitting the text at each
    // semicolon would cut this value after "example.net".
    QTest::newRow("a semicolon inside a value")
        << rawLink("call=\"sip:7@example.net;user=phone\"") << int(ZarnLink::None)
        << QStringList {"sip:7@example.net;user=phone", "", "", ""};
    // An empty payload is no error; it gives four empty values.
    QTest::newRow("no attributes") << QStringLiteral("zarn:") << int(ZarnLink::None) << QStringList {"", "", "", ""};
    QTest::newRow("accented, as the invitation writes it")
        << link(
               {}, QString::fromUtf8("r\u00e9union@myroom.example.net"), {}, QString::fromUtf8("jos\u00e9@example.net"))
        << int(ZarnLink::None)
        << QStringList {"", QString::fromUtf8("r\u00e9union@myroom.example.net"), "",
               QString::fromUtf8("jos\u00e9@example.net")};
    // The bytes c3 a9 are one character in UTF-8, so the value is five characters long before the
    // at sign, not six with two wrong ones.
    QTest::newRow("accented in UTF-8") << rawLink("chat=\"r\xc3\xa9union@x\"") << int(ZarnLink::None)
                                       << QStringList {"", QString::fromUtf8("r\u00e9union@x"), "", ""};
    // The byte ff cannot occur in UTF-8, so the text is read as Latin-1, where it is U+00FF.
    QTest::newRow("not UTF-8, read as Latin-1") << rawLink("chat=\"a\xff@x\"") << int(ZarnLink::None)
                                                << QStringList {"", QString::fromUtf8("a\u00ff@x"), "", ""};

    // Whatever the problem, a refused link leaves all four values empty, even when some of its
    // attributes were well formed.
    const QStringList none {"", "", "", ""};
    // The quote after 1 is followed by neither a semicolon nor the end, so it counts as part of
    // the value. The well-formed chat attribute behind it does not save the link.
    QTest::newRow("quote inside a value")
        << rawLink("call=\"1\"2\";chat=\"r@myroom.example.net\"") << int(ZarnLink::QuoteInValue) << none;
    QTest::newRow("quote doubled") << rawLink("chat=\"r@myroom.example.net\"\"") << int(ZarnLink::QuoteInValue) << none;
    // A space stands where the semicolon belongs. Were the value to end at the first quote
    // regardless, the second attribute would slip in as a room to join.
    QTest::newRow("quote smuggling another attribute")
        << rawLink("call=\"1\" chat=\"evil@rooms.example.net\"") << int(ZarnLink::QuoteInValue) << none;
    QTest::newRow("no closing quote") << rawLink("chat=\"r@myroom.example.net") << int(ZarnLink::Malformed) << none;
    QTest::newRow("no quotes") << rawLink("chat=r@myroom.example.net") << int(ZarnLink::Malformed) << none;
    QTest::newRow("no value at all") << rawLink("chat") << int(ZarnLink::Malformed) << none;
    // A semicolon promises another attribute, so one at the very end makes the link malformed.
    QTest::newRow("trailing separator") << rawLink("chat=\"r@x\";") << int(ZarnLink::Malformed) << none;
    QTest::newRow("unknown attribute") << rawLink("room=\"r@x\"") << int(ZarnLink::UnknownAttribute) << none;
    QTest::newRow("name in capitals") << rawLink("CHAT=\"r@x\"") << int(ZarnLink::UnknownAttribute) << none;
    // Neither a@x nor b@x wins; taking the first or the last would let two readers of the same
    // link see different rooms.
    QTest::newRow("repeated attribute") << rawLink("chat=\"a@x\";chat=\"b@x\"") << int(ZarnLink::RepeatedAttribute)
                                        << none;
    QTest::newRow("control character") << rawLink("chat=\"a@x\nb\"") << int(ZarnLink::BadCharacter) << none;
    // The byte 85 alone is not UTF-8 either. Read as Latin-1 it becomes the control character
    // U+0085, so the character check has to come after the fallback to Latin-1.
    QTest::newRow("not UTF-8, a Latin-1 control character")
        << rawLink("chat=\"a\x85@x\"") << int(ZarnLink::BadCharacter) << none;
    QTest::newRow("web address") << QStringLiteral("https://example.net/join") << int(ZarnLink::OtherScheme) << none;
    QTest::newRow("mail address") << QStringLiteral("mailto:a@example.net") << int(ZarnLink::OtherScheme) << none;
    // The payload is a valid room link, but the scheme alone is enough to refuse it.
    QTest::newRow("other scheme with a zarn payload")
        << "callto:" + link({}, "r@myroom.example.net").mid(5) << int(ZarnLink::OtherScheme) << none;
}

void TestZarnUrlHandler::linksAreReadStrictly()
{
    QFETCH(QString, payload);
    QFETCH(int, problem);
    QFETCH(QStringList, values);

    ZarnLink read;
    // An old value is put in first, so the comparison below also proves that parse() resets its
    // output: a refused link must not leave the room of an earlier one behind.
    read.chat = QStringLiteral("left over");
    QCOMPARE(int(ZarnLink::parse(payload, &read)), problem);
    QCOMPARE((QStringList {read.call, read.chat, read.webcollab, read.jid}), values);
}

void TestZarnUrlHandler::decodingSkipsCharactersOutsideTheAlphabet()
{
    const QString clean = link("1", "r@myroom.example.net");
    QString noisy = clean.mid(5);
    // A line break and a space land inside the Base64 text, as when a mail program wraps a link.
    // Both have to be skipped without shifting the characters after them.
    noisy.insert(4, QStringLiteral("\r\n"));
    noisy.insert(10, QStringLiteral(" "));
    ZarnLink read;
    // Surplus padding at the end is tolerated along with the noise.
    QCOMPARE(int(ZarnLink::parse("zarn:" + noisy + "==", &read)), int(ZarnLink::None));
    QCOMPARE(read.chat, QStringLiteral("r@myroom.example.net"));
    // One argument has no scheme and the other has it; decode() takes both and returns the same
    // text.
    QCOMPARE(ZarnLink::decode(noisy), ZarnLink::decode(clean));
    QCOMPARE(ZarnLink::attribute("call", ZarnLink::decode(clean)), QStringLiteral("1"));
    // The link was written with an empty jid, and asking for it gives an empty string rather than
    // an error.
    QCOMPARE(ZarnLink::attribute("jid", ZarnLink::decode(clean)), QString());
    // Reading stops at a zero byte.
    QCOMPARE(ZarnLink::decode(rawLink(QByteArray("call=\"1\"\0chat=\"x\"", 18))), QStringLiteral("call=\"1\""));
}

void TestZarnUrlHandler::roomOwnerFromTheRoomAddress_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("owner");
    QTest::newRow("My Room") << "bob@myroom.example.net"
                             << "bob@example.net";
    // The label is matched without regard to case, and the rest of the address comes out as it
    // was.
    QTest::newRow("label in capitals") << "bob@MyRoom.example.net"
                                       << "bob@example.net";
    QTest::newRow("ordinary room") << "team@rooms.example.net" << QString();
    QTest::newRow("no local part") << "@myroom.example.net" << QString();
    QTest::newRow("no domain after the label") << "bob@myroom." << QString();
    QTest::newRow("no at sign") << "myroom.example.net" << QString();
}

void TestZarnUrlHandler::roomOwnerFromTheRoomAddress()
{
    QFETCH(QString, room);
    QFETCH(QString, owner);
    QCOMPARE(ZarnUrlHandler::roomOwner(room), owner);
}

void TestZarnUrlHandler::joinRequestReachesTheService_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("calls");

    QTest::newRow("room with a call") << "+1 555 0100" << 1;
    // An empty number still joins the room; it only leaves out the call.
    QTest::newRow("room without a call") << QString() << 0;
}

void TestZarnUrlHandler::joinRequestReachesTheService()
{
    QFETCH(QString, call);
    QFETCH(int, calls);

    // No second argument is given, so the link does not count as coming from outside and no
    // question stands between it and the join.
    ZarnUrlHandler handler(link(call, BobRoom, "https://w.example/1"));
    // The spy has to be in place before initialize(), which emits the signal before it returns.
    QSignalSpy asked(&handler, &ZarnUrlHandler::createMyRoomSession);
    handler.initialize(m_Sim.session.get());
    // Both sub-sessions are connected: the request goes at once, exactly once.
    QCOMPARE(asked.size(), 1);
    // The signal carries the number, the room and the web collaboration address, in this order.
    QCOMPARE(asked.first(), (QVariantList {call, BobRoom, "https://w.example/1"}));
    QVERIFY(!handler.isWaiting());

    // The signal came at once, but the request needs the event loop to reach the service, hence
    // the wait. That the session acts on the signal is what this part proves.
    QTRY_COMPARE(m_Sim.service->requests(Request::JoinRoom).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::JoinRoom).first().payload.value("jid").toString(), BobRoom);
    QTRY_COMPARE(m_Sim.service->requests(Request::StartCall).size(), calls);
    if (calls) {
        const Request placed = m_Sim.service->requests(Request::StartCall).first();
        QCOMPARE(placed.payload.value("addresses").toStringList(), QStringList {call});
    }
}

void TestZarnUrlHandler::malformedLinkStartsNothing()
{
    // One bad quote in the call spoils the whole link: the chat attribute names a room that exists
    // and could be joined, yet must not be.
    ZarnUrlHandler handler(rawLink("call=\"1\"2\";chat=\"bob@myroom.example.net\""));
    QSignalSpy asked(&handler, &ZarnUrlHandler::createMyRoomSession);
    handler.initialize(m_Sim.session.get());
    QVERIFY(handler.chat().isEmpty());
    QVERIFY(!handler.isWaiting());
    QCOMPARE(asked.size(), 0);

    // Missing attributes: a call without a room neither asks nor waits.
    ZarnUrlHandler callOnly(link("+1 555 0100", {}));
    QSignalSpy callOnlyAsked(&callOnly, &ZarnUrlHandler::createMyRoomSession);
    callOnly.initialize(m_Sim.session.get());
    QVERIFY(!callOnly.isWaiting());
    QCOMPARE(callOnlyAsked.size(), 0);

    // Without a session nothing is read.
    ZarnUrlHandler early(link({}, BobRoom));
    early.initialize(nullptr);
    QVERIFY(early.chat().isEmpty());
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(50);
    // This one check covers all three handlers above, since they share the service.
    QVERIFY(m_Sim.service->requests(Request::JoinRoom).isEmpty());
}

void TestZarnUrlHandler::ownerLinkUsesTheContactListsRoom()
{
    // The chat attribute is ignored when the link names the owner.
    ZarnUrlHandler handler(link({}, "evil@rooms.example.net", {}, "bob@example.net"));
    QSignalSpy asked(&handler, &ZarnUrlHandler::createMyRoomSession);
    handler.initialize(m_Sim.session.get());
    QCOMPARE(handler.chat(), BobRoom);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().at(1).toString(), BobRoom);

    // An owner without a known room: nothing is joined, nothing waits.
    ZarnUrlHandler unknown(link({}, "evil@rooms.example.net", {}, "cy@example.net"));
    // Cy is in the list but has no room there. The handler must not fall back to the chat
    // attribute in that case.
    QSignalSpy unknownAsked(&unknown, &ZarnUrlHandler::createMyRoomSession);
    unknown.initialize(m_Sim.session.get());
    QVERIFY(unknown.chat().isEmpty());
    QVERIFY(!unknown.isWaiting());
    QCOMPARE(unknownAsked.size(), 0);
}

void TestZarnUrlHandler::waitsForTheChatSubSession()
{
    QVERIFY(m_Sim.service->sessions().setSubSessionUp(User, SubSession::XMPP, false));
    SubSession* xmpp = m_Sim.session->getSubSession(SubSession::XMPP);
    // The service changes first and the session learns of it later. Without this wait the handler
    // could still find the sub-session connected and ask at once.
    QTRY_VERIFY(xmpp->getState() != SubSession::Connected);

    ZarnUrlHandler handler(link({}, BobRoom));
    QSignalSpy asked(&handler, &ZarnUrlHandler::createMyRoomSession);
    handler.initialize(m_Sim.session.get());
    // The link is kept, not refused: the handler remembers it until the sub-session is back.
    QVERIFY(handler.isWaiting());
    QCOMPARE(asked.size(), 0);

    QVERIFY(m_Sim.service->sessions().setSubSessionUp(User, SubSession::XMPP, true));
    // Nothing calls the handler here; it has to notice the reconnection by itself and then ask
    // once.
    QTRY_COMPARE(asked.size(), 1);
    QVERIFY(!handler.isWaiting());
    QTRY_COMPARE(m_Sim.service->requests(Request::JoinRoom).size(), 1);

    // Once asked, later changes of the sub-session do not ask again.
    QVERIFY(m_Sim.service->sessions().setSubSessionUp(User, SubSession::XMPP, false));
    QVERIFY(m_Sim.service->sessions().setSubSessionUp(User, SubSession::XMPP, true));
    QTRY_COMPARE(xmpp->getState(), SubSession::Connected);
    // The link was used up by the first request. Asking on each reconnection would pull the user
    // back into a room they may have left.
    QCOMPARE(asked.size(), 1);
}

// A link to the user's own room, read while the session opens: the room is joined only once the
// session says it can be used.
void TestZarnUrlHandler::ownRoomWaitsUntilItIsReady()
{
    // init() has signed in the wrong user for this test: the room belongs to Bob, and the handler
    // has to be there while his session is still opening.
    m_Sim.reset();
    m_Sim.load(Fixture);
    // Declared outside the callback that fills them, so handler and spy live on after it and can
    // see the room become ready.
    std::unique_ptr<ZarnUrlHandler> handler;
    std::unique_ptr<QSignalSpy> asked;
    // The three starting values are the opposite of what is expected. If the callback never runs,
    // or leaves early, the checks after it fail instead of passing by accident.
    bool readyAtFirst = true;
    int askedAtFirst = -1;
    bool waitingAtFirst = false;
    m_Sim.signIn(QStringLiteral("bob@example.net"), QStringLiteral("q"), [&](Vorn::Sessions::SessionManager& session) {
        handler = std::make_unique<ZarnUrlHandler>(link({}, BobRoom));
        asked = std::make_unique<QSignalSpy>(handler.get(), &ZarnUrlHandler::createMyRoomSession);
        // A failed QVERIFY returns from the lambda only, not from the test. The starting values
        // above then make the test fail.
        QVERIFY(session.myroomController());
        readyAtFirst = session.myroomController()->isReady();
        // Started on purpose before the room is ready, which is the state the handler has to wait
        // out.
        handler->initialize(&session);
        askedAtFirst = asked->size();
        waitingAtFirst = handler->isWaiting();
    });
    QVERIFY(handler && asked);
    QVERIFY(!readyAtFirst);
    QCOMPARE(askedAtFirst, 0);
    QVERIFY(waitingAtFirst);
    QTRY_VERIFY(m_Sim.session->myroomController()->isReady());
    // No wait is needed: the request has to go out with the change to ready, not some time after
    // it.
    QCOMPARE(asked->size(), 1);
    QCOMPARE(asked->first().at(1).toString(), BobRoom);
    QVERIFY(!handler->isWaiting());
    QTRY_COMPARE(m_Sim.service->requests(Request::JoinRoom).size(), 1);
}

void TestZarnUrlHandler::linkFromOutsideAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("joins");
    QTest::newRow("yes") << int(QDialogButtonBox::Yes) << 1;
    QTest::newRow("no") << int(QDialogButtonBox::No) << 0;
}

void TestZarnUrlHandler::linkFromOutsideAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(int, joins);

    // Stands ready before the handler is made, so that it catches the question as soon as
    // initialize() opens it.
    Dialogs::MessageWindowTestAnswer boxes;
    boxes.press(QDialogButtonBox::StandardButton(answer));
    ZarnUrlHandler handler(link("+1 555 0100", BobRoom), ZarnUrlHandler::Outside);
    QSignalSpy asked(&handler, &ZarnUrlHandler::createMyRoomSession);
    handler.initialize(m_Sim.session.get());
    // Nothing is asked of the service before the user answers.
    QCOMPARE(asked.size(), 0);
    // initialize() returns while the question is still open, so the answer has to be handled
    // later, from the event loop.
    QVERIFY(handler.question());
    QCOMPARE(boxes.shown().size(), 1);
    const Dialogs::MessageWindowTestAnswer::Shown& box = boxes.shown().first();
    QCOMPARE(box.title, QStringLiteral("Join Room"));
    // The room by its owner's name as the list has it, its address and the number it calls.
    QVERIFY2(box.text.contains(QStringLiteral("Bob Builder")), qPrintable(box.text));
    QVERIFY2(box.text.contains(BobRoom), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("+1 555 0100")), qPrintable(box.text));
    // Room and number come from the link, that is, from whoever wrote it. As plain text they
    // cannot pose as formatting or links in the message.
    QCOMPARE(box.textFormat, Qt::PlainText);

    QTRY_VERIFY(boxes.shown().first().answered);
    // The focus is on No in both rows, whichever button the test presses, so joining takes a
    // deliberate choice.
    QCOMPARE(box.focusButton, QDialogButtonBox::No);
    QCOMPARE(asked.size(), joins);
    if (joins) {
        QTRY_COMPARE(m_Sim.service->requests(Request::JoinRoom).size(), joins);
        QTRY_COMPARE(m_Sim.service->requests(Request::StartCall).size(), joins);
    } else {
        // Nothing is to come: only a short wait can show it.
        QTest::qWait(50);
    }
    // Counted again after either branch: the first wait ends at the expected number, and the exact
    // comparison catches a request too many.
    QCOMPARE(m_Sim.service->requests(Request::JoinRoom).size(), joins);
    QCOMPARE(m_Sim.service->requests(Request::StartCall).size(), joins);
}

void TestZarnUrlHandler::questionGoesWithItsHandler()
{
    Dialogs::MessageWindowTestAnswer boxes;
    // Held by pointer so that the test can destroy it in the middle. No button was set to be
    // pressed, so the question stays open until then.
    auto handler = std::make_unique<ZarnUrlHandler>(link({}, BobRoom), ZarnUrlHandler::Outside);
    handler->initialize(m_Sim.session.get());
    // Watches the window without owning it and turns null when the window is destroyed.
    QPointer<Dialogs::MessageWindow> question(handler->question());
    QVERIFY(question);
    // A later link or the session's end replaces the handler: its question closes unanswered.
    handler.reset();
    QTRY_VERIFY(!question);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(50);
    QVERIFY(m_Sim.service->requests(Request::JoinRoom).isEmpty());
}

void TestZarnUrlHandler::timeoutNamesTheRoom_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("named");
    QTest::newRow("known owner") << BobRoom << "Bob Builder";
    QTest::newRow("unknown owner") << "dee@myroom.example.net"
                                   << "dee@example.net";
    QTest::newRow("room without owner") << "team@rooms.example.net"
                                        << "team@rooms.example.net";
}

void TestZarnUrlHandler::timeoutNamesTheRoom()
{
    QFETCH(QString, room);
    QFETCH(QString, named);

    // With the chat sub-session down the handler has to wait, and only a waiting handler has
    // something to give up.
    QVERIFY(m_Sim.service->sessions().setSubSessionUp(User, SubSession::XMPP, false));
    QTRY_VERIFY(m_Sim.session->getSubSession(SubSession::XMPP)->getState() != SubSession::Connected);
    ZarnUrlHandler handler(link({}, room));
    QSignalSpy asked(&handler, &ZarnUrlHandler::createMyRoomSession);
    handler.initialize(m_Sim.session.get());
    QVERIFY(handler.isWaiting());

    Dialogs::MessageWindowTestAnswer boxes;
    boxes.press(QDialogButtonBox::Ok);
    // Called by hand, so the test does not have to sit through the real waiting time.
    handler.onTimeout();
    QVERIFY(!handler.isWaiting());
    QTRY_COMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("Failed to Join Room"));
    // The name is enclosed in U+2068 and U+2069, the Unicode marks that isolate a piece of text. A
    // right-to-left name then cannot change the order of the words around it.
    QCOMPARE(boxes.shown().first().text,
        QStringLiteral("Failed to join %1's room due to network connection issues. Please try again after the "
                       "connection is restored")
            .arg(QChar(0x2068) + named + QChar(0x2069)));
    QTRY_VERIFY(boxes.shown().first().answered);

    // The link is dropped: the sub-session coming back asks for nothing.
    QVERIFY(m_Sim.service->sessions().setSubSessionUp(User, SubSession::XMPP, true));
    QTRY_COMPARE(m_Sim.session->getSubSession(SubSession::XMPP)->getState(), SubSession::Connected);
    // Checked only after the sub-session is connected again, the very moment at which a handler
    // still waiting would have asked.
    QCOMPARE(asked.size(), 0);
}

QTEST_MAIN(TestZarnUrlHandler)
#include "tst_zarn_url_handler.moc"
