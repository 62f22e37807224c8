/*
 * Tests two regular-expression patterns by using them with QRegExp: one finds control characters
 * and vertical bars so that they can become blanks, the other decides whether a whole room name is
 * accepted. QtTest runs each test once per row of its _data function, so a new case needs only a
 * new row.
 */
#include "Utils/text/constants.h"

#include <QtTest>

class TestConstants : public QObject
{
    Q_OBJECT

private slots:
    void controlCharacters_data();
    void controlCharacters();
    void roomNamePattern_data();
    void roomNamePattern();
};

void TestConstants::controlCharacters_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("tab and line break") << "a\tb\nc"
                                        << "a b c";
    QTest::newRow("vertical bar counts too") << "a|b"
                                             << "a b";
    QTest::newRow("only control characters") << "\r\n|\t\v\f"
                                             << "";
    QTest::newRow("plain text unchanged") << "Room 1"
                                          << "Room 1";
}

void TestConstants::controlCharacters()
{
    QFETCH(QString, input);
    QFETCH(QString, stripped);
    QString text = input;
    // For "\r\n|\t\v\f" this leaves nothing but blanks, which trimmed() then reduces to the
    // expected empty string.
    text.replace(QRegExp(Constants::ControlCharactersPattern, Qt::CaseSensitive), QStringLiteral(" "));
    QCOMPARE(text.trimmed(), stripped);
}

void TestConstants::roomNamePattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "Team room" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("vertical bar") << "a|b" << false;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("line break") << "a\nb" << false;
}

void TestConstants::roomNamePattern()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QRegExp pattern(Constants::NoControlCharactersPattern, Qt::CaseSensitive);
    // exactMatch() needs the pattern to cover the whole name, so "a|b" is not accepted on the
    // strength of its "a".
    QCOMPARE(pattern.exactMatch(name), accepted);
}

QTEST_GUILESS_MAIN(TestConstants)
#include "tst_constants.moc"
