// The My Room invitation as others receive it: the room-join link inside it, its sections and their
// HTML and plain-text forms over the provider configuration, the short info text, and what copying
// puts on the clipboard without a session.
#include "Utils/rooms/my_room_helper.h"
#include "support/log_capture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/my_room/controller.h"
#include "vorn/my_room/guest_handler.h"
#include "vorn/sim/service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

#include <memory>

using Key = Vorn::Contacts::Properties;
using Utils::MyRoomHelper;

namespace {

using Properties = QMap<int, QString>;
// Provider configuration values by id.
using ConfigValues = QMap<int, QString>;

// The attribute text a room-join link carries.
QByteArray decoded(const QString& link)
{
    // The scheme takes five characters and the rest is Base64. Anything without the scheme becomes
    // "?", which matches no expected attribute text, so a malformed link fails the comparison.
    return link.startsWith(QLatin1String("zarn:")) ? QByteArray::fromBase64(link.mid(5).toLatin1()) : QByteArray("?");
}

} // namespace

// The functions that compose text and links take the contact and the configuration as arguments,
// so most tests need no session: own() builds the contact and SimFixtures::config() the provider's
// values. Only the last test signs in, because a guest link has to be requested from the service.
class TestMyRoomHelper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void invitationLink_data();
    void invitationLink();
    void linkAttributesFollowTheConfiguration_data();
    void linkAttributesFollowTheConfiguration();
    void plainInvitation_data();
    void plainInvitation();
    void htmlInvitationEscapesAndLinks();
    void infoText_data();
    void infoText();
    void awkwardPropertiesStayText_data();
    void awkwardPropertiesStayText();
    void copyingWithoutASessionCopiesPlainTextOnly();
    void mailIsEncoded();
    void repeatedClicksWhileTheLinkIsPreparedActOnce();

private:
    // The user's own contact with these My Room properties.
    Vorn::Contacts::IContact* own(const Properties& properties);

    // Declared before the contact, so it is destroyed after the contact it created, as cleanup()
    // also does it.
    std::unique_ptr<Vorn::Contacts::Contacts> m_Contacts;
    std::unique_ptr<Vorn::Contacts::IContact> m_Own;
};

void TestMyRoomHelper::init()
{
    // The expected texts say "Zarn Users" and "room in Zarn". Without a fixed name Qt would fall
    // back to that of the test's executable.
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    m_Contacts = std::make_unique<Vorn::Contacts::Contacts>();
}

void TestMyRoomHelper::cleanup()
{
    m_Own.reset();
    m_Contacts.reset();
}

// Replaces the contact of an earlier call, so a pointer from that call is no longer valid. The
// result stays owned by m_Own.
Vorn::Contacts::IContact* TestMyRoomHelper::own(const Properties& properties)
{
    m_Own.reset(m_Contacts->createContact(-1));
    m_Own->setTemporary(true);
    // The angle brackets are deliberate test data: they must appear unchanged in plain text and as
    // &lt; and &gt; in HTML.
    m_Own->setPropertyValue(Key::DisplayName, QStringLiteral("Ann <Example>"));
    m_Own->setJid(QStringLiteral("ann@example.org"));
    // Applied after the defaults, so a row can replace the display name by giving its own.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        m_Own->setPropertyValue(it.key(), it.value());
    return m_Own.get();
}

