/*
 * Tests how typed text becomes something that can be called. Text that is a number loses its
 * separators, and other text is only trimmed, so that addresses and names stay usable. Each row is
 * run through both conversion functions, which must agree, and the converted text is then checked
 * for being a valid number.
 */
#include "vorn/utils/phone_number_parser.h"

#include <QtTest>

using Vorn::Utils::PhoneNumberParser;

// Typed text as a call dials it: numbers in their written forms, and what is no number.
class TestPhoneNumberParser : public QObject
{
    Q_OBJECT

private slots:
    void typedText_data();
    void typedText();
};

// The expected text shows which path a row takes: "030/555.01" is a number and becomes "03055501",
// while "0800 FLOWERS" is none and keeps its inner blank.
void TestPhoneNumberParser::typedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("callable");
    QTest::addColumn<bool>("valid");

    QTest::newRow("written with brackets, blanks and a dash") << "+49 (30) 5550-101"
                                                              << "+49305550101" << true;
    QTest::newRow("dots and slashes") << "030/555.01"
                                      << "03055501" << true;
    QTest::newRow("dial pad keys") << "*21#"
                                   << "*21#" << true;
    QTest::newRow("blanks around") << "  101 "
                                   << "101" << true;
    // A plus is accepted only at the front, as in "+49305550101".
    QTest::newRow("a plus inside is no number") << "49+30"
                                                << "49+30" << false;
    QTest::newRow("a SIP address") << " sip:ada@example.org "
                                   << "sip:ada@example.org" << false;
    QTest::newRow("a name") << "Ada"
                            << "Ada" << false;
    QTest::newRow("letters after digits") << "0800 FLOWERS"
                                          << "0800 FLOWERS" << false;
    // Nothing would be left without the separators, so the text comes back as it was typed.
    QTest::newRow("only separators") << "( - )"
                                     << "( - )" << false;
    QTest::newRow("only keys, no digit") << "*#"
                                         << "*#" << false;
    QTest::newRow("a lone plus") << "+"
                                 << "+" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    // The two rows mark the limit: 32 digits are still a number, 33 are not, and neither text is
    // shortened.
    QTest::newRow("32 digits") << QString(32, QLatin1Char('1')) << QString(32, QLatin1Char('1')) << true;
    QTest::newRow("33 digits") << QString(33, QLatin1Char('1')) << QString(33, QLatin1Char('1')) << false;
}

void TestPhoneNumberParser::typedText()
{
    QFETCH(QString, text);
    QFETCH(QString, callable);
    QFETCH(bool, valid);

    QCOMPARE(PhoneNumberParser::getCallableAddress(text), callable);
    QCOMPARE(PhoneNumberParser::normalizePhoneNumber(text), callable);
    // The check is made on the converted text, so this says nothing about how isValidPhoneNumber
    // treats brackets or blanks.
    QCOMPARE(PhoneNumberParser::isValidPhoneNumber(PhoneNumberParser::normalizePhoneNumber(text)), valid);
}

QTEST_GUILESS_MAIN(TestPhoneNumberParser)
#include "tst_phone_number_parser.moc"
