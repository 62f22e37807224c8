// What a sign-in that never ends leaves for the next one: the messages it held, with their
// arrival, without a room's lines, within the account's bounds; the next sign-in takes them first,
// dated when they came, and does not take one the server sends again.
#include "vorn/xmpp/early_messages.h"
#include "vorn/xmpp/kept_messages.h"
#include "vorn/xmpp/message_times.h"

#include <QDomDocument>
#include <QXmppClient.h>
#include <QXmppMessage.h>
#include <QtTest>

using Vorn::Xmpp::EarlyMessages;
using Vorn::Xmpp::KeptMessages;
using Vorn::Xmpp::MessageTimes;
using Vorn::Xmpp::ReceivedMessage;

namespace {

QDomDocument message(const QString& id, const QString& body, const QString& extra = QString(),
    const QString& type = QStringLiteral("chat"))
{
    QDomDocument document;
    const QString idAttribute = id.isEmpty() ? QString() : QStringLiteral(" id='%1'").arg(id);
    const bool parsed = document.setContent(
        QStringLiteral("<message xmlns='jabber:client' from='bob@example.test/desk' to='ann@example.test/zarn' "
                       "type='%1'%2><body>%3</body>%4</message>")
            .arg(type, idAttribute, body, extra),
        true);
    Q_ASSERT(parsed);
    return document;
}

QStringList bodies(const QList<ReceivedMessage>& messages)
{
    QStringList found;
    for (const ReceivedMessage& message : messages)
        found << message.stanza.documentElement().firstChildElement(QStringLiteral("body")).text();
    return found;
}

QList<ReceivedMessage> numbered(int count, int bodySize = 1)
{
    QList<ReceivedMessage> messages;
    for (int i = 0; i < count; ++i) {
        messages << ReceivedMessage {message(QString::number(i), QString::number(i) + QString(bodySize - 1, 'x')),
            QDateTime::currentDateTimeUtc()};
    }
    return messages;
}

} // namespace

class TestEarlyMessages : public QObject
{
    Q_OBJECT
private slots:
    void unreleasedMessagesKeepTheirTime();
    void adoptedMessagesComeFirstAndOnce();
    void heldMessageIsDatedWhenItCame();
    void keptMessagesAreBounded_data();
    void keptMessagesAreBounded();
};

void TestEarlyMessages::unreleasedMessagesKeepTheirTime()
{
    EarlyMessages early;
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QVERIFY(early.handleStanza(message(QStringLiteral("a"), QStringLiteral("one")).documentElement()));
    QVERIFY(early.handleStanza(
        message(QStringLiteral("b"), QStringLiteral("room line"), QString(), QStringLiteral("groupchat"))
            .documentElement()));
    QVERIFY(early.handleStanza(message(QString(), QStringLiteral("two")).documentElement()));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QCOMPARE(early.count(), 3);
    // Not presences or IQs: the sign-in is made of them.
    QDomDocument presence;
    QVERIFY(presence.setContent(QStringLiteral("<presence from='bob@example.test/desk'/>")));
    QVERIFY(!early.handleStanza(presence.documentElement()));

    const QList<ReceivedMessage> unreleased = early.takeUnreleased();
    QCOMPARE(early.count(), 0);
    // The room sends its lines again at the next join.
    QCOMPARE(bodies(unreleased), (QStringList {QStringLiteral("one"), QStringLiteral("two")}));
    for (const ReceivedMessage& message : unreleased)
        QVERIFY(message.arrived >= before && message.arrived <= after);
    // Later messages are still held until someone takes them.
    QVERIFY(early.handleStanza(message(QStringLiteral("d"), QStringLiteral("late")).documentElement()));
    QCOMPARE(bodies(early.takeUnreleased()), QStringList {QStringLiteral("late")});
}

