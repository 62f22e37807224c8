// When the server's stamp on a message counts: only in the time after the sign-in in which the
// server hands over what it kept, which starts again when the server tells the session's first
// presence back after the sign-in (a server busy with a long roster does so seconds later), and
// never again after that.
#include "support/xmpp_test_tuning.h"
#include "vorn/xmpp/message_times.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QXmppClient.h>
#include <QXmppMessage.h>
#include <QXmppUtils.h>
#include <QtTest>

using Vorn::Xmpp::MessageTimes;

namespace {

const QString Own = QStringLiteral("ann@example.test/zarn-1");
const int WindowMs = 200;

QDomDocument parsed(const QString& xml)
{
    QDomDocument document;
    const bool ok = document.setContent(xml, true);
    Q_ASSERT(ok);
    return document;
}

QDomDocument presence(const QString& from, const QString& type)
{
    const QString typed = type.isEmpty() ? QString() : QStringLiteral(" type='%1'").arg(type);
    return parsed(QStringLiteral("<presence xmlns='jabber:client' from='%1' to='%2'%3/>").arg(from, Own, typed));
}

// A message that says the user's server kept it since stamp.
QDomDocument keptMessage(const QDateTime& stamp)
{
    return parsed(QStringLiteral("<message xmlns='jabber:client' from='bob@example.test/desk' to='%1' id='k1' "
                                 "type='chat'><body>Kept?</body><delay xmlns='urn:xmpp:delay' from='example.test' "
                                 "stamp='%2'/></message>")
                      .arg(Own, QXmppUtils::datetimeToString(stamp)));
}

} // namespace

class TestMessageTimes : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Vorn::Xmpp::TestTuning::setStoredDeliveryMs(MessageTimes::StoredDeliveryMs); }
    void serversStampCountsWhileItHandsOver_data();
    void serversStampCountsWhileItHandsOver();
};

void TestMessageTimes::serversStampCountsWhileItHandsOver_data()
{
    // Steps: "sign-in"; "wait" (until the time for stamps has passed); "own", "own away", "phone":
    // the server tells the session's own presence, its going away, another client's presence.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("believed");
    QTest::newRow("just after the sign-in") << QStringList {"sign-in"} << true;
    QTest::newRow("the time has passed") << QStringList {"sign-in", "wait"} << false;
    QTest::newRow("first presence told back late") << QStringList {"sign-in", "wait", "own"} << true;
    QTest::newRow("first presence told back before the sign-in")
        << QStringList {"own", "sign-in", "wait", "own"} << false;
    QTest::newRow("a later presence of the user") << QStringList {"sign-in", "wait", "own", "wait", "own"} << false;
    QTest::newRow("another client's presence") << QStringList {"sign-in", "wait", "phone"} << false;
    QTest::newRow("the session going away") << QStringList {"sign-in", "wait", "own away"} << false;
}

void TestMessageTimes::serversStampCountsWhileItHandsOver()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, believed);
    Vorn::Xmpp::TestTuning::setStoredDeliveryMs(WindowMs);
    QXmppClient client;
    client.configuration().setJid(Own);
    MessageTimes& times = MessageTimes::of(client);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    const QDateTime kept = now.addSecs(-1800);
    for (const QString& step : qAsConst(steps)) {
        if (step == QLatin1String("sign-in")) {
            times.storedDeliveryStarts(now.addSecs(-3600));
        } else if (step == QLatin1String("wait")) {
            QElapsedTimer waited;
            waited.start();
            QTRY_VERIFY(waited.hasExpired(WindowMs + 50));
        } else {
            const QString from = step == QLatin1String("phone") ? QStringLiteral("ann@example.test/phone") : Own;
            const QString type = step == QLatin1String("own away") ? QStringLiteral("unavailable") : QString();
            QVERIFY(!times.handleStanza(presence(from, type).documentElement()));
        }
    }
    const QDomDocument stanza = keptMessage(kept);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QVERIFY(!times.handleStanza(stanza.documentElement()));
    QXmppMessage message;
    message.parse(stanza.documentElement());
    const QDateTime sentAt = times.sentAt(message);
    if (believed)
        QCOMPARE(sentAt, kept);
    else
        QVERIFY2(sentAt >= before && sentAt <= QDateTime::currentDateTimeUtc(),
            qPrintable(sentAt.toString(Qt::ISODateWithMs)));
}

QTEST_GUILESS_MAIN(TestMessageTimes)
#include "tst_message_times.moc"
