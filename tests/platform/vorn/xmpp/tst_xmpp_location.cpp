/*
 * Runs a private XMPP server and checks how a user's location travels through it. Accounts and
 * rosters are prepared once, before the server starts; the test then signs alice and bob in
 * through separate Service objects and publishes a place from alice. The same values are followed
 * through the answer to the request, alice's own change signal, bob's contact update and a later
 * sign-in of alice. A raw peer, mallory, also sends bob a forged location event, and finally alice
 * withdraws her location.
 */
#include "support/private_xmpp_server.h"
#include "support/xmpp_peer.h"
#include "vorn/xmpp/service.h"
#include "xmpp_signing.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QXmppElement.h>
#include <QtTest>

#include <memory>

using Vorn::Backend::Connection;
using Vorn::Backend::Request;
using Vorn::Contacts::ContactRecord;
using XmppTest::Signing;
using XmppTest::waitForSignal;

namespace {

const QString Password = QStringLiteral("where-secret");

QVariantMap location(const QString& manual, const QString& timeZone, const QString& city, const QString& country)
{
    // The address is always put in, so that a published map without it shows it was dropped on the
    // way out.
    return {{QStringLiteral("ipAddress"), QStringLiteral("192.0.2.7")}, {QStringLiteral("manualLocation"), manual},
        {QStringLiteral("timeZone"), timeZone}, {QStringLiteral("city"), city}, {QStringLiteral("country"), country}};
}

} // namespace

// Locations over personal eventing through the back end: each user signs in on a service of their
// own, as two programs would.
class TestXmppLocation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void locationIsPublishedToContactsAndKeptByTheServer();

private:
    std::unique_ptr<Signing> signIn(Vorn::Xmpp::Service& service, const QString& user);

    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    // Must stay below m_OwnServer: members are initialised in declaration order, and this
    // reference is bound by dereferencing that pointer.
    PrivateXmppServer& m_Server = *m_OwnServer;
};