void TestEarlyMessages::adoptedMessagesComeFirstAndOnce()
{
    EarlyMessages first;
    QVERIFY(first.handleStanza(message(QStringLiteral("a"), QStringLiteral("one")).documentElement()));
    QVERIFY(first.handleStanza(message(QString(), QStringLiteral("two")).documentElement()));
    const QList<ReceivedMessage> kept = first.takeUnreleased();

    EarlyMessages next;
    QVERIFY(next.handleStanza(message(QStringLiteral("c"), QStringLiteral("three")).documentElement()));
    next.adopt(kept);
    QCOMPARE(next.count(), 3);
    // The server sends "one" again: it is not taken twice. Another message with another id, or the
    // same id from someone else, is taken.
    QVERIFY(next.handleStanza(message(QStringLiteral("a"), QStringLiteral("one")).documentElement()));
    QCOMPARE(next.count(), 3);
    QDomDocument otherSender = message(QStringLiteral("a"), QStringLiteral("four"));
    otherSender.documentElement().setAttribute(QStringLiteral("from"), QStringLiteral("cy@example.test/desk"));
    QVERIFY(next.handleStanza(otherSender.documentElement()));
    QVERIFY(next.handleStanza(message(QStringLiteral("e"), QStringLiteral("five")).documentElement()));

    // Failing too, it passes everything on in order, the adopted ones with their first arrival.
    const QList<ReceivedMessage> again = next.takeUnreleased();
    QCOMPARE(bodies(again),
        (QStringList {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"),
            QStringLiteral("five")}));
    QCOMPARE(again.first().arrived, kept.first().arrived);
    QCOMPARE(again.at(1).arrived, kept.at(1).arrived);

    // Once released, nothing more is held.
    next.adopt(again);
    next.release();
    QVERIFY(!next.isHolding());
    QCOMPARE(next.count(), 0);
    QVERIFY(!next.handleStanza(message(QStringLiteral("f"), QStringLiteral("six")).documentElement()));
    QVERIFY(next.takeUnreleased().isEmpty());
}

// A message held earlier is dated when it came; the next one read, when it is read.
void TestEarlyMessages::heldMessageIsDatedWhenItCame()
{
    QXmppClient client;
    MessageTimes& times = MessageTimes::of(client);
    const QDateTime came = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 600, Qt::UTC);
    const auto read = [&times](const QDomDocument& stanza) {
        times.handleStanza(stanza.documentElement());
        QXmppMessage message;
        message.parse(stanza.documentElement());
        return times.sentAt(message);
    };
    times.nextCameAt(came);
    QCOMPARE(read(message(QStringLiteral("a"), QStringLiteral("held"))), came);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVERIFY(read(message(QStringLiteral("b"), QStringLiteral("live"))) >= now);
    // A sender's own stamp counts only near when the message came.
    const QString stamped = QStringLiteral("<delay xmlns='urn:xmpp:delay' stamp='%1'/>");
    times.nextCameAt(came);
    QCOMPARE(read(message(
                 QStringLiteral("c"), QStringLiteral("stamped"), stamped.arg(came.addSecs(-30).toString(Qt::ISODate)))),
        came.addSecs(-30));
    times.nextCameAt(came);
    QCOMPARE(read(message(QStringLiteral("d"), QStringLiteral("stamped now"), stamped.arg(now.toString(Qt::ISODate)))),
        came);
}

void TestEarlyMessages::keptMessagesAreBounded_data()
{
    QTest::addColumn<int>("maxCharacters");
    QTest::addColumn<int>("firstBatch");
    QTest::addColumn<int>("secondBatch");
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<int>("kept");
    const int count = KeptMessages::MaxMessages;
    const int size = KeptMessages::MaxCharacters;
    QTest::newRow("within the bounds") << size << 10 << 20 << 100 << 30;
    QTest::newRow("up to the count") << size << count - 1 << 1 << 1 << count;
    QTest::newRow("over the count") << size << count - 3 << 10 << 1 << count;
    QTest::newRow("over the count at once") << size << count + 5 << 0 << 1 << count;
    // Each of these is a little over 3,000 characters with its markup.
    QTest::newRow("over the size") << 10000 << 2 << 2 << 3000 << 3;
    QTest::newRow("over the size at once") << 10000 << 4 << 0 << 3000 << 3;
    QTest::newRow("one larger than all") << 2000 << 1 << 1 << 3000 << 0;
}

void TestEarlyMessages::keptMessagesAreBounded()
{
    QFETCH(int, maxCharacters);
    QFETCH(int, firstBatch);
    QFETCH(int, secondBatch);
    QFETCH(int, bodySize);
    QFETCH(int, kept);
    const QList<ReceivedMessage> all = numbered(firstBatch + secondBatch, bodySize);
    KeptMessages account(KeptMessages::MaxMessages, maxCharacters);
    account.keep(all.mid(0, firstBatch));
    account.keep(all.mid(firstBatch));
    QCOMPARE(account.count(), kept);
    QVERIFY(account.characters() <= maxCharacters);
    // The oldest are kept, in order, without gaps: once one does not fit, later ones do not either.
    const QList<ReceivedMessage> taken = account.take();
    QCOMPARE(bodies(taken), bodies(all.mid(0, kept)));
    QCOMPARE(account.count(), 0);
    QCOMPARE(account.characters(), 0);
    // Taken, they leave room for as many again.
    account.keep(all.mid(0, kept));
    QCOMPARE(account.count(), kept);
}

QTEST_GUILESS_MAIN(TestEarlyMessages)
#include "tst_early_messages.moc"