void TestMyRoomHelper::invitationLink_data()
{
    // The values are in the order of the parameters: call, chat, web collaboration, jid.
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("attributes");
    // Each value is quoted and the attributes are joined by semicolons, so the semicolon and #
    // inside the call value do not end it.
    QTest::newRow("all four") << QStringList {"sip:1@h;7#", "r@c", "https://w", "a@b"}
                              << QByteArray("call=\"sip:1@h;7#\";chat=\"r@c\";webcollab=\"https://w\";jid=\"a@b\"");
    // An empty value leaves out its whole attribute, with no empty pair of quotes and no stray
    // semicolon.
    QTest::newRow("web collaboration alone")
        << QStringList {"", "", "https://w?x=1", ""} << QByteArray("webcollab=\"https://w?x=1\"");
    // The reader ends a value at its first double quote: such a value is left out.
    QTest::newRow("a value with a double quote")
        << QStringList {"", "r@c", "https://w?x=\"1\"", ""} << QByteArray("chat=\"r@c\"");
    QTest::newRow("chat and jid") << QStringList {"", "r@c", "", "a@b"} << QByteArray("chat=\"r@c\";jid=\"a@b\"");
    // The attribute text is Latin-1, where U+0101 has no place, so it is carried as a question
    // mark.
    QTest::newRow("outside Latin-1") << QStringList {"", "r\u0101@c", "", ""} << QByteArray("chat=\"r?@c\"");
}

void TestMyRoomHelper::invitationLink()
{
    QFETCH(QStringList, values);
    QFETCH(QByteArray, attributes);
    const QString link = MyRoomHelper::invitationLink(values.at(0), values.at(1), values.at(2), values.at(3));
    QCOMPARE(decoded(link), attributes);
    // A line break inside the Base64 text would cut the link in two wherever it is pasted.
    QVERIFY(!link.contains(QLatin1Char('\n')));
    // With nothing to carry, just the bare scheme is left.
    QCOMPARE(MyRoomHelper::invitationLink(QString(), QString(), QString(), QString()), QStringLiteral("zarn:"));
}

void TestMyRoomHelper::linkAttributesFollowTheConfiguration_data()
{
    QTest::addColumn<ConfigValues>("config");
    QTest::addColumn<Properties>("properties");
    QTest::addColumn<QStringList>("expected");

    // All properties are filled in, so whatever is missing from an expected list was left out
    // because of the configuration.
    const Properties room {{Key::MyRoomDialInNumber, "+1 (555) 0100"}, {Key::MyRoomConferenceId, "4711"},
        {Key::MyRoomSecurityPin, "1234"}, {Key::MyRoomChatAddress, "ann@myroom"},
        {Key::MyRoomWebCollaboration, "https://meet"}};
    const ConfigValues all {{85, "true"}, {129, "true"}, {131, "im"}, {295, "true"}};
    // The number loses its spaces and brackets but keeps the plus: "+1 (555) 0100" becomes
    // +15550100. The domain of the own jid follows, then a semicolon and the id and the PIN, each
    // ended by #.
    QTest::newRow("everything") << all << room
                                << QStringList {"sip:+15550100@example.org;4711#1234#", "ann@myroom", "https://meet",
                                       "ann@example.org"};
    // Without value 85 there is no call attribute, and without 295 no web collaboration, although
    // the room has both.
    QTest::newRow("no calls of our own") << ConfigValues {{129, "true"}, {131, "xmpp"}} << room
                                         << QStringList {"", "ann@myroom", "", "ann@example.org"};
    // Value 131 names the chat protocol: "im" and "xmpp" let chat and jid through, "sip" removes
    // both, even with 129 set.
    QTest::newRow("no chat protocol") << ConfigValues {{85, "true"}, {129, "true"}, {131, "sip"}} << room
                                      << QStringList {"sip:+15550100@example.org;4711#1234#", "", "", ""};
    // Value 296 overrides 295, so the address is dropped although web collaboration itself is on.
    QTest::newRow("several shares switch web collaboration off")
        << ConfigValues {{295, "true"}, {296, "true"}} << room << QStringList {"", "", "", ""};
    // The PIN moves up directly behind the semicolon, with no empty id before it. The jid is given
    // even though the room has no chat address.
    QTest::newRow("a PIN without an id") << all
                                         << Properties {{Key::MyRoomDialInNumber, "100"}, {Key::MyRoomSecurityPin, "9"}}
                                         << QStringList {"sip:100@example.org;9#", "", "", "ann@example.org"};
    // The conference number takes the place of the dial-in number when value 61 is set; with no id
    // or PIN nothing follows the domain.
    QTest::newRow("the bridge's number") << ConfigValues {{85, "true"}, {61, "true"}}
                                         << Properties {{Key::MyRoomConferenceNumber, "200"}}
                                         << QStringList {"sip:200@example.org", "", "", ""};
    QTest::newRow("the bridge's number needs the bridge")
        << ConfigValues {{85, "true"}} << Properties {{Key::MyRoomConferenceNumber, "200"}}
        << QStringList {"", "", "", ""};
}

