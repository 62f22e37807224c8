/*
 * Checks three InstanceMessages functions by calling them directly with plain strings and
 * comparing what they return. Each slot ending in _data fills a table, and QtTest runs the slot of
 * the same name once for each row, where QFETCH reads the columns by name and type; both must
 * match the addColumn calls. The slots share no state, so rows can be added or reordered freely.
 */
#include "instance_messages.h"

#include <QtTest>

// The links a second start's message and the first start's own command line carry, apart from the
// application object that acts on them.
class TestInstanceMessages : public QObject
{
    Q_OBJECT

private slots:
    void messageLinks_data();
    void messageLinks();
    void commandLineLinks_data();
    void commandLineLinks();
    void activate_data();
    void activate();
};

void TestInstanceMessages::messageLinks_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("no dashes") << "zarn:abc" << QStringList();
    QTest::newRow("callto only") << "--callto:5551234" << QStringList();
    // Three pieces start at dashes: the callto one is dropped, the prefix matches in either case,
    // and the spaces around "Two" are trimmed.
    QTest::newRow("every link, in order") << "--zarn:one --callto:2 --ZARN: Two " << QStringList {"one", "Two"};
    // What follows the second dashes, "b", has no prefix of its own and gives no link.
    QTest::newRow("a link ends at the next dashes") << "--zarn:a--b" << QStringList {"a"};
    QTest::newRow("text before the first dashes") << "zarn: --zarn:xyz" << QStringList {"xyz"};
}

void TestInstanceMessages::messageLinks()
{
    QFETCH(QString, message);
    QFETCH(QStringList, links);
    QCOMPARE(InstanceMessages::messageLinks(message), links);
}

void TestInstanceMessages::commandLineLinks_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("program only") << QStringList {"zarn"} << QStringList();
    QTest::newRow("callto ignored") << QStringList {"zarn", "--callto:1"} << QStringList();
    QTest::newRow("trimmed") << QStringList {"zarn", "--zarn:  abc  "} << QStringList {"abc"};
    // Unlike a message, the command line compares its prefix case-sensitively.
    QTest::newRow("prefix in capitals") << QStringList {"zarn", "--ZARN:abc"} << QStringList();
    QTest::newRow("each argument") << QStringList {"zarn", "--zarn:a", "--zarn:b"} << QStringList {"a", "b"};
}

void TestInstanceMessages::commandLineLinks()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, links);
    QCOMPARE(InstanceMessages::commandLineLinks(arguments), links);
}

void TestInstanceMessages::activate_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("activate");
    QTest::newRow("exact") << "activate!" << true;
    QTest::newRow("capitals, with more") << "ACTIVATE! --zarn:abc" << true;
    QTest::newRow("without the mark") << "activate" << false;
    // The word counts only at the start of a message, not inside a link.
    QTest::newRow("a link") << "--zarn:activate!" << false;
}

void TestInstanceMessages::activate()
{
    QFETCH(QString, message);
    QFETCH(bool, activate);
    QCOMPARE(InstanceMessages::isActivate(message), activate);
}

// This main creates no application object, so the functions tested here must work without one.
QTEST_APPLESS_MAIN(TestInstanceMessages)

#include "tst_instance_messages.moc"