// Alice and bob are written into each other's rosters, mallory into neither, which the forged
// event relies on. QVERIFY2 returns at the first failure; QtTest then skips the test but still
// runs cleanupTestCase().
void TestXmppLocation::initTestCase()
{
    QString error;
    for (const QString& user : {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("mallory")})
        QVERIFY2(m_Server.createAccount(user, Password, &error), qPrintable(error));
    QVERIFY2(
        m_Server.writeRoster(QStringLiteral("alice"), {{m_Server.jid(QStringLiteral("bob")), QString(), {}}}, &error),
        qPrintable(error));
    QVERIFY2(
        m_Server.writeRoster(QStringLiteral("bob"), {{m_Server.jid(QStringLiteral("alice")), QString(), {}}}, &error),
        qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Server.trustCaCertificate();
}

void TestXmppLocation::cleanupTestCase()
{
    m_Server.distrustCaCertificate();
}

void TestXmppLocation::cleanup()
{
    m_Server.printLogIfFailed();
}

// QVERIFY cannot be used here, as it returns without a value. A failed sign-in therefore only
// warns and still yields an object, so the caller has to check signedIn.
std::unique_ptr<Signing> TestXmppLocation::signIn(Vorn::Xmpp::Service& service, const QString& user)
{
    auto signing = std::make_unique<Signing>(service, XmppTest::loginAddress(m_Server));
    if (!signing->signIn(m_Server.jid(user), Password) || signing->signedIn.isEmpty())
        qWarning("%s did not sign in: %d", qPrintable(user), signing->failure());
    return signing;
}

void TestXmppLocation::locationIsPublishedToContactsAndKeptByTheServer()
{
    // Declared before the Signing objects made from them, and so destroyed after them.
    Vorn::Xmpp::Service aliceRun;
    Vorn::Xmpp::Service bobRun;
    auto alice = signIn(aliceRun, QStringLiteral("alice"));
    auto bob = signIn(bobRun, QStringLiteral("bob"));
    QVERIFY(!alice->signedIn.isEmpty() && !bob->signedIn.isEmpty());
    QVERIFY(alice->result().publishedLocation.isEmpty());
    // Bob's roster holds alice alone, so his first contact is hers.
    const int aliceId = bob->result().contacts.value(0).id;
    QVERIFY(aliceId > 0);
    // A spy records only what is emitted after its construction, so both exist before the request.
    QSignalSpy ownLocation(alice->connection.get(), &Connection::ownLocationChanged);
    QSignalSpy bobHears(bob->connection.get(), &Connection::contactUpdated);

    // The place goes out; the address it was found for does not.
    QVariant answer;
    // Starts at a value other than 0, so the comparison below passes only if ask() has written to
    // it.
    int error = -1;
    QVERIFY(alice->ask(Request::PublishLocation,
        {{QStringLiteral("location"),
            location(QStringLiteral("Home office"), QStringLiteral("+02:00"), QStringLiteral("Helsinki"),
                QStringLiteral("Finland"))}},
        &answer, &error));
    QCOMPARE(error, 0);
    // Map equality covers the keys too: a leftover ipAddress would fail each comparison with this.
    const QVariantMap published {{QStringLiteral("manualLocation"), QStringLiteral("Home office")},
        {QStringLiteral("timeZone"), QStringLiteral("+02:00")}, {QStringLiteral("city"), QStringLiteral("Helsinki")},
        {QStringLiteral("country"), QStringLiteral("Finland")}};
    QCOMPARE(answer.toMap(), published);
    // Nothing is waited for here: the signal must have come by the time ask() returned.
    QVERIFY(!ownLocation.isEmpty());
    QCOMPARE(ownLocation.first().first().toMap(), published);

    // Bob, a contact, hears where alice is.
    QVERIFY(waitForSignal(bobHears, [&](const QList<QVariant>& arguments) {
        const auto record = arguments.first().value<ContactRecord>();
        // The update may be about something else, hence the full condition. The manual text is
        // what shows as the location, not "Helsinki" or "Finland".
        return record.id == aliceId && record.location == QLatin1String("Home office") && record.locationDate.isValid();
    }));

    // An event that someone not in bob's roster makes up goes nowhere.
    XmppPeer mallory;
    QString failure;
    QVERIFY2(mallory.signIn(m_Server, QStringLiteral("mallory"), Password, &failure), qPrintable(failure));
    QDomDocument event;
    // The final true turns on namespace processing; without it the xmlns declarations would be
    // plain attributes.
    QVERIFY(event.setContent(QStringLiteral("<event xmlns='http://jabber.org/protocol/pubsub#event'><items "
                                            "node='http://jabber.org/protocol/geoloc'><item id='current'><geoloc "
                                            "xmlns='http://jabber.org/protocol/geoloc'><text>Elsewhere</text>"
                                            "</geoloc></item></items></event>"),
        true));
    QXmppMessage madeUp;
    madeUp.setTo(m_Server.jid(QStringLiteral("bob")));
    madeUp.setType(QXmppMessage::Headline);
    madeUp.setExtensions({QXmppElement(event.documentElement())});
    QVERIFY(mallory.client().sendPacket(madeUp));
    QVERIFY(mallory.sync());

    // The next run of alice's program finds the location on the server, without its address.
    alice.reset();
    // Not aliceRun again, so the location cannot come from what that object remembers.
    Vorn::Xmpp::Service nextRun;
    auto again = signIn(nextRun, QStringLiteral("alice"));
    QCOMPARE(again->publishedLocation(), published);
    // Where the server answered before the sign-in ended, the own record describes it too.
    if (again->ownLocation.isEmpty())
        QCOMPARE(again->result().own.location, QStringLiteral("Home office"));

    // No location: contacts hear it go.
    bobHears.clear();
    // An empty map withdraws the location; bob's record then carries an empty string.
    QVERIFY(again->ask(Request::PublishLocation, {{QStringLiteral("location"), QVariantMap()}}, &answer, &error));
    QCOMPARE(error, 0);
    QVERIFY(waitForSignal(bobHears, [&](const QList<QVariant>& arguments) {
        const auto record = arguments.first().value<ContactRecord>();
        return record.id == aliceId && record.location.isEmpty();
    }));
    // qAsConst keeps the loop from detaching the spy's list.
    for (const QList<QVariant>& arguments : qAsConst(bobHears))
        QVERIFY(arguments.first().value<ContactRecord>().location != QLatin1String("Elsewhere"));
}

QTEST_GUILESS_MAIN(TestXmppLocation)
#include "tst_xmpp_location.moc"