void TestMyRoomHelper::linkAttributesFollowTheConfiguration()
{
    QFETCH(ConfigValues, config);
    QFETCH(Properties, properties);
    QFETCH(QStringList, expected);
    const auto configuration = SimFixtures::config(QStringLiteral("A"), config);
    const MyRoomHelper::LinkAttributes link = MyRoomHelper::linkAttributes(own(properties), configuration.get());
    // The extra parentheses are needed: the preprocessor would otherwise take the commas inside
    // the braces for separators between the macro's arguments.
    QCOMPARE((QStringList {link.call, link.chat, link.webcollab, link.jid}), expected);
}

void TestMyRoomHelper::plainInvitation_data()
{
    QTest::addColumn<ConfigValues>("config");
    QTest::addColumn<Properties>("properties");
    QTest::addColumn<QString>("guest");
    QTest::addColumn<QString>("expected");

    // Shared start of the expected texts. The name stays unescaped here, since plain text has no
    // markup, and the lines end in \r\n.
    const QString main = QStringLiteral("You have been invited to join Ann <Example>'s Session.\r\nZarn Users:\r\n"
                                        "Join Ann <Example>'s room in Zarn.");
    // One attribute is enough for a link, and so for the main section, even without calls or chat.
    QTest::newRow("web collaboration only")
        << ConfigValues {{295, "true"}} << Properties {{Key::MyRoomWebCollaboration, "https://meet"}} << QString()
        << main + "\r\n\r\nOthers:\r\nCollaboration Session: https://meet";
    // Without calls of our own there is no link, and so no main section; the audio line stays.
    QTest::newRow("audio only, id ending in #")
        << ConfigValues {} << Properties {{Key::MyRoomDialInNumber, "100"}, {Key::MyRoomConferenceId, "47#"}}
        << QString() << "Audio Only: 100,47#";
    // An id that already ends in # or * gets no further #, while the PIN does: 47* and 12 give
    // 100,47*,12#. An id without such an ending, such as "4 & 5" further below, becomes "4 & 5#".
    QTest::newRow("id ending in *, and a PIN") << ConfigValues {}
                                               << Properties {{Key::MyRoomDialInNumber, "100"},
                                                      {Key::MyRoomConferenceId, "47*"}, {Key::MyRoomSecurityPin, "12"}}
                                               << QString() << "Audio Only: 100,47*,12#";
    // Sections are divided by an empty line, the guest link coming before the audio line. A number
    // without id and PIN stands alone, with no comma or # after it.
    QTest::newRow("with a guest link") << ConfigValues {{85, "true"}} << Properties {{Key::MyRoomDialInNumber, "100"}}
                                       << "https://guest/1"
                                       << main + "\r\n\r\nGuest Participants: https://guest/1\r\n\r\nAudio Only: 100";
    // With no section to show, the result is an empty string and not a lone heading.
    QTest::newRow("no room at all") << ConfigValues {} << Properties {} << QString() << QString();
}

void TestMyRoomHelper::plainInvitation()
{
    QFETCH(ConfigValues, config);
    QFETCH(Properties, properties);
    QFETCH(QString, guest);
    QFETCH(QString, expected);
    const auto configuration = SimFixtures::config(QStringLiteral("A"), config);
    const QString text = MyRoomHelper::composeInvitation(own(properties), configuration.get(), false, guest);
    QCOMPARE(text, expected);
    // The room-join link belongs to the HTML form alone; plain text names the room without it.
    QVERIFY(!text.contains(QStringLiteral("zarn:")));
    // A null contact is allowed and gives an empty invitation.
    QCOMPARE(MyRoomHelper::composeInvitation(nullptr, configuration.get(), false, guest), QString());
}

