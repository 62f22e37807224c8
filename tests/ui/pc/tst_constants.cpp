/*
 * Checks the text patterns of constants.h against sample strings, without any window. Each check
 * is a pair of slots: Qt Test runs the one ending in _data first, then calls its partner once per
 * row. The columns are the only link between the two, so their names and types must agree with the
 * QFETCH lines. Two patterns are strings compiled here, the other two are ready-made QRegExp
 * objects.
 */
#include "constants.h"

#include <QtTest>

class TestConstants : public QObject
{
    Q_OBJECT

private slots:
    void controlCharacters_data();
    void controlCharacters();
    void roomNamePattern_data();
    void roomNamePattern();
    void emailAddress_data();
    void emailAddress();
    void webAddress_data();
    void webAddress();
};

void TestConstants::controlCharacters_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("tab and line break") << "a\tb\nc"
                                        << "a b c";
    QTest::newRow("vertical bar counts too") << "a|b"
                                             << "a b";
    // Every character becomes a space, and trimming then leaves nothing, so the expected text is
    // empty.
    QTest::newRow("only control characters") << "\r\n|\t\v\f"
                                             << "";
    QTest::newRow("plain text unchanged") << "Room 1"
                                          << "Room 1";
}

void TestConstants::controlCharacters()
{
    QFETCH(QString, input);
    QFETCH(QString, stripped);
    // replace() edits the string in place, so it works on a copy of the fetched input.
    QString text = input;
    text.replace(QRegExp(Constants::ControlCharactersPattern, Qt::CaseSensitive), QStringLiteral(" "));
    QCOMPARE(text.trimmed(), stripped);
}

void TestConstants::roomNamePattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "Team room" << true;
    // An empty name must be refused too, so the pattern has to demand at least one character.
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
    // exactMatch() succeeds only if the whole name fits: "a|b" fails although "a" alone would
    // pass.
    QCOMPARE(pattern.exactMatch(name), accepted);
}

void TestConstants::emailAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("match");
    QTest::newRow("plain") << "write to anna.b@example.com now"
                           << "anna.b@example.com";
    QTest::newRow("capitals") << "ANNA@EXAMPLE.COM "
                              << "ANNA@EXAMPLE.COM";
    QTest::newRow("none") << "no address here"
                          << "";
}

void TestConstants::emailAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, match);
    // A search stores its captures in the QRegExp object, so a local copy is searched and the
    // shared constant stays untouched.
    QRegExp pattern = Constants::EmailAddressRegExp;
    const int index = pattern.indexIn(text);
    // The address is read from the first group, not the whole match. A null QString equals the
    // empty text of the "none" row.
    QCOMPARE(index == -1 ? QString() : pattern.cap(1), match);
}

void TestConstants::webAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("match");
    QTest::newRow("scheme") << "see https://example.com/a?b=1 there"
                            << "https://example.com/a?b=1";
    // The full stop that ends the sentence must stay out of the match.
    QTest::newRow("www prefix") << "at www.example.org."
                                << "www.example.org";
    // The quotation marks are spelled as UTF-8 bytes, so the source file's encoding does not
    // matter.
    QTest::newRow("guillemet ends it") << QString::fromUtf8("\xC2\xAB"
                                                            "http://example.com/x"
                                                            "\xC2\xBB")
                                       << "http://example.com/x";
    QTest::newRow("curly quote ends it") << QString::fromUtf8("\xE2\x80\x9C"
                                                              "http://example.com/y"
                                                              "\xE2\x80\x9D")
                                         << "http://example.com/y";
    QTest::newRow("capital scheme is not lower case") << "HTTP://EXAMPLE.COM"
                                                      << "";
}

void TestConstants::webAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, match);
    QRegExp pattern = Constants::WebAddressRegExp;
    const int index = pattern.indexIn(text);
    QCOMPARE(index == -1 ? QString() : pattern.cap(0), match);
}

QTEST_GUILESS_MAIN(TestConstants)
#include "tst_constants.moc"
