/*
 * Checks that SIP addresses survive the trip from text to Uri and back, and that malformed text is
 * refused. Uri::parse returns a raw pointer that is null on failure; the tests put it in a UriPtr,
 * which holds the reference and deletes the object. UTQS turns such a pointer back into text, with
 * or without the parameters. Tests for null go through Raw(), which is the quiet way to ask
 * whether a pointer is empty.
 */
#include "log_records.h"
#include "zu/sip/uri.h"

#include <QtTest>

using Zu::Sip::Uri;
using Zu::Sip::UriPtr;

namespace {

// Flattens the parameters in their stored order so that they compare as one list. The equals sign
// is added even when there is no value, so a bare "lr" appears as "lr=" here although the address
// text has none.
QStringList parameterTexts(const Uri& uri)
{
    QStringList texts;
    for (const auto& parameter : uri.parameters())
        texts.append(parameter.first + QLatin1Char('=') + parameter.second);
    return texts;
}

} // namespace

class TestSipUri : public QObject
{
    Q_OBJECT

private slots:
    void parsesAddresses_data();
    void parsesAddresses();
    void rejectsMalformed_data();
    void rejectsMalformed();
    void textOfBuiltAddress();
    void emptyPointerGivesEmptyText();
    void pointerDeletesParsedAddress();
};

// A row holds the input, its expected parts and the two texts it should produce. A port of 0
// stands for an address that names no port.
void TestSipUri::parsesAddresses_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("withParameters");
    QTest::addColumn<QString>("withoutParameters");

    QTest::newRow("user at host") << "sip:alice@example.com"
                                  << "sip"
                                  << "alice"
                                  << "example.com" << 0 << QStringList() << "sip:alice@example.com"
                                  << "sip:alice@example.com";
    // The scheme is lowered to "sip" while the host keeps its capital E, so only the scheme is
    // normalised. The valueless "lr" is written back without an equals sign.
    QTest::newRow("port and parameters") << "SIP:bob@Example.com:5061;transport=tls;lr"
                                         << "sip"
                                         << "bob"
                                         << "Example.com" << 5061 << QStringList {"transport=tls", "lr="}
                                         << "sip:bob@Example.com:5061;transport=tls;lr"
                                         << "sip:bob@Example.com:5061";
    // Without an @ the whole remainder is the host, and the user stays empty.
    QTest::newRow("host only") << "sips:pbx.example.com"
                               << "sips" << QString() << "pbx.example.com" << 0 << QStringList()
                               << "sips:pbx.example.com"
                               << "sips:pbx.example.com";
    // The brackets remain part of the host. Colons inside them belong to the IPv6 address, and
    // only the one after the closing bracket introduces the port.
    QTest::newRow("ipv6 host and port") << "sip:carol@[2001:db8::1]:5060;maddr=10.0.0.1"
                                        << "sip"
                                        << "carol"
                                        << "[2001:db8::1]" << 5060 << QStringList {"maddr=10.0.0.1"}
                                        << "sip:carol@[2001:db8::1]:5060;maddr=10.0.0.1"
                                        << "sip:carol@[2001:db8::1]:5060";
    // A semicolon before the @ belongs to the user part, not to the address. The phone-context
    // text therefore stays even in the form without parameters, and only "user=phone" is dropped.
    QTest::newRow("user with its own parameter") << "sip:+15551234;phone-context=example.com@gw.example.com;user=phone"
                                                 << "sip"
                                                 << "+15551234;phone-context=example.com"
                                                 << "gw.example.com" << 0 << QStringList {"user=phone"}
                                                 << "sip:+15551234;phone-context=example.com@gw.example.com;user=phone"
                                                 << "sip:+15551234;phone-context=example.com@gw.example.com";
    // Upper edge of the port range; 65536 is among the rejected inputs.
    QTest::newRow("highest port") << "sip:a@h:65535"
                                  << "sip"
                                  << "a"
                                  << "h" << 65535 << QStringList() << "sip:a@h:65535"
                                  << "sip:a@h:65535";
}

// Compares the parts, then both texts, and finally parses the full text again to show that writing
// and reading agree.
void TestSipUri::parsesAddresses()
{
    QFETCH(QString, input);
    QFETCH(QString, scheme);
    QFETCH(QString, user);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QStringList, parameters);
    QFETCH(QString, withParameters);
    QFETCH(QString, withoutParameters);

    // The pointer takes the first reference to the parsed object, which it deletes when the test
    // ends.
    const UriPtr uri = Uri::parse(input);
    // Has to pass before the arrow is used below, since a refused input would leave the pointer
    // empty.
    QVERIFY(uri.Raw());
    QCOMPARE(uri->scheme(), scheme);
    QCOMPARE(uri->user(), user);
    QCOMPARE(uri->host(), host);
    QCOMPARE(uri->port(), port);
    QCOMPARE(parameterTexts(*uri.Raw()), parameters);
    QCOMPARE(UTQS(uri, true), withParameters);
    QCOMPARE(UTQS(uri, false), withoutParameters);

    // Its own text reads back as the same address.
    const UriPtr again = Uri::parse(withParameters);
    QVERIFY(again.Raw());
    QCOMPARE(UTQS(again, true), withParameters);
}