void TestMyRoomHelper::htmlInvitationEscapesAndLinks()
{
    const auto configuration = SimFixtures::config(QStringLiteral("A"), ConfigValues {{85, "true"}, {295, "true"}});
    // Values with an ampersand, a space and double quotes, which have to survive as visible text
    // and inside an href.
    const Properties room {{Key::MyRoomDialInNumber, "100"}, {Key::MyRoomConferenceId, "1 & 2"},
        {Key::MyRoomWebCollaboration, "https://meet/?a=1&b=\"2\""}};
    const QString html
        = MyRoomHelper::composeInvitation(own(room), configuration.get(), true, QStringLiteral("https://guest/<1>"));
    // The expected link is built from the raw values, not the escaped ones: escaping belongs to
    // the HTML around the link. Chat and jid are empty because the configuration does not switch
    // chat on.
    const QString link = MyRoomHelper::invitationLink(QStringLiteral("sip:100@example.org;1 & 2#"), QString(),
        QStringLiteral("https://meet/?a=1&b=\"2\""), QString());
    // Spaces in the audio line become &nbsp;, so the number and its codes are not broken across
    // lines, and "1 & 2" turns into 1&nbsp;&amp;&nbsp;2#.
    QCOMPARE(html,
        QStringLiteral("<b>You have been invited to join Ann &lt;Example&gt;'s Session.<br/>Zarn Users:</b><br/>"
                       "<a href=\"%1\">Join Ann &lt;Example&gt;'s room in Zarn.</a><br/><br/>"
                       "<b>Guest Participants: </b><a href=\"https://guest/&lt;1&gt;\">https://guest/&lt;1&gt;</a>"
                       "<br/><br/><b>Others:</b><br/>"
                       "<a href=\"https://meet/?a=1&amp;b=&quot;2&quot;\">Collaboration Session</a><br/><br/>"
                       "Audio&nbsp;Only:&nbsp;100,1&nbsp;&amp;&nbsp;2#")
            .arg(link));
}

void TestMyRoomHelper::infoText_data()
{
    QTest::addColumn<Properties>("properties");
    // In order: leave out a heading with nothing under it, leave out the moderator PIN, leave out
    // the heading altogether.
    QTest::addColumn<QList<bool>>("flags");
    QTest::addColumn<QString>("expected");

    const Properties room {{Key::MyRoomName, "Ann Room"}, {Key::MyRoomConferenceId, "4711"},
        {Key::MyRoomSecurityPin, "12"}, {Key::MyRoomModeratorPin, "99"}};
    // The moderator PIN is the last line and has no line break after it. The lines before it end
    // with one, so the text ends in a break whenever that PIN is missing.
    QTest::newRow("everything") << room << QList<bool> {false, false, false}
                                << "My Room\nAnn Room\nConference ID: 4711\nSecurity PIN: 12\nModerator PIN: 99";
    QTest::newRow("no moderator PIN") << room << QList<bool> {false, true, false}
                                      << "My Room\nAnn Room\nConference ID: 4711\nSecurity PIN: 12\n";
    QTest::newRow("no heading") << room << QList<bool> {false, false, true}
                                << "Ann Room\nConference ID: 4711\nSecurity PIN: 12\nModerator PIN: 99";
    QTest::newRow("name only") << Properties {{Key::MyRoomName, "R"}} << QList<bool> {false, false, false}
                               << "My Room\nR\n";
    // By default an empty room still gives the heading; the first flag in the next row is what
    // removes it.
    QTest::newRow("no room") << Properties {} << QList<bool> {false, false, false} << "My Room\n";
    QTest::newRow("no room, no empty heading") << Properties {} << QList<bool> {true, false, false} << QString();
    QTest::newRow("no room, no heading") << Properties {} << QList<bool> {false, false, true} << QString();
}

void TestMyRoomHelper::infoText()
{
    QFETCH(Properties, properties);
    QFETCH(QList<bool>, flags);
    QFETCH(QString, expected);
    QCOMPARE(MyRoomHelper::myRoomInfoText(own(properties), flags.at(0), flags.at(1), flags.at(2)), expected);
}

void TestMyRoomHelper::awkwardPropertiesStayText_data()
{
    QTest::addColumn<ConfigValues>("config");
    QTest::addColumn<Properties>("properties");
    QTest::addColumn<QString>("guest");
    QTest::addColumn<QByteArray>("linkAttributes");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("html");

    // One set of values in three forms. The link holds "4 & 5#1 2#" raw, the plain text puts a
    // comma between id and PIN, "4 & 5#,1 2#", and the HTML escapes the ampersand and turns the
    // spaces into &nbsp;.
    QTest::newRow("markup and ampersands")
        << ConfigValues {{85, "true"}, {295, "true"}}
        << Properties {{Key::DisplayName, "Zo\u00eb <i>&\"x\""}, {Key::MyRoomDialInNumber, "100"},
               {Key::MyRoomConferenceId, "4 & 5"}, {Key::MyRoomSecurityPin, "1 2"},
               {Key::MyRoomWebCollaboration, "https://w/?a=<1>&b=2"}}
        << QString() << QByteArray("call=\"sip:100@example.org;4 & 5#1 2#\";webcollab=\"https://w/?a=<1>&b=2\"")
        << QStringLiteral("You have been invited to join Zo\u00eb <i>&\"x\"'s Session.\r\nZarn Users:\r\n"
                          "Join Zo\u00eb <i>&\"x\"'s room in Zarn.\r\n\r\nOthers:\r\n"
                          "Collaboration Session: https://w/?a=<1>&b=2\r\n\r\nAudio Only: 100,4 & 5#,1 2#")
        << QStringLiteral(
               "<b>You have been invited to join Zo\u00eb &lt;i&gt;&amp;&quot;x&quot;'s Session.<br/>"
               "Zarn Users:</b><br/><a href=\"%1\">Join Zo\u00eb &lt;i&gt;&amp;&quot;x&quot;'s room in "
               "Zarn.</a><br/><br/><b>Others:</b><br/><a href=\"https://w/?a=&lt;1&gt;&amp;b=2\">"
               "Collaboration Session</a><br/><br/>Audio&nbsp;Only:&nbsp;100,4&nbsp;&amp;&nbsp;5#,1&nbsp;2#");
    // Such an address is shown as text, without an anchor around it, both for the guest link and
    // for web collaboration. The room-join link still carries it as a plain attribute value.
    QTest::newRow("script addresses are no links")
        << ConfigValues {{295, "true"}}
        << Properties {{Key::DisplayName, "Ann"}, {Key::MyRoomWebCollaboration, "javascript:alert(1)"}}
        << QStringLiteral("javascript:alert(2)") << QByteArray("webcollab=\"javascript:alert(1)\"")
        << QStringLiteral("You have been invited to join Ann's Session.\r\nZarn Users:\r\nJoin Ann's room in Zarn."
                          "\r\n\r\nGuest Participants: javascript:alert(2)\r\n\r\nOthers:\r\n"
                          "Collaboration Session: javascript:alert(1)")
        << QStringLiteral("<b>You have been invited to join Ann's Session.<br/>Zarn Users:</b><br/>"
                          "<a href=\"%1\">Join Ann's room in Zarn.</a><br/><br/><b>Guest Participants: </b>"
                          "javascript:alert(2)<br/><br/><b>Others:</b><br/>Collaboration Session: javascript:alert(1)");
    // The quote would end the chat value early, so that attribute is left out while the jid
    // remains. The direction mark in the name passes through both forms unchanged.
    QTest::newRow("a quote in the room address, a bidi override in the name")
        << ConfigValues {{129, "true"}, {131, "xmpp"}}
        << Properties {{Key::DisplayName, "\u202eAnn"}, {Key::MyRoomChatAddress, "room\"@c"}}
        << QStringLiteral("https://guest/?a=1&b=\"2\"") << QByteArray("jid=\"ann@example.org\"")
        << QStringLiteral("You have been invited to join \u202eAnn's Session.\r\nZarn Users:\r\n"
                          "Join \u202eAnn's room in Zarn.\r\n\r\nGuest Participants: https://guest/?a=1&b=\"2\"")
        << QStringLiteral(
               "<b>You have been invited to join \u202eAnn's Session.<br/>Zarn Users:</b><br/>"
               "<a href=\"%1\">Join \u202eAnn's room in Zarn.</a><br/><br/><b>Guest Participants: </b>"
               "<a href=\"https://guest/?a=1&amp;b=&quot;2&quot;\">https://guest/?a=1&amp;b=&quot;2&quot;</a>");
}