// Inputs that break one rule each. A refusal has to cover the whole address: no part may be
// silently dropped or repaired to make the rest acceptable.
void TestSipUri::rejectsMalformed_data()
{
    QTest::addColumn<QString>("input");

    QTest::newRow("empty") << QString();
    QTest::newRow("no scheme") << QStringLiteral("alice@example.com");
    QTest::newRow("bad scheme") << QStringLiteral("1sip:alice@example.com");
    QTest::newRow("scheme only") << QStringLiteral("sip:");
    QTest::newRow("empty user") << QStringLiteral("sip:@example.com");
    QTest::newRow("no host") << QStringLiteral("sip:alice@");
    QTest::newRow("no host before port") << QStringLiteral("sip:alice@:5060");
    QTest::newRow("empty port") << QStringLiteral("sip:example.com:");
    // With the next row this fixes the accepted range at 1 to 65535. Zero cannot be allowed in
    // text because port() uses it to mean that none was given.
    QTest::newRow("port zero") << QStringLiteral("sip:example.com:0");
    QTest::newRow("port too high") << QStringLiteral("sip:example.com:65536");
    QTest::newRow("port not a number") << QStringLiteral("sip:example.com:50a");
    // A trailing semicolon announces a parameter that is missing, while the next row has a value
    // but no name; a name without a value is fine, as "lr" shows.
    QTest::newRow("empty parameter") << QStringLiteral("sip:example.com;");
    QTest::newRow("parameter without name") << QStringLiteral("sip:example.com;=tls");
    // A header part is refused outright instead of being ignored.
    QTest::newRow("headers") << QStringLiteral("sip:alice@example.com?subject=hi");
    QTest::newRow("white space") << QStringLiteral("sip:al ice@example.com");
    QTest::newRow("unclosed ipv6") << QStringLiteral("sip:[2001:db8::1");
    QTest::newRow("text after ipv6") << QStringLiteral("sip:[2001:db8::1]x");
    QTest::newRow("empty ipv6") << QStringLiteral("sip:[]");
}

void TestSipUri::rejectsMalformed()
{
    QFETCH(QString, input);
    const UriPtr uri = Uri::parse(input);
    QVERIFY(!uri.Raw());
}

// Builds the address through the constructor and addParameter, so the text writer is tested
// without the parser.
void TestSipUri::textOfBuiltAddress()
{
    // With an empty user the text goes straight from the scheme to the host, without an @.
    Uri* uri = new Uri(QStringLiteral("sip"), QString(), QStringLiteral("conference.example.com"), 5080);
    uri->addParameter(QStringLiteral("transport"), QStringLiteral("tcp"));
    uri->addParameter(QStringLiteral("lr"));
    // The new object starts unreferenced; from here the pointer is responsible for deleting it.
    const UriPtr pointer(uri);
    QCOMPARE(UTQS(pointer, true), QStringLiteral("sip:conference.example.com:5080;transport=tcp;lr"));
    QCOMPARE(UTQS(pointer, false), QStringLiteral("sip:conference.example.com:5080"));
}

// An empty pointer must give empty text in both forms and write no record, so callers need no
// check of their own before asking for the text.
void TestSipUri::emptyPointerGivesEmptyText()
{
    LogCapture capture;
    const UriPtr empty;
    QCOMPARE(UTQS(empty, true), QString());
    QCOMPARE(UTQS(empty, false), QString());
    // Testing for an empty address is not a misuse.
    QCOMPARE(recordTexts(capture), QStringList());
}

// Shows that a parsed address arrives unreferenced and set to delete itself, which is what lets a
// single UriPtr take it over completely.
void TestSipUri::pointerDeletesParsedAddress()
{
    Uri* raw = Uri::parse(QStringLiteral("sip:alice@example.com"));
    QVERIFY(raw);
    QCOMPARE(raw->ReferenceCount(), 0u);
    QVERIFY(raw->deleteOnZero());
    // At such low counts the counter is silent unless traced, and the final check needs its
    // record.
    raw->setTraceEnabled(true);
    LogCapture capture;
    {
        // The inner scope ends the only reference while the capture is still running.
        const UriPtr uri(raw);
        QCOMPARE(raw->ReferenceCount(), 1u);
    }
    // Deleted by its last pointer (the sanitizer build catches a leak), named in its records.
    QCOMPARE(capture.count(Zu::Core::Logging::Trace,
                 addressText(raw) + QStringLiteral(" Refcount lowering to 0 for Zu::Sip::Uri")),
        1);
}

QTEST_GUILESS_MAIN(TestSipUri)
#include "tst_sip_uri.moc"