void TestMyRoomHelper::awkwardPropertiesStayText()
{
    QFETCH(ConfigValues, config);
    QFETCH(Properties, properties);
    QFETCH(QString, guest);
    QFETCH(QByteArray, linkAttributes);
    QFETCH(QString, plain);
    QFETCH(QString, html);
    const auto configuration = SimFixtures::config(QStringLiteral("A"), config);
    // Fetched once and reused: another call to own() would delete this contact.
    Vorn::Contacts::IContact* contact = own(properties);
    const MyRoomHelper::LinkAttributes attributes = MyRoomHelper::linkAttributes(contact, configuration.get());
    const QString link
        = MyRoomHelper::invitationLink(attributes.call, attributes.chat, attributes.webcollab, attributes.jid);
    QCOMPARE(decoded(link), linkAttributes);

    QCOMPARE(MyRoomHelper::composeInvitation(contact, configuration.get(), false, guest), plain);
    // The row has %1 where the link goes, because the link depends on the attributes computed
    // above.
    QCOMPARE(MyRoomHelper::composeInvitation(contact, configuration.get(), true, guest), html.arg(link));

    // The mail carries the plain text whole: nothing in it starts another query item or a fragment.
    const QUrl mail = MyRoomHelper::invitationMail(plain, QStringLiteral("Zarn: Join My Room"));
    QVERIFY(mail.isValid());
    QVERIFY(!mail.hasFragment());
    // The one ampersand separates body and subject; those in the text itself must be
    // percent-encoded. With "&b=2" left as it is, the count would be higher and the body cut
    // short.
    QCOMPARE(mail.toEncoded().count('&'), 1);
    QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), plain);
}

void TestMyRoomHelper::copyingWithoutASessionCopiesPlainTextOnly()
{
    // Known content first: if copying did nothing, "before" would still be there and the
    // comparison with an empty text would fail.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // No session means no contact to invite to, so the invitation is empty.
    MyRoomHelper helper(nullptr, nullptr);
    helper.copyInvitation();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    // An empty rich flavour would win over the text in the program the user pastes into.
    QVERIFY(!copied->hasHtml());
    QVERIFY(copied->hasText());
    QCOMPARE(copied->text(), QString());

    MyRoomHelper::setClipboard(QStringLiteral("plain"), QStringLiteral("<b>rich</b>"));
    // Asked for again, because the clipboard replaced its data and the pointer from before may no
    // longer be used.
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), QStringLiteral("plain"));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->html(), QStringLiteral("<b>rich</b>"));
}

void TestMyRoomHelper::mailIsEncoded()
{
    // Holds the characters that have a meaning in a URL: & and = could start another item, # a
    // fragment, and % an escape.
    const QString body = QStringLiteral("Join: https://w/?a=1&subject=x#top\r\nPIN 12#, 100%");
    const QUrl mail = MyRoomHelper::invitationMail(body, QStringLiteral("Zarn: Join My Room"));
    QVERIFY(mail.isValid());
    QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
    QVERIFY(!mail.hasFragment());
    const QUrlQuery query(mail);
    // Exactly two items, the body first. The "subject=x" inside the body must not turn up as an
    // item of its own. The outer parentheses keep the commas from splitting the macro's arguments.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded),
        (QList<QPair<QString, QString>> {{"body", body}, {"subject", "Zarn: Join My Room"}}));
}

void TestMyRoomHelper::repeatedClicksWhileTheLinkIsPreparedActOnce()
{
    SimSession sim;
    // The room allows guests, so an invitation needs a guest link from the service before it can
    // be composed. The PIN 98765 is distinctive enough to search for in the log at the end.
    sim.load(SimFixtures::oneAccount(
        SimFixtures::json("'myRoom': {'jid': 'x@myroom.example.net', 'name': 'X Room', 'dialIn': '+1 555 0100',"
                          " 'conferenceId': '4711', 'securityPin': '98765', 'guests': true}")));
    sim.signIn(QStringLiteral("x@example.net"), QStringLiteral("p"));
    QVERIFY(sim.session && sim.session->myroomController() && sim.session->guestHandler());
    // The room data arrives after the sign-in; clicks made before that would not test the waiting
    // for the link.
    QTRY_VERIFY(sim.session->myroomController()->isReady());
    LogCapture log;
    // Watching starts before the first click, so the answer cannot slip by.
    QSignalSpy generated(sim.session->guestHandler(), &Vorn::MyRoom::GuestHandler::invitationGenerated);

    MyRoomHelper helper(sim.session.get(), nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Three clicks of two kinds while the first request is still open. Copying and sending share
    // the same wait, so just the first one may ask the service.
    helper.copyInvitation();
    helper.copyInvitation();
    helper.sendInvitation();
    QVERIFY(generated.wait());
    // A second request would have reached the service before the first one's answer came back.
    QCOMPARE(sim.service->requests(Vorn::Backend::Request::GuestInvitation).size(), 1);
    // Both flavours are there once the answer has come, replacing "before": the guest address as
    // text and as an anchor.
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied->text().contains(QStringLiteral("Guest Participants: https://guest.")));
    QVERIFY(copied->html().contains(QStringLiteral("<a href=\"https://guest.")));

    // Answered: the next click asks again.
    helper.copyInvitation();
    QTRY_COMPARE(sim.service->requests(Vorn::Backend::Request::GuestInvitation).size(), 2);
    // Waits for the second answer too; otherwise the next click would still fall into the wait and
    // send nothing.
    QTRY_COMPARE(generated.count(), 2);

    // A refused request ends the wait too.
    sim.service->failNext(Vorn::Backend::Request::GuestInvitation,
        Vorn::Backend::RequestError {Vorn::Backend::RequestError::Refused, QStringLiteral("no")});
    // Set up before the click, because the refusal arrives as a signal of the controller and not
    // through invitationGenerated.
    QSignalSpy refused(sim.session->myroomController(), &Vorn::MyRoom::Controller::requestFailed);
    helper.copyInvitation();
    QTRY_COMPARE(sim.service->requests(Vorn::Backend::Request::GuestInvitation).size(), 3);
    // The refusal has to arrive before the next click. If it did not end the wait, that click
    // would be swallowed and the count would stay at 3 instead of reaching 4.
    QTRY_COMPARE(refused.count(), 1);
    helper.copyInvitation();
    QTRY_COMPARE(sim.service->requests(Vorn::Backend::Request::GuestInvitation).size(), 4);

    // The invitation carries the PINs; no log line does.
    for (const QString& line : log.messages())
        QVERIFY2(!line.contains(QStringLiteral("98765")), qPrintable(line));
    sim.reset();
}

// Supplies the application object that the clipboard needs. As the test class is declared in this
// .cpp file, its moc output is included below.
QTEST_MAIN(TestMyRoomHelper)
#include "tst_my_room_helper.moc"
